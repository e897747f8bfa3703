// One suite for every registry backend: what the program reads and writes
// must not depend on where the registry lives.
#include "platform/Registry.h"

#include "base/Errors.h"
#include "tests/support/MemoryRegistryStore.h"
#include "tests/support/TempDir.h"
#ifdef _WIN32
#include "platform/win/Win32Registry.h"
#include "tests/support/RawRegistry.h"
#else
#include "platform/posix/HiveFileStore.h"
#endif

#include <gtest/gtest.h>

#include <variant>

namespace {

using ccp::HiveValue;
using ccp::TRegistry;

// Relative to HKEY_CURRENT_USER, which is how TRegistry takes its keys; the hive lists the same
// key under the full name below.
const std::string Sub = "Software\\Corvantis Tests\\Registry";
const std::string Full = "HKEY_CURRENT_USER\\" + Sub;

// The hive in memory (the store every window test uses).
struct MemoryBackend {
    ccp::test::MemoryRegistryStore store;
    // Reads past TRegistry, so that a mistake its writer and reader share cannot hide. The outputs
    // are set only when the value is found.
    bool Raw(const std::string& name, std::uint32_t& type, std::string& data) {
        const HiveValue* v = store.hive.GetValue(Full, name);
        return v && (type = v->type, data = v->data, true);
    }
    // Makes every later change fail; false when the backend cannot.
    bool BreakWrites(std::vector<HiveValue>&) { return store.failUpdates = true; }
};

#ifdef _WIN32
// The system registry, under a key of its own that each test starts without.
struct Win32Backend {
    ccp::Win32RegistryStore store;
    // Clears before the test as well as after it, because a run that was killed never reached its
    // destructor and left its keys behind.
    Win32Backend() { Clear(); }
    ~Win32Backend() { Clear(); }
    // Deletes the parent of all the test keys, so siblings and other keys written beside Sub go
    // too. Deleting a key that is not there just returns false.
    void Clear() {
        TRegistry reg(store);
        reg.DeleteKey("Software\\Corvantis Tests");
    }
    bool Raw(const std::string& name, std::uint32_t& type, std::string& data) {
        return ccp::test::RawRegistryValue(Sub, name, type, data);
    }
    // A value name past the registry's limit of 16383 characters.
    bool BreakWrites(std::vector<HiveValue>& values) {
        // Put at the end, so the values before it are good ones and only the last is refused.
        values.push_back({std::string(17000, 'n'), ccp::REG_SZ, "x"});
        return true;
    }
};
using Backends = testing::Types<MemoryBackend, Win32Backend>;
#else
// The hive file, as Linux keeps the registry.
struct HiveFileBackend {
    // Must stay above the store, whose path is taken from it: members are built in this order and
    // destroyed in reverse, so the folder outlives the store.
    ccp::test::TempDir dir;
    ccp::HiveFileStore store{dir / "registry.reg"};
    bool Raw(const std::string& name, std::uint32_t& type, std::string& data) {
        // Loads the file again, so the test sees what was saved. The data is copied out before
        // this local hive goes away.
        const ccp::Hive hive = store.Load();
        const HiveValue* v = hive.GetValue(Full, name);
        return v && (type = v->type, data = v->data, true);
    }
    bool BreakWrites(std::vector<HiveValue>&) { return false; } // HiveFileStoreTest does
};
using Backends = testing::Types<MemoryBackend, HiveFileBackend>;
#endif

// GoogleTest builds a new fixture for each test, so each starts with a backend of its own.
template <class Backend> class RegistryTest : public testing::Test {
  protected:
    Backend backend;
    ccp::RegistryStore& Store() { return backend.store; }

    // Stores `data` typed `type` as it is, past TRegistry's typed writers.
    void Put(const std::string& key, const std::string& name, std::uint32_t type,
             const std::string& data) {
        // Creates the key if need be and writes the type and bytes unchecked. A failing ASSERT
        // here leaves only this helper, and the test goes on.
        auto keys = Store().OpenKeys();
        ASSERT_TRUE(keys->OpenKey(key, true));
        keys->WriteValue(name, type, data);
    }
    // A missing key gives (none), which keeps it apart from a key that exists without values. Its
    // own TRegistry leaves the caller's open key alone.
    std::vector<std::string> Names(const std::string& key) {
        TRegistry reg(Store());
        return reg.OpenKey(key, false) ? reg.GetValueNames() : std::vector<std::string>{"(none)"};
    }
};
// Runs every TYPED_TEST once for each type in Backends. Inside them fixture members need this->
// because the base class depends on the template parameter.
TYPED_TEST_SUITE(RegistryTest, Backends);

using Expected = std::variant<std::int32_t, std::string>; // value, or an error text

// The two ways a read fails: this one when the value is missing or its data does not fit, the next
// when the data fits but has the wrong type.
const std::string GetFailed = "Failed to get data for 'V'";
const std::string BadType = "Invalid data type for 'V'";

TYPED_TEST(RegistryTest, ReadsAsTheRegistryWrapperDoes) {
    struct Case {
        const char* name;
        std::uint32_t type;
        std::string data;
        Expected asInteger;
        std::string asString; // "!" + error text when reading it as a string fails
    };
    const Case cases[] = {
        {"Dword", ccp::REG_DWORD, std::string("\xff\xff\xff\xff", 4), -1, "!" + BadType},
        {"DwordThree", ccp::REG_DWORD, std::string("\3\0\0\0", 4), 3, "!" + BadType},
        // An integer is read into four bytes: longer data does not fit.
        {"Qword", ccp::REG_QWORD, std::string(8, '\0'), GetFailed, "!" + BadType},
        {"ShortString", ccp::REG_SZ, "12", BadType, "12"},
        {"LongString", ccp::REG_SZ, "C:\\u\\a.ccs", GetFailed, "C:\\u\\a.ccs"},
        {"TerminatedString", ccp::REG_SZ, std::string("a.ccs\0junk", 10), GetFailed, "a.ccs"},
        {"ExpandTakenAsStored", ccp::REG_EXPAND_SZ, "%HOME%\\x.ccs", GetFailed,
         "%HOME%\\x.ccs"},
        {"Binary", ccp::REG_BINARY, "\1\2", BadType, "!" + BadType},
        {"NoDataAnyType", ccp::REG_BINARY, "", BadType, ""},
    };
    // Every case writes the same value V, so each one also overwrites the type and length left by
    // the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        this->Put(Sub, "V", c.type, c.data);
        TRegistry reg(this->Store());
        ASSERT_TRUE(reg.OpenKey(Sub, false));
        try {
            // A result and an error text are different alternatives of Expected, so a read that
            // succeeds where it should throw, or the reverse, fails the comparison.
            EXPECT_EQ(Expected(reg.ReadInteger("V")), c.asInteger);
        } catch (const ccp::ERegistryException& e) {
            EXPECT_EQ(Expected(std::string(e.what())), c.asInteger);
        }
        try {
            EXPECT_EQ(reg.ReadString("V"), c.asString);
        } catch (const ccp::ERegistryException& e) {
            EXPECT_EQ("!" + std::string(e.what()), c.asString);
        }
    }
}

TYPED_TEST(RegistryTest, MissingValuesAndKeys) {
    TRegistry reg(this->Store());
    EXPECT_FALSE(reg.KeyExists(Sub));
    EXPECT_FALSE(reg.OpenKey(Sub, false));
    // Asked again because opening without the create flag must not leave a key behind.
    EXPECT_FALSE(reg.KeyExists(Sub));
    // A leading backslash is accepted and names the same key as Sub without it.
    ASSERT_TRUE(reg.OpenKey("\\" + Sub, true));
    EXPECT_TRUE(reg.KeyExists(Sub));
    // A missing string reads as empty, while a missing integer is an error, since no number could
    // stand for it.
    EXPECT_EQ(reg.ReadString("Nope"), "");
    try {
        reg.ReadInteger("Nope");
        ADD_FAILURE() << "no error";
    } catch (const ccp::ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Failed to get data for 'Nope'");
    }
    // With no key open both reading and writing must throw, and not go on using the key that was
    // open last.
    reg.CloseKey();
    EXPECT_THROW(reg.ReadInteger("Nope"), ccp::ERegistryException);
    EXPECT_THROW(reg.WriteInteger("Count", 1), ccp::ERegistryException);
}

// An integer is a REG_DWORD of four bytes, a string a REG_SZ of its bytes
// without a terminating zero.
TYPED_TEST(RegistryTest, WritesTypedValues) {
    {
        // This writer is gone before the raw read below, which therefore finds only what was
        // stored.
        TRegistry reg(this->Store());
        ASSERT_TRUE(reg.OpenKey(Sub, true));
        reg.WriteInteger("Count", -2);
        reg.WriteString("Table0", "C:\\a b\\c.ccs");
    }
    std::uint32_t type = 0;
    std::string data;
    ASSERT_TRUE(this->backend.Raw("Count", type, data));
    EXPECT_EQ(type, ccp::REG_DWORD);
    // -2 is fffffffe, stored low byte first.
    EXPECT_EQ(data, "\xfe\xff\xff\xff");
    ASSERT_TRUE(this->backend.Raw("Table0", type, data));
    EXPECT_EQ(type, ccp::REG_SZ);
    EXPECT_EQ(data, "C:\\a b\\c.ccs");

    TRegistry reg(this->Store());
    ASSERT_TRUE(reg.OpenKey(Sub, false));
    EXPECT_EQ(reg.ReadInteger("count"), -2); // names ignore case
    EXPECT_EQ(reg.ReadString("Table0"), "C:\\a b\\c.ccs");
    // The names were written in this order, which is also alphabetical, so a backend may list them
    // either way.
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"Count", "Table0"}));
}

TYPED_TEST(RegistryTest, DeletesAKeyWithEverythingBelowIt) {
    this->Put(Sub, "Count", ccp::REG_DWORD, std::string(4, '\0'));
    // Deeper gets no values of its own, so the deletion has to pass through a key that exists only
    // as a parent.
    this->Put(Sub + "\\Deeper\\Deepest", "X", ccp::REG_SZ, "x");
    // Begins with the same text as Sub but is not below it, and so must survive.
    this->Put("Software\\Corvantis Tests\\Registry Sibling", "Y", ccp::REG_SZ, "y");
    TRegistry reg(this->Store());
    EXPECT_TRUE(reg.DeleteKey(Sub));
    EXPECT_FALSE(reg.KeyExists(Sub + "\\Deeper\\Deepest"));
    EXPECT_FALSE(reg.KeyExists(Sub));
    EXPECT_TRUE(reg.KeyExists("Software\\Corvantis Tests\\Registry Sibling"));
    EXPECT_FALSE(reg.DeleteKey(Sub));
}

TYPED_TEST(RegistryTest, ReplacesAKeyWhole) {
    this->Put(Sub, "Table7", ccp::REG_SZ, "old");
    this->Put(Sub + "\\Below", "X", ccp::REG_SZ, "x");
    TRegistry reg(this->Store());
    // Neither the old value Table7 nor the subkey is in the new list, so both must be gone
    // afterwards.
    reg.ReplaceKey(Sub, {TRegistry::IntegerValue("Count", 1), TRegistry::StringValue("Table0", "a")});
    EXPECT_FALSE(reg.KeyExists(Sub + "\\Below"));
    EXPECT_EQ(this->Names(Sub), (std::vector<std::string>{"Count", "Table0"}));
}

TYPED_TEST(RegistryTest, AReplacementThatFailsLeavesTheKeyAsItWas) {
    this->Put(Sub, "Count", ccp::REG_DWORD, std::string("\2\0\0\0", 4));
    this->Put(Sub, "Table0", ccp::REG_SZ, "a");
    this->Put(Sub, "Table1", ccp::REG_SZ, "b");
    this->Put(Sub + "\\Below", "X", ccp::REG_SZ, "x");
    // Table1 and the subkey are left out of the replacement. Finding them afterwards shows that
    // the removal was undone or never took place.
    std::vector<HiveValue> values{TRegistry::IntegerValue("Count", 1),
                                  TRegistry::StringValue("Table0", "new")};
    // Called after the Puts, which need a store that still works, and before the replacement. The
    // values may be changed here to provoke the failure.
    if (!this->backend.BreakWrites(values))
        GTEST_SKIP() << "this store's failures are tested with the store";
    TRegistry reg(this->Store());
    try {
        reg.ReplaceKey(Sub, values);
        ADD_FAILURE() << "no error";
    } catch (const ccp::ERegistryException& e) {
        // The message names the first value of the list, even in the backend where the one refused
        // is the last.
        EXPECT_STREQ(e.what(), "Failed to set data for 'Count'");
    }
    EXPECT_EQ(this->Names(Sub), (std::vector<std::string>{"Count", "Table0", "Table1"}));
    EXPECT_EQ(this->Names(Sub + "\\Below"), (std::vector<std::string>{"X"}));
    ASSERT_TRUE(reg.OpenKey(Sub, false));
    EXPECT_EQ(reg.ReadString("Table0"), "a");
}

// What a transaction wrote before it threw is undone, in every key it
// touched; a transaction that ends keeps everything.
TYPED_TEST(RegistryTest, ATransactionIsAllOrNothing) {
    const std::string other = "Software\\Corvantis Tests\\Other";
    this->Put(Sub, "Count", ccp::REG_DWORD, std::string("\1\0\0\0", 4));
    TRegistry reg(this->Store());
    // Run twice. The second run expects Count to be 1 again, so it also proves that the first was
    // undone.
    auto change = [&](TRegistry& now) {
        ASSERT_TRUE(now.OpenKey(Sub, false));
        EXPECT_EQ(now.ReadInteger("Count"), 1);
        now.WriteInteger("Count", 5);
        now.WriteString("Table0", "x");
        ASSERT_TRUE(now.OpenKey(other, true));
        now.WriteString("Y", "y");
        // Names Sub by its path while the other key is the open one. It drops the Table0 just
        // written and sets Count to 9, so 5 is never the final value.
        now.ReplaceKey(Sub, {TRegistry::IntegerValue("Count", 9)});
    };
    EXPECT_THROW(reg.Transact([&](TRegistry& now) {
        change(now);
        // Thrown after every change was made, so there is a created key, a changed value and a
        // replaced key to undo.
        throw ccp::Exception("no");
    }),
                 ccp::Exception);
    EXPECT_FALSE(reg.KeyExists(other));
    // Table0 was added only inside the transaction that failed.
    EXPECT_EQ(this->Names(Sub), (std::vector<std::string>{"Count"}));
    ASSERT_TRUE(reg.OpenKey(Sub, false));
    EXPECT_EQ(reg.ReadInteger("Count"), 1);

    reg.Transact(change);
    EXPECT_TRUE(reg.KeyExists(other));
    ASSERT_TRUE(reg.OpenKey(Sub, false));
    // The last write counts: 9 from the replacement, not 5 from WriteInteger.
    EXPECT_EQ(reg.ReadInteger("Count"), 9);
    EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"Count"}));
}

} // namespace
