/*
 * Tests the registry text format and the hive it is parsed into. One text with the various value
 * forms is parsed afresh for each table entry, and a second table of malformed texts checks the
 * line each error names. The other tests build or change a hive, look things up again in a
 * different case, and compare a hive with what its own serialized text parses to. Parse takes the
 * text itself; its second argument is the file name that error messages show.
 */
#include "platform/Hive.h"

#include "base/Errors.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

namespace {

using ccp::test::PrintTo;

using ccp::Hive;

// The same key as the first section of Edited, so a test can read what was parsed and add values
// beside it.
const std::string Key = "HKEY_CURRENT_USER\\Software\\Test";

// What a registry editor writes, with every value type and form.
const std::string Edited = "REGEDIT4\r\n"
                           "\r\n"
                           "; written by hand\r\n"
                           "[HKEY_CURRENT_USER\\Software\\Test]\r\n"
                           "@=\"default\"\r\n"
                           "\"Sz\"=\"C:\\\\Colors\\\\a \\\"b\\\".ccs\"\r\n"
                           "\"Lone\"=\"C:\\temp\"\r\n" // a lone backslash, as hand-typed
                           "\"Empty\"=\"\"\r\n"
                           "\"Dword\"=dword:0000000c\r\n"
                           "\"Short\"=dword:FF\r\n"
                           "\"None\"=hex(0):\r\n"
                           "\"Expand\"=hex(2):25,48,4f,4d,45,25,00\r\n"
                           "\"Binary\"=hex:de,ad,\\\r\n"
                           "  be,ef\r\n"
                           "\"Multi\"=hex(7):61,00,62,00,00\r\n"
                           "\"Qword\"=hex(b):01,00,00,00,00,00,00,80\r\n"
                           "\"BigEndian\"=hex(5):00,00,00,01\r\n"
                           "\"Odd\"=hex(4):01,02\r\n"
                           "\r\n"
                           "[HKEY_LOCAL_MACHINE\\Other]\n" // LF line ends load too
                           "\"x\"=\"y\"\n";

struct TypedCase {
    // The name to look up, and the name of the test case. An empty one is the key's default value,
    // which the text writes as @.
    const char* name;
    std::uint32_t type;
    // The bytes as the hive holds them: numbers low byte first, quoted strings without a
    // terminating zero, hex data exactly as listed.
    std::string data;
};

class HiveValueTest : public testing::TestWithParam<TypedCase> {};

TEST_P(HiveValueTest, ParsesEveryForm) {
    // The whole text is parsed for every case, so one form the parser refuses fails all the cases
    // and not just its own.
    Hive hive = Hive::Parse(Edited, "test.reg");
    const auto* v = hive.GetValue(Key, GetParam().name);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, GetParam().type);
    EXPECT_EQ(v->data, GetParam().data);
}

// Data holding a zero byte is given with its length, since a string built from a plain literal
// would stop at the first zero. A dword's digits are turned round, so 0000000c becomes 0c 00 00
// 00, and FF is filled up to four bytes. Hex data is taken byte for byte: hex(4) with two bytes
// stays a REG_DWORD of two bytes.
INSTANTIATE_TEST_SUITE_P(
    Types, HiveValueTest,
    testing::Values(TypedCase{"", ccp::REG_SZ, "default"},
                    TypedCase{"Sz", ccp::REG_SZ, "C:\\Colors\\a \"b\".ccs"},
                    TypedCase{"Lone", ccp::REG_SZ, "C:\\temp"}, TypedCase{"Empty", ccp::REG_SZ, ""},
                    TypedCase{"Dword", ccp::REG_DWORD, std::string("\x0c\0\0\0", 4)},
                    TypedCase{"Short", ccp::REG_DWORD, std::string("\xff\0\0\0", 4)},
                    TypedCase{"None", ccp::REG_NONE, ""},
                    TypedCase{"Expand", ccp::REG_EXPAND_SZ, std::string("%HOME%\0", 7)},
                    TypedCase{"Binary", ccp::REG_BINARY, "\xde\xad\xbe\xef"},
                    TypedCase{"Multi", ccp::REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
                    TypedCase{"Qword", ccp::REG_QWORD, std::string("\1\0\0\0\0\0\0\x80", 8)},
                    TypedCase{"BigEndian", ccp::REG_DWORD_BIG_ENDIAN, std::string("\0\0\0\1", 4)},
                    TypedCase{"Odd", ccp::REG_DWORD, "\1\2"}),
    [](const testing::TestParamInfo<TypedCase>& i) {
        // GoogleTest refuses an empty test name, so the default value's case needs one of its own.
        return std::string(*i.param.name ? i.param.name : "Default");
    });

TEST(HiveTest, RoundTripKeepsEveryValue) {
    Hive hive = Hive::Parse(Edited, "test.reg");
    // awkward data that must not come back changed
    hive.SetValue(Key, "Terminated", ccp::REG_SZ, std::string("abc\0", 4));
    // A quoted string must close on its own line, as the UnclosedQuote case shows, so a line break
    // in the data needs some other form to survive.
    hive.SetValue(Key, "Lines", ccp::REG_SZ, "a\r\nb");
    // As hex pairs with commas these 300 bytes take about 900 characters; however the writer lays
    // them out, they must come back whole.
    hive.SetValue(Key, "Long", ccp::REG_BINARY, std::string(300, '\x5a'));
    // The bytes e9 and a7 are not valid UTF-8 here, and must return as the same single bytes.
    hive.SetValue(Key, "Latin1", ccp::REG_SZ, "caf\xe9 \xa7");
    const std::string text = hive.Serialize();
    EXPECT_EQ(Hive::Parse(text, "again.reg"), hive);
    // Writing what was just read gives the same text, so loading and saving again changes nothing.
    EXPECT_EQ(Hive::Parse(text, "again.reg").Serialize(), text);
    // Ordinary values keep their readable form: eight lower-case digits for a dword, and a
    // backslash before each quote and backslash of a string.
    EXPECT_NE(text.find("\"Dword\"=dword:0000000c\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"Sz\"=\"C:\\\\Colors\\\\a \\\"b\\\".ccs\"\r\n"), std::string::npos);
}

TEST(HiveTest, NamesCompareIgnoringCaseAndKeepTheirSpelling) {
    Hive hive;
    // The data is the four characters themselves; SetValue stores bytes and does not turn text
    // into a number.
    hive.SetValue(Key, "Count", ccp::REG_DWORD, "1234");
    // Key and name differ from the first call only in case, so this overwrites type and data in
    // place. One key with one value remains, under its first spelling.
    hive.SetValue("hkey_current_user\\SOFTWARE\\test", "COUNT", ccp::REG_SZ, "x");
    ASSERT_EQ(hive.Keys().size(), 1u);
    ASSERT_EQ(hive.Keys()[0].values.size(), 1u);
    EXPECT_EQ(hive.Keys()[0].values[0].name, "Count");
    EXPECT_EQ(hive.GetValue(Key, "count")->data, "x");
}

TEST(HiveTest, KeysExistThroughTheirChildrenAndDeleteWithThem) {
    Hive hive;
    // Only the deepest key is created by name; its parents must then exist without a call of their
    // own.
    hive.CreateKey(Key + "\\A\\B");
    hive.CreateKey(Key + "Sibling");
    EXPECT_TRUE(hive.KeyExists(Key));
    EXPECT_TRUE(hive.KeyExists(Key + "\\a"));
    EXPECT_FALSE(hive.KeyExists(Key + "\\A\\B\\C"));
    // Deleting takes the whole branch along. The second call below returns false because nothing
    // is left to delete.
    EXPECT_TRUE(hive.DeleteKey(Key));
    EXPECT_FALSE(hive.KeyExists(Key + "\\A"));
    EXPECT_TRUE(hive.KeyExists(Key + "Sibling")); // a name that merely begins the same stays
    EXPECT_FALSE(hive.DeleteKey(Key));
}

struct BadCase {
    const char* name;
    std::string text;
    int line;
};

class HiveParseErrorTest : public testing::TestWithParam<BadCase> {};

TEST_P(HiveParseErrorTest, NamesTheFileAndLine) {
    try {
        Hive::Parse(GetParam().text, "/cfg/registry.reg");
        // Reached only when Parse accepts a text it should refuse; without it such a case would
        // pass.
        ADD_FAILURE() << "parsed";
    } catch (const ccp::ERegistryException& e) {
        std::string prefix =
            "The settings file /cfg/registry.reg is not a valid REGEDIT4 file: line " +
            std::to_string(GetParam().line) + ": ";
        // Only the start is compared, so the reason after the line number may be worded freely; a
        // mismatch prints the full message.
        EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix) << e.what();
    }
}

// Some of these are close to accepted forms. A dword may have fewer than eight digits but not
// nine, and the version 5.00 header is refused here because the text is not UTF-16. A [-K] section
// is an error and deletes nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, HiveParseErrorTest,
    testing::Values(BadCase{"NoHeader", "[HKEY_CURRENT_USER\\X]\r\n", 1},
                    BadCase{"Utf16Header", "Windows Registry Editor Version 5.00\r\n", 1},
                    BadCase{"ValueBeforeKey", "REGEDIT4\r\n\r\n\"a\"=\"b\"\r\n", 3},
                    BadCase{"UnclosedQuote", "REGEDIT4\r\n[K]\r\n\"a\"=\"b\r\n", 3},
                    BadCase{"BadDword", "REGEDIT4\r\n[K]\r\n\"a\"=dword:123456789\r\n", 3},
                    BadCase{"BadHexByte", "REGEDIT4\r\n[K]\r\n\"a\"=hex:1,zz\r\n", 3},
                    BadCase{"HexEndsInContinuation", "REGEDIT4\r\n[K]\r\n\"a\"=hex:01,\\\r\n", 3},
                    BadCase{"UnknownData", "REGEDIT4\r\n[K]\r\n\r\n\"a\"=sz:x\r\n", 4},
                    BadCase{"Deletion", "REGEDIT4\r\n[-K]\r\n", 2},
                    BadCase{"Garbage", "REGEDIT4\r\n[K]\r\nhello\r\n", 3}),
    ccp::test::CaseName());

TEST(HiveTest, EmptyTextIsAnEmptyRegistry) {
    EXPECT_TRUE(Hive::Parse("", "x").Keys().empty());
    EXPECT_TRUE(Hive::Parse("\r\n\r\n", "x").Keys().empty());
}

} // namespace

namespace {

TEST(HiveTest, AByteOrderMarkAtTheStartIsAccepted) {
    // The escape \xBF ends at the R, which is no hex digit, so exactly three mark bytes stand
    // before the header.
    const auto hive = ccp::Hive::Parse("\xEF\xBB\xBFREGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n"
                                       "\"Count\"=dword:00000001\r\n",
                                       "registry.reg");
    ASSERT_NE(hive.GetValue("HKEY_CURRENT_USER\\K", "count"), nullptr);
}

// Thousands of values in one key, as a long installed-script list makes:
// every one is found, a repeated name keeps its last data, and changing
// values after a parse finds the parsed ones.
TEST(HiveTest, ManyValuesInOneKeyAreEachFound) {
    std::string text = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n";
    for (int i = 0; i < 5000; ++i)
        text += "\"Table" + std::to_string(i) + "\"=\"/s/" + std::to_string(i) + ".ccs\"\r\n";
    // Differs from Table7 only in case, so it replaces that value's data and the count stays at
    // 5000.
    text += "\"TABLE7\"=\"again\"\r\n";
    auto hive = ccp::Hive::Parse(text, "registry.reg");
    EXPECT_EQ(hive.GetValue("HKEY_CURRENT_USER\\K", "Table4999")->data, "/s/4999.ccs");
    EXPECT_EQ(hive.GetValue("HKEY_CURRENT_USER\\K", "table7")->data, "again");
    // One change to a parsed value and one new name: a lookup that missed the parsed values would
    // add a second table0.
    hive.SetValue("HKEY_CURRENT_USER\\K", "table0", ccp::REG_SZ, "changed");
    hive.SetValue("HKEY_CURRENT_USER\\K", "New", ccp::REG_SZ, "added");
    EXPECT_EQ(hive.GetValue("HKEY_CURRENT_USER\\K", "Table0")->data, "changed");
    EXPECT_EQ(hive.GetValue("HKEY_CURRENT_USER\\K", "NEW")->data, "added");
    // The 5000 parsed names and New; TABLE7 and table0 added nothing.
    EXPECT_EQ(hive.Keys().front().values.size(), 5001u);
    EXPECT_EQ(ccp::Hive::Parse(hive.Serialize(), "again"), hive);
}

// Keys are found through an index: removing or replacing one moves those
// after it, and every key must still be found as itself, in any case.
TEST(HiveTest, ManyKeysAreEachFoundAfterRemovalsAndReplacements) {
    std::string text = "REGEDIT4\r\n\r\n";
    for (int i = 0; i < 3000; ++i)
        text += "[HKEY_CURRENT_USER\\K" + std::to_string(i) + "]\r\n\"v\"=\"" + std::to_string(i) +
                "\"\r\n";
    auto hive = ccp::Hive::Parse(text, "registry.reg");
    // Gives a missing key or value a text of its own, so a failed lookup shows up as a mismatch
    // and not as a null pointer read. It asks for V where the text has v.
    const auto value = [&](const std::string& key) {
        const ccp::HiveValue* v = hive.GetValue("HKEY_CURRENT_USER\\" + key, "V");
        return v ? v->data : std::string("absent");
    };
    EXPECT_EQ(value("k2999"), "2999");
    // Every key after K10 moves up one place. An index left as it was would answer K11 with the
    // data of K12.
    EXPECT_TRUE(hive.DeleteKey("HKEY_CURRENT_USER\\K10"));
    EXPECT_EQ(value("K10"), "absent");
    EXPECT_EQ(value("K11"), "11");
    EXPECT_EQ(value("K2999"), "2999");
    hive.ReplaceKey("HKEY_CURRENT_USER\\K20", {{"v", ccp::REG_SZ, "new"}});
    EXPECT_EQ(value("K20"), "new");
    EXPECT_EQ(value("K21"), "21");
    // Replacing a key that does not exist creates it.
    hive.ReplaceKey("HKEY_CURRENT_USER\\Fresh", {{"v", ccp::REG_SZ, "fresh"}});
    EXPECT_EQ(value("FRESH"), "fresh");
    hive.SetValue("HKEY_CURRENT_USER\\Later", "v", ccp::REG_SZ, "later");
    EXPECT_EQ(value("later"), "later");
    // 3000 parsed, less K10, plus Fresh and Later; replacing K20 leaves the number alone.
    EXPECT_EQ(hive.Keys().size(), 3001u);
}

// What Windows' registry editor exports: UTF-16 with its own header, strings
// in hex values UTF-16 too; all of it is read as UTF-8.
TEST(HiveTest, ReadsAUnicodeExportOfTheRegistryEditor) {
    // Writes each UTF-16 unit low byte first, so K becomes 4b 00. A character outside the basic
    // plane arrives as two units and gives four bytes.
    auto utf16 = [](std::u16string_view text) {
        std::string bytes;
        for (char16_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        return bytes;
    };
    const std::string text =
        "\xFF\xFE" + utf16(u"Windows Registry Editor Version 5.00\r\n\r\n"
                           u"[HKEY_CURRENT_USER\\K]\r\n"
                           u"\"Count\"=dword:00000002\r\n"
                           u"\"Table0\"=\"C:\\\\Caf\u00e9 \U0001F3A8.ccs\"\r\n"
                           u"\"Table1\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,\\\r\n"
                           u"  00,00\r\n"
                           u"\"Bytes\"=hex:e9,00\r\n");
    const auto hive = ccp::Hive::Parse(text, "export.reg");
    const std::string key = "HKEY_CURRENT_USER\\K";
    EXPECT_EQ(hive.GetValue(key, "Count")->data, std::string("\2\0\0\0", 4));
    // The accented letter becomes two UTF-8 bytes, and the surrogate pair is joined into one
    // character of four.
    EXPECT_EQ(hive.GetValue(key, "Table0")->data, "C:\\Caf\xC3\xA9 \xF0\x9F\x8E\xA8.ccs");
    EXPECT_EQ(hive.GetValue(key, "Table1")->type, ccp::REG_EXPAND_SZ);
    // In a UTF-16 file the hex of a string type is UTF-16 as well: 14 listed bytes become 7, the
    // terminating zero among them. The same type in a REGEDIT4 text has one byte for each
    // character.
    EXPECT_EQ(hive.GetValue(key, "Table1")->data, std::string("%HOME%\0", 7));
    EXPECT_EQ(hive.GetValue(key, "Bytes")->data, std::string("\xE9\0", 2)); // bytes stay bytes
    // The byte order mark alone is not enough; the header after it is still checked.
    EXPECT_THROW(ccp::Hive::Parse("\xFF\xFE" + utf16(u"REGEDIT5\r\n"), "x.reg"),
                 ccp::ERegistryException);
}

} // namespace
