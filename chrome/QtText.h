#pragma once

#include <QString>

#include <string>

namespace ccp {

// The core keeps names as the 8-bit bytes the scripts hold; the windows show
// them here. Scripts come from everywhere: UTF-8 shows as UTF-8, and anything
// else as Windows-1252, the code page most such scripts were saved in. The
// bytes themselves travel beside the shown text (see WidgetStrings).
QString ToQt(const std::string& s);

// Text typed or chosen in a window (a path from a file dialog) as the bytes
// the system uses for it.
inline std::string FromQt(const QString& s) {
    return s.toLocal8Bit().toStdString();
}

} // namespace ccp
