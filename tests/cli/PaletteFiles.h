#pragma once

#include "palettes/Formats.h"

// Palette files as their makers lay them out, for the import tests.
#include <gtest/gtest.h>
#include <zip.h>

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ccp::test {

// A refusal without the title of the format it names ("p.gpl:3: GIMP
// palette (.gpl): not a colour" gives "p.gpl:3: not a colour"), for the
// tests of what a reader says; the titles have a test of their own.
inline std::string WithoutTitle(std::string text) {
    for (const auto& f : ccp::PaletteFormats())
        for (const char* title : {f.title, f.family}) {
            if (!*title)
                continue;
            const std::string part = std::string(": ") + title + ": ";
            if (text.starts_with(part.substr(2)))
                return text.substr(part.size() - 2);
            if (const auto at = text.find(part); at != std::string::npos) {
                text.replace(at, part.size(), ": ");
                return text;
            }
        }
    return text;
}

// Adobe swatches as Adobe's tools lay them out: big-endian blocks, each name
// UTF-16 with its terminating zero counted.
class Ase {
  public:
    Ase& Colour(const std::u16string& name, const char* model, std::vector<float> values,
                int kind = 2) {
        std::string body = Name(name) + model;
        for (float v : values)
            body += Word(std::bit_cast<std::uint32_t>(v), 4);
        return Block(0x0001, body + Word(kind, 2));
    }
    Ase& Group(const std::u16string& name) { return Block(0xC001, Name(name)); }
    Ase& End() { return Block(0xC002, ""); }
    Ase& Block(int type, const std::string& body) {
        blocks_ += Word(type, 2) + Word(body.size(), 4) + body;
        ++count_;
        return *this;
    }
    std::string Bytes() const {
        return "ASEF" + Word(1, 2) + Word(0, 2) + Word(count_, 4) + blocks_;
    }

    static std::string Word(std::uint64_t v, int size) {
        std::string s;
        for (int i = size - 1; i >= 0; --i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    }
    static std::string Name(const std::u16string& name) {
        std::string s = Word(name.size() + 1, 2);
        for (char16_t c : name)
            s += Word(c, 2);
        return s + Word(0, 2);
    }

  private:
    std::string blocks_;
    int count_ = 0;
};

// A zip of the given members, as a SwatchBooker bundle is made.
inline std::string Zip(const std::vector<std::pair<std::string, std::string>>& members) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    std::vector<std::string> kept(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        kept[i] = members[i].second;
        zip_file_add(zip, members[i].first.c_str(),
                     zip_source_buffer(zip, kept[i].data(), kept[i].size(), 0), 0);
    }
    EXPECT_EQ(zip_close(zip), 0);
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    std::string bytes(static_cast<std::size_t>(zip_source_tell(buffer)), '\0');
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

// `zip` with the one member's sizes rewritten to `claimed` in both its headers
// (the local one at the start and the central directory's), as a zip bomb's
// maker would: the data stay as they were.
inline std::string ClaimingSize(std::string zip, std::uint32_t claimed) {
    const auto put = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = static_cast<char>((claimed >> (8 * i)) & 0xFF);
    };
    EXPECT_EQ(zip.compare(0, 4, "PK\3\4"), 0);
    put(22); // the local header's unpacked size
    const auto central = zip.rfind("PK\1\2");
    EXPECT_NE(central, std::string::npos);
    put(central + 24);
    return zip;
}

// An Adobe swatch file of one colour "c" in `model` ("RGB ", "CMYK", ...).
inline std::string OneColourAse(const char* model, std::vector<float> values) {
    return Ase().Colour(u"c", model, std::move(values)).Bytes();
}

// A SwatchBooker book of one colour "c" given in `model` as `values`.
inline std::string OneColourBook(const std::string& model, const std::string& values) {
    return "<SwatchBook><materials><color><metadata><dc:identifier>c</dc:identifier>"
           "</metadata><values model=\"" +
           model + "\">" + values + "</values></color></materials></SwatchBook>";
}

} // namespace ccp::test
