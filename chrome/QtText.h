#pragma once

#include <QString>

#include <string>

namespace ccp {

// The core keeps names and paths as 8-bit strings in the system's encoding;
// the windows convert at their edge, here.
inline QString ToQt(const std::string& s) {
    return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size()));
}

inline std::string FromQt(const QString& s) {
    return s.toLocal8Bit().toStdString();
}

} // namespace ccp
