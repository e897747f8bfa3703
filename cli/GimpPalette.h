#pragma once

#include <string>

namespace ccp {

// A GIMP palette (.gpl) as one colour script section, CR LF line ends. Names
// are kept (a quote becomes an apostrophe, which a script cannot hold);
// unnamed entries are named after their value ("clFF8000"); names are made
// unique.
// The section is named `section`, else the palette's "Name:", else
// `fallback`. Throws Exception("LINE: text") for a line not of the format.
std::string ImportGimpPalette(const std::string& bytes, const std::string& section,
                              const std::string& fallback);

} // namespace ccp
