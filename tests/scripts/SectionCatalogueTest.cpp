#include "scripts/SectionCatalogue.h"

#include "base/Errors.h"
#include "platform/posix/HiveFileStore.h"
#include "scripts/InstalledScripts.h"
#include "scripts/Konsts.h"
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

std::string Script(std::initializer_list<std::pair<const char*, const char*>> sections) {
    std::string s;
    for (const auto& [name, body] : sections)
        s += std::string("BEGIN_SECTION \"") + name + "\"\r\n" + body + "END_SECTION\r\n";
    return s;
}

class CatalogueTest : public testing::Test {
  public:
    TempDir dir;
    MemoryRegistryStore store;
    ccp::SectionCatalogue catalogue;
    ccp::StringList selector;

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
        try {
            catalogue.LoadColorTables(reg, selector);
        } catch (const ccp::Exception& e) {
            return e.what();
        }
        return {};
    }

    Names Colors(const std::string& section) {
        ccp::StringList list{"stale"};
        catalogue.SectionColors(section, list);
        return list.Items();
    }
};

TEST_F(CatalogueTest, OneEntryPerSectionPerFileInRegistrationOrder) {
    Register({first, second});
    EXPECT_EQ(Load(), "");
    EXPECT_EQ(catalogue.Items(), (Names{"X=" + first, "Only1=" + first, "a=b=" + first,
                                        "x=" + second, "Only2=" + second}));
    EXPECT_EQ(selector.Items(), (Names{"X", "Only1", "a=b", "x", "Only2"}));
}

// A name defined by several files, in any letter case, always reads the
// earliest-registered file; a name holding "=" never matches its own entry.
TEST_F(CatalogueTest, SectionChangeAndLookupResolveToTheEarliestFile) {
    Register({first, second});
    ASSERT_EQ(Load(), "");
    EXPECT_EQ(Colors("X"), Names{"A"});
    EXPECT_EQ(Colors("x"), Names{"A"});
    EXPECT_EQ(Colors("Only2"), Names{"D"});
    EXPECT_EQ(Colors("a=b"), Names{});
    EXPECT_EQ(Colors("Nope"), Names{});
    EXPECT_EQ(catalogue.LookupColor("x", "a"), 1);
    EXPECT_EQ(catalogue.LookupColor("X", "Z"), ccp::ColorNotFound);
    EXPECT_EQ(catalogue.LookupColor("ONLY2", "D"), 255);
    EXPECT_EQ(catalogue.LookupColor("a=b", "C"), ccp::ColorNotFound);
    EXPECT_EQ(catalogue.LookupColor("", "A"), ccp::ColorNotFound);
}

// Loading again starts from nothing: no name resolves to a file of the
// earlier list.
TEST_F(CatalogueTest, ALoadReplacesWhatWasLoadedBefore) {
    Register({first, second});
    ASSERT_EQ(Load(), "");
    Register({second});
    ASSERT_EQ(Load(), "");
    EXPECT_EQ(Colors("X"), (Names{"A", "Z"}));
    EXPECT_EQ(catalogue.LookupColor("x", "a"), 10);
    EXPECT_FALSE(catalogue.HasSection("Only1"));
    EXPECT_EQ(catalogue.LookupColor("Only1", "B"), ccp::ColorNotFound);
}

TEST_F(CatalogueTest, NoKeyOrNoEntriesLoadNothingQuietly) {
    EXPECT_EQ(Load(), "");
    EXPECT_EQ(selector.Count(), 0);
    Register({});
    EXPECT_EQ(Load(), "");
    EXPECT_EQ(selector.Count(), 0);
    store.hive.SetValue(Key, "Count", ccp::REG_DWORD, "\xff\xff\xff\xff"); // -1
    EXPECT_EQ(Load(), "");
    EXPECT_EQ(selector.Count(), 0);
}

struct BadListCase {
    const char* name;
    void (*arrange)(CatalogueTest&);
    const char* error;
    Names selector; // what was loaded before the error
};

class BadListTest : public CatalogueTest, public testing::WithParamInterface<BadListCase> {};

TEST_P(BadListTest, ReportsAndKeepsWhatCameBefore) {
    GetParam().arrange(*this);
    EXPECT_EQ(Load(), GetParam().error);
    EXPECT_EQ(selector.Items(), GetParam().selector);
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
                                    f.store.hive.SetValue(Key, "Table1", ccp::REG_DWORD, "1234");
                                },
                                "Invalid data type for 'Table1'",
                                {"X", "Only1", "a=b"}},
                    BadListCase{"MissingFile",
                                [](CatalogueTest& f) {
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
                                    ccp::test::SetInstalledScripts(f.store.hive, {f.second}, 3);
                                    f.store.hive.SetValue(Key, "Table2", ccp::REG_SZ, f.first);
                                },
                                "I/O error 6",
                                {"x", "Only2"}}),
    ccp::test::CaseName());

TEST(InstalledScriptsTest, ReadsCountEntriesAndIgnoresTheRest) {
    MemoryRegistryStore store;
    store.hive.SetValue(Key, "Count", ccp::REG_DWORD, std::string("\x0c\0\0\0", 4));
    for (int i = 0; i < 14; ++i)
        store.hive.SetValue(Key, ccp::TableValueName(i), ccp::REG_SZ, "/p" + std::to_string(i));
    store.hive.SetValue(Key, "Other", ccp::REG_BINARY, "x");
    ccp::TRegistry reg(store);
    ccp::StringList paths;
    ASSERT_TRUE(ccp::ReadInstalledScripts(reg, paths));
    ASSERT_EQ(paths.Count(), 12);
    EXPECT_EQ(paths.Get(10), "/p10"); // Table10, not Table010
    EXPECT_EQ(paths.Get(11), "/p11");
}

// A stray "Count" must not make the list huge, nor may the bound ever drop an
// entry that is stored: up to 65,536 entries are read as "Count" says, past
// that only as far as the stored "Table" values go.
TEST(InstalledScriptsTest, AHugeCountIsBoundedButNoStoredEntryIsDropped) {
    struct Case {
        const char* name;
        std::int32_t count;
        int stored; // Table0 .. Table<stored-1>
        int read;
    } cases[] = {
        {"missing values within Count read empty", 3, 1, 3},
        {"a hostile Count reads up to the bound", 2000000000, 3, 65536},
        {"a Count past the bound within the stored values", 65537, 65537, 65537},
        {"a hostile Count over more stored values than the bound", 2000000000, 70000, 70000},
        {"a Count past the bound over fewer stored values", 70000, 3, 65536},
        {"a negative Count", -5, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryRegistryStore store;
        std::vector<std::string> paths;
        for (int i = 0; i < c.stored; ++i)
            paths.push_back("/p" + std::to_string(i));
        ccp::test::SetInstalledScripts(store.hive, paths, c.count);
        ccp::TRegistry reg(store);
        ccp::StringList read;
        ASSERT_TRUE(ccp::ReadInstalledScripts(reg, read));
        ASSERT_EQ(read.Count(), c.read);
        if (c.read > 0 && c.read <= c.stored) {
            EXPECT_EQ(read.Items().back(), "/p" + std::to_string(c.read - 1));
        }
    }
}

// The list is read and written in the one step of the store that holds its
// lock, so a change made meanwhile by another process is never undone.
TEST(InstalledScriptsTest, AnUpdateChangesTheListAsStoredAtThatMoment) {
    MemoryRegistryStore store;
    ccp::test::SetInstalledScripts(store.hive, {"/a"});
    ccp::TRegistry reg(store);
    ccp::StringList before;
    ccp::ReadInstalledScripts(reg, before);
    ccp::test::SetInstalledScripts(store.hive, {"/a", "/b"}); // another process's save
    ccp::UpdateInstalledScripts(reg, [](std::vector<std::string>& list) { list.push_back("/c"); });
    ccp::StringList after;
    ccp::ReadInstalledScripts(reg, after);
    EXPECT_EQ(after.Items(), (std::vector<std::string>{"/a", "/b", "/c"}));

    // A change that throws stores nothing.
    EXPECT_THROW(ccp::UpdateInstalledScripts(
                     reg, [](std::vector<std::string>&) { throw ccp::Exception("no"); }),
                 ccp::Exception);
    EXPECT_EQ(store.updates, 1);
}

// A settings file that cannot be read is reported as it is; one that cannot
// be written is the list's own failure, and the stored list stays.
TEST(InstalledScriptsTest, AnUpdateThatCannotReadOrWriteStoresNothing) {
    TempDir dir;
    ccp::HiveFileStore store(dir / "registry.reg");
    ccp::TRegistry reg(store);
    ccp::WriteInstalledScripts(reg, {"/a"});
    const std::string before = ccp::test::ReadAll(dir / "registry.reg");
    try {
        ccp::test::FileSizeLimit disk(before.size() + 10);
        ccp::UpdateInstalledScripts(
            reg, [](std::vector<std::string>& l) { l.push_back(std::string(1000, 'x')); });
        ADD_FAILURE() << "no error";
    } catch (const ccp::ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'Count'");
    }
    EXPECT_EQ(ccp::test::ReadAll(dir / "registry.reg"), before);

    dir.Write("registry.reg", "not a registry file\r\n");
    try {
        ccp::UpdateInstalledScripts(reg, [](std::vector<std::string>&) {});
        ADD_FAILURE() << "no error";
    } catch (const ccp::ERegistryException& e) {
        EXPECT_NE(std::string(e.what()).find("registry.reg"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ccp::test::ReadAll(dir / "registry.reg"), "not a registry file\r\n");
}

} // namespace
