/*
 * Cuts a file name short at a dot.
 */
#include "scripts/Utils.h"

namespace ccp {

std::string ExtractBaseName(std::string_view fileName) {
    // The search runs from the left, so "my.colors.pas" gives "my".
    auto dot = fileName.find('.');
    if (dot == std::string_view::npos)
        return {};
    return std::string(fileName.substr(0, dot));
}

} // namespace ccp
