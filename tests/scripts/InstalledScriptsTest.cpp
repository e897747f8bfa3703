#include "scripts/InstalledScripts.h"

#include "base/Errors.h"
#ifndef _WIN32
#include "platform/posix/HiveFileStore.h"
#endif
#include "tests/support/MemoryRegistryStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using ccp::test::MemoryRegistryStore;
using ccp::test::TempDir;

const std::string& Key = ccp::test::ColorTablesKey;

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

// The Options dialog's edits, made to the list as it stands at OK.
TEST(InstalledScriptsTest, TheDialogsEditsAreMadeToTheListAsStoredNow) {
    using L = std::vector<std::string>;
    struct Case {
        const char* name;
        L opened, edited, stored, expected;
    } cases[] = {
        {"nothing changed meanwhile: the dialog's list",
         {"/a", "/b", "/a"},
         {"/a", "/c"},
         {"/a", "/b", "/a"},
         {"/a", "/c"}},
        {"registered meanwhile stays", {"/a"}, {"/a"}, {"/a", "/b"}, {"/a", "/b"}},
        {"removed and added, with one registered meanwhile",
         {"/a", "/b"},
         {"/b", "/c"},
         {"/a", "/b", "/x"},
         {"/b", "/x", "/c"}},
        {"removed meanwhile too", {"/a", "/b"}, {"/b"}, {"/b", "/x"}, {"/b", "/x"}},
        {"the same path added in both", {"/a"}, {"/a", "/b"}, {"/a", "/b"}, {"/a", "/b"}},
        {"the second of two removed",
         {"/a", "/b", "/a"},
         {"/a", "/b"},
         {"/a", "/b", "/a", "/x"},
         {"/a", "/b", "/x"}},
        {"removed and added back",
         {"/a", "/b"},
         {"/b", "/a"},
         {"/a", "/b", "/x"},
         {"/b", "/x", "/a"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ccp::ApplyListEdits(c.opened, c.edited, c.stored), c.expected) << c.name;
}

#ifndef _WIN32 // the settings file is the Linux store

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

#endif

} // namespace
