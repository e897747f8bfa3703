#pragma once
// Each format's reader, writer and detection, as the table of formats
// (palettes/Formats.cpp) names them; each defined in the format's own file.
#include "palettes/Formats.h"

#include <string>
#include <string_view>
#include <vector>

namespace ccp {

// Text lines: the GIMP palette, X11's rgb.txt, #rrggbb lines, Paint.NET.
const char* DetectTextPalette(std::string_view bytes); // palettes/TextFamily.cpp
Palette ReadGimp(std::string_view bytes);
std::string WriteGimp(const PaletteOut& out);
Palette ReadRgbTxt(std::string_view bytes);
Palette ReadHexList(std::string_view bytes);
Palette ReadPaintNet(std::string_view bytes);
// The text family's common ground, for telling them apart.
bool IsHexComment(std::string_view line);
bool ReadHexLine(std::string_view line, PaletteColour& colour);
bool IsPaintNetLine(std::string_view line);

// CSS, SCSS and LESS variables.
const char* DetectCss(std::string_view bytes);
Palette ReadCss(std::string_view bytes);
// Style sheets read one after another, the later seeing the earlier's
// variables, as a page that links them does.
Palette ReadCssFiles(const std::vector<std::string_view>& texts);
std::string WriteCss(const PaletteOut& out);

// JSON: design tokens (also flat name-to-colour objects), Sketch, and
// Procreate's Swatches.json; one document, told apart by its shape.
const char* DetectJson(std::string_view bytes);
Palette ReadJson(std::string_view bytes);
std::string WriteTokens(const PaletteOut& out);
// Design tokens split over several files, read as one into `palette`;
// false when one of them is JSON of another shape (Sketch, Procreate).
bool ReadTokenFiles(const std::vector<std::string_view>& texts, Palette& palette);
std::string WriteFlatJson(const PaletteOut& out);

// XML: LibreOffice, Scribus, SwatchBooker and Krita, told apart by their root.
const char* DetectXml(std::string_view bytes);
Palette ReadXml(std::string_view bytes);

// Zipped: SwatchBooker, Krita and Procreate, told apart by their member.
const char* DetectZip(std::string_view bytes);
Palette ReadZip(std::string_view bytes);

// Adobe and Photoshop's binary files.
const char* DetectAse(std::string_view bytes);
Palette ReadAse(std::string_view bytes);
std::string WriteAse(const PaletteOut& out);
const char* DetectAco(std::string_view bytes);
Palette ReadAco(std::string_view bytes);
const char* DetectAct(std::string_view bytes);
Palette ReadAct(std::string_view bytes);
bool LooksLikeAct(std::string_view bytes);

} // namespace ccp
