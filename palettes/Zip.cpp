// The zipped palettes: SwatchBooker (.sbz), Krita (.kpl), Procreate (.swatches).
#include "palettes/Rows.h"

#include <zip.h>

#include <memory>
#include <string>

namespace ccp {

namespace {

// The most a palette inside a zip may unpack to. The largest palettes people
// have are a few hundred kilobytes; a zip bomb stops here, whatever sizes
// its headers claim.
constexpr zip_uint64_t MostUnpacked = 64u << 20;

// The most members a bundle may have. It holds its book and a few profiles
// and textures; libzip files every member's name in a hash table that
// anybody can aim at, so names made to collide cost it the square of their
// number (20,000 of them, a second).
constexpr std::size_t MostMembers = 1024;

struct Closer {
    void operator()(zip_t* z) const { zip_discard(z); }
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

[[noreturn]] void Fail(const std::string& why, const char* row = "") {
    throw PaletteError(0, why, row);
}

std::string Why(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

} // namespace

// The zipped palettes, by the member that holds the colours: SwatchBooker's
// bundle (swatchbook.xml, and maybe profiles and textures, which a script has
// no use for), Krita's .kpl (colorset.xml) and Procreate's .swatches
// (Swatches.json).
const char* DetectZip(std::string_view bytes) {
    return bytes.substr(0, 2) == "PK" ? "sbz" : nullptr;
}

Palette ReadZip(std::string_view bytes) {
    // Every member libzip reads starts with a central directory header's
    // signature, so their count bounds the members whatever the end record
    // claims.
    std::size_t headers = 0;
    for (auto at = bytes.find("PK\1\2"); at != std::string_view::npos;
         at = bytes.find("PK\1\2", at + 4))
        if (++headers > MostMembers)
            Fail("more than " + std::to_string(MostMembers) + " members: not a palette this reads");
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source)
        Fail("not a zip: " + Why(&error));
    std::unique_ptr<zip_t, Closer> zip(
        zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!zip) {
        zip_source_free(source);
        Fail("not a zip: " + Why(&error));
    }
    zip_error_fini(&error);
    static constexpr struct {
        const char* member;
        const char* format; // the row of the format table
    } Kinds[] = {{"swatchbook.xml", "sbz"}, {"colorset.xml", "kpl"}, {"Swatches.json", "swatches"}};
    zip_int64_t index = -1;
    const char* member = nullptr;
    const char* format = "";
    for (const auto& kind : Kinds) {
        index = zip_name_locate(zip.get(), kind.member, 0);
        if (index >= 0) {
            member = kind.member, format = kind.format;
            break;
        }
    }
    if (index < 0)
        Fail("the zip holds none of swatchbook.xml (SwatchBooker), colorset.xml (Krita .kpl) "
             "or Swatches.json (Procreate .swatches): not a palette this reads");
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0)
        Fail(std::string(member) + ": " + zip_strerror(zip.get()), format);
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > MostUnpacked)
        Fail(std::string(member) + " would unpack to " + std::to_string(stat.size) +
                 " bytes, more than a palette's " + std::to_string(MostUnpacked),
             format);
    std::unique_ptr<zip_file_t, Closer> file(
        zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(index), 0));
    if (!file)
        Fail(std::string(member) + ": " + zip_strerror(zip.get()), format);
    // Read to the end, never past the limit: the size above is the header's
    // word, and only the end of the data proves its checksum.
    std::string xml;
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0)
            Fail(std::string(member) + ": " + zip_file_strerror(file.get()), format);
        if (n == 0)
            break;
        if (xml.size() + static_cast<std::size_t>(n) > MostUnpacked)
            Fail(std::string(member) + " unpacks to more than a palette's " +
                     std::to_string(MostUnpacked) + " bytes",
                 format);
        xml.append(buffer, static_cast<std::size_t>(n));
    }
    try {
        Palette palette =
            member == std::string_view("Swatches.json") ? ReadJson(xml) : ReadXml(xml);
        palette.format = format;
        return palette;
    } catch (const PaletteError& e) {
        throw PaletteError(
            0, member + (e.line ? ":" + std::to_string(e.line) : std::string()) + ": " + e.what(),
            format);
    }
}

} // namespace ccp
