/*
 * Checks how a catalogue filled from the registry's list of scripts orders its sections, picks a
 * file when names clash and stops at a bad entry. Each test arranges the in-memory registry, then
 * calls Load, which fills the catalogue and the selector together. Lookups by section name follow
 * on that same catalogue. The bad-list cases reuse the fixture and compare the error text and what
 * had been loaded by then.
 */
#include "scripts/SectionCatalogue.h"

#include "base/Errors.h"
#include "scripts/InstalledScripts.h"
#include "scripts/ProgramConstants.h"
#include "tests/support/CaseName.h"
#include "tests/support/MemoryRegistryStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using ccp::test::PrintTo;

using ccp::test::MemoryRegistryStore;
using ccp::test::TempDir;
using Names = std::vector<std::string>;

const std::string& Key = ccp::test::ColorTablesKey;

// Each body must bring its own line ends, since END_SECTION is put straight after it.
std::string Script(std::initializer_list<std::pair<const char*, const char*>> sections) {
    std::string s;
    for (const auto& [name, body] : sections)
        s += std::string("BEGIN_SECTION \"") + name + "\"\r\n" + body + "END_SECTION\r\n";
    return s;
}

// The members are public because the cases' arrange functions, which stand outside the class,
// reach into them. `dir` must stay above `first` and `second`, whose initialisers write into it.
class CatalogueTest : public testing::Test {
  public:
    TempDir dir;
    MemoryRegistryStore store;
    ccp::SectionCatalogue catalogue;
    ccp::StringList selector;

    // X here and x in the second file differ only in case and both define A, as 1 and as 10, so
    // the value found tells which file answered.
    std::string first = dir.Write("first.ccs", Script({{"X", "COLOR \"A\" \"1\"\r\n"},
                                                       {"Only1", "COLOR \"B\" \"2\"\r\n"},
                                                       {"a=b", "COLOR \"C\" \"3\"\r\n"}}));
    std::string second = dir.Write("second.ccs", Script({{"x", "COLOR \"A\" \"10\"\r\n"
                                                               "COLOR \"Z\" \"11\"\r\n"},
                                                         {"Only2", "COLOR \"D\" \"$FF\"\r\n"}}));

    void Register(const std::vector<std::string>& paths) {
        ccp::test::SetInstalledScripts(store.hive, paths);
    }

    // Loads and gives the error text, empty when there was none.
    std::string Load() {
        ccp::TRegistry reg(store);
        // What was loaded before a throw stays in the catalogue and selector for the test to
        // inspect; an exception of another type escapes and fails the test.
        try {
            catalogue.LoadColorTables(reg, selector);
        } catch (const ccp::Exception& e) {
            return e.what();
        }
        return {};
    }

    Names Colors(const std::string& section) {
        // The old item shows that the call replaces the list's contents, even for an unknown
        // section.
        ccp::StringList list{"stale"};
        catalogue.SectionColors(section, list);
        return list.Items();
    }
};

TEST_F(CatalogueTest, OneEntryPerSectionPerFileInRegistrationOrder) {
    Register({first, second});
    EXPECT_EQ(Load(), "");
    // X and x both stay listed, although a lookup treats them as one name.
    EXPECT_EQ(catalogue.Items(), (Names{"X=" + first, "Only1=" + first, "a=b=" + first,
                                        "x=" + second, "Only2=" + second}));
    EXPECT_EQ(selector.Items(), (Names{"X", "Only1", "a=b", "x", "Only2"}));
}

// A name defined by several files, in any letter case, always reads the
// earliest-registered file. A name holding "=" is a name like any other: it
// reads its own section, and the text before its "=" names nothing.
TEST_F(CatalogueTest, SectionChangeAndLookupResolveToTheEarliestFile) {
    Register({first, second});
    ASSERT_EQ(Load(), "");
    EXPECT_EQ(Colors("X"), Names{"A"});
    EXPECT_EQ(Colors("x"), Names{"A"});
    EXPECT_EQ(Colors("Only2"), Names{"D"});
    EXPECT_EQ(Colors("a=b"), Names{"C"});
    EXPECT_FALSE(catalogue.HasSection("a"));
    EXPECT_EQ(Colors("Nope"), Names{});
    EXPECT_EQ(catalogue.LookupColor("x", "a"), 1);
    // Z stands only in the second file's x: the earliest file hides the later section whole, and
    // its missing colours are not sought further on.
    EXPECT_EQ(catalogue.LookupColor("X", "Z"), ccp::ColorNotFound);
    EXPECT_EQ(catalogue.LookupColor("ONLY2", "D"), 255);
    EXPECT_EQ(catalogue.LookupColor("a=b", "C"), 3);
    EXPECT_EQ(catalogue.LookupColor("", "A"), ccp::ColorNotFound);
}

// Loading again starts from nothing: no name resolves to a file of the
// earlier list.
TEST_F(CatalogueTest, ALoadReplacesWhatWasLoadedBefore) {
    Register({first, second});
    ASSERT_EQ(Load(), "");
    Register({second});
    ASSERT_EQ(Load(), "");
    // The same name gave only A while the first file was registered.
    EXPECT_EQ(Colors("X"), (Names{"A", "Z"}));
    EXPECT_EQ(catalogue.LookupColor("x", "a"), 10);
    EXPECT_FALSE(catalogue.HasSection("Only1"));
    EXPECT_EQ(catalogue.LookupColor("Only1", "B"), ccp::ColorNotFound);
}

// An absent key is quiet, unlike a key that lacks Count, which is an error in the cases below.
TEST_F(CatalogueTest, NoKeyOrNoEntriesLoadNothingQuietly) {
    EXPECT_EQ(Load(), "");
    EXPECT_EQ(selector.Count(), 0);
    Register({});
    EXPECT_EQ(Load(), "");
    EXPECT_EQ(selector.Count(), 0);
    // Taken as unsigned, these bytes would ask for 4294967295 entries.
    store.hive.SetValue(Key, "Count", ccp::REG_DWORD, "\xff\xff\xff\xff"); // -1
    EXPECT_EQ(Load(), "");
    EXPECT_EQ(selector.Count(), 0);
}

// `arrange` is a plain function pointer, so its lambdas capture nothing and get the fixture as
// their argument.
struct BadListCase {
    const char* name;
    void (*arrange)(CatalogueTest&);
    const char* error;
    Names selector; // what was loaded before the error
};

// CatalogueTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BadListTest : public CatalogueTest, public testing::WithParamInterface<BadListCase> {};

TEST_P(BadListTest, ReportsAndKeepsWhatCameBefore) {
    GetParam().arrange(*this);
    EXPECT_EQ(Load(), GetParam().error);
    EXPECT_EQ(selector.Items(), GetParam().selector);
    // Both lists must have grown in step even though the load broke off.
    EXPECT_EQ(catalogue.Count(), selector.Count());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadListTest,
    testing::Values(BadListCase{"CountMissing",
                                [](CatalogueTest& f) {
                                    f.store.hive.SetValue(Key, "Table0", ccp::REG_SZ, f.first);
                                },
                                "Failed to get data for 'Count'",
                                {}},
                    BadListCase{"CountIsText",
                                [](CatalogueTest& f) {
                                    f.store.hive.SetValue(Key, "Count", ccp::REG_SZ, "2");
                                },
                                "Invalid data type for 'Count'",
                                {}},
                    BadListCase{"TableOfAnotherType",
                                [](CatalogueTest& f) {
                                    f.Register({f.first, f.second});
                                    // Four bytes, the size of a REG_DWORD, so only the type is
                                    // wrong.
                                    f.store.hive.SetValue(Key, "Table1", ccp::REG_DWORD, "1234");
                                },
                                "Invalid data type for 'Table1'",
                                {"X", "Only1", "a=b"}},
                    BadListCase{"MissingFile",
                                [](CatalogueTest& f) {
                                    // The missing file stands between two good ones: the load ends
                                    // there, and the last file's sections never appear.
                                    f.Register({f.second, f.dir / "gone.ccs", f.first});
                                },
                                "File not found",
                                {"x", "Only2"}},
                    BadListCase{"FolderAsFile",
                                [](CatalogueTest& f) {
                                    f.Register({f.dir.Path(), f.first});
                                },
                                "File access denied",
                                {}},
                    BadListCase{"MissingTableIsAnEmptyPath",
                                [](CatalogueTest& f) {
                                    // Table1 is left out between Table0 and Table2. Its absence
                                    // gives the error of opening an empty path, not the one a
                                    // missing Count gives, and Table2 is not reached.
                                    ccp::test::SetInstalledScripts(f.store.hive, {f.second}, 3);
                                    f.store.hive.SetValue(Key, "Table2", ccp::REG_SZ, f.first);
                                },
                                "I/O error 6",
                                {"x", "Only2"}}),
    ccp::test::CaseName());

} // namespace
