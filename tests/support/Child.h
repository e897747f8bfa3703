#pragma once

#include <QObject>

#include <stdexcept>
#include <string>

namespace ccp::test {

// A window's control, found by the name its description gives it. A missing
// one fails the test at once instead of crashing it.
template <class T> T* Child(const QObject& window, const char* name) {
    T* child = window.findChild<T*>(name);
    if (!child)
        throw std::logic_error(std::string("no control named ") + name);
    return child;
}

} // namespace ccp::test
