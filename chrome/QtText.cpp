#include "chrome/QtText.h"

#include "base/Text.h"

namespace ccp {

QString ToQt(const std::string& s) {
    if (IsUtf8(s))
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    // Windows-1252: every code point it maps to fits one UTF-16 unit.
    QString out;
    out.reserve(static_cast<qsizetype>(s.size()));
    for (char c : s)
        out.append(QChar(static_cast<char16_t>(FromWindows1252(c))));
    return out;
}

} // namespace ccp
