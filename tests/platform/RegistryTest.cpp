#include "platform/Registry.h"

#include "base/Errors.h"
#include "tests/support/CaseName.h"
#include "tests/support/MemoryRegistryStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <variant>

namespace {

using ccp::test::PrintTo;

using ccp::TRegistry;
using ccp::test::MemoryRegistryStore;
using ccp::test::TempDir;

const std::string Sub = "Software\\Test";
const std::string Full = "HKEY_CURRENT_USER\\Software\\Test";

using Expected = std::variant<std::int32_t, std::string>; // value, or an error text

struct ValueCase {
    const char* name;
    std::uint32_t type;
    std::string data;
    Expected asInteger;
    std::string asString; // "!" + error text when reading it as a string fails
};

class RegistryValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(RegistryValueTest, ReadsAsTheRegistryWrapperDoes) {
    const auto& c = GetParam();
    MemoryRegistryStore store;
    store.hive.SetValue(Full, "V", c.type, c.data);
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey(Sub, false));

    try {
        std::int32_t v = reg.ReadInteger("V");
        EXPECT_EQ(Expected(v), c.asInteger);
    } catch (const ccp::ERegistryException& e) {
        EXPECT_EQ(Expected(std::string(e.what())), c.asInteger);
    }
    try {
        EXPECT_EQ(reg.ReadString("V"), c.asString);
    } catch (const ccp::ERegistryException& e) {
        EXPECT_EQ("!" + std::string(e.what()), c.asString);
    }
}

const std::string GetFailed = "Failed to get data for 'V'";
const std::string BadType = "Invalid data type for 'V'";

INSTANTIATE_TEST_SUITE_P(
    Types, RegistryValueTest,
    testing::Values(
        ValueCase{"Dword", ccp::REG_DWORD, std::string("\xff\xff\xff\xff", 4), -1, "!" + BadType},
        ValueCase{"DwordThree", ccp::REG_DWORD, std::string("\3\0\0\0", 4), 3, "!" + BadType},
        ValueCase{"Qword", ccp::REG_QWORD, std::string(8, '\0'), GetFailed, "!" + BadType},
        ValueCase{"ShortString", ccp::REG_SZ, "12", BadType, "12"},
        ValueCase{"LongString", ccp::REG_SZ, "/home/u/a.ccs", GetFailed, "/home/u/a.ccs"},
        ValueCase{"TerminatedString", ccp::REG_SZ, std::string("a.ccs\0junk", 10), GetFailed,
                  "a.ccs"},
        ValueCase{"ExpandTakenAsStored", ccp::REG_EXPAND_SZ, "$HOME/x.ccs", GetFailed,
                  "$HOME/x.ccs"},
        ValueCase{"Binary", ccp::REG_BINARY, "\1\2", BadType, "!" + BadType},
        ValueCase{"MultiString", ccp::REG_MULTI_SZ, std::string("a\0\0", 3), BadType,
                  "!" + BadType},
        ValueCase{"NoDataAnyType", ccp::REG_BINARY, "", BadType, ""}));

TEST(RegistryTest, MissingValuesAndKeys) {
    MemoryRegistryStore store;
    TRegistry reg(store);
    EXPECT_FALSE(reg.KeyExists(Sub));
    EXPECT_FALSE(reg.OpenKey(Sub, false));
    EXPECT_EQ(store.updates, 0);
    ASSERT_TRUE(reg.OpenKey(Sub, true));
    EXPECT_TRUE(store.hive.KeyExists(Full));
    EXPECT_EQ(reg.ReadString("Nope"), "");
    EXPECT_THROW(reg.ReadInteger("Nope"), ccp::ERegistryException);
}

TEST(RegistryTest, WritesTypedValuesAndReportsFailure) {
    MemoryRegistryStore store;
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey(Sub, true));
    reg.WriteInteger("Count", -2);
    reg.WriteString("Table0", "/a b/c.ccs");
    EXPECT_EQ(store.hive.GetValue(Full, "count")->type, ccp::REG_DWORD);
    EXPECT_EQ(store.hive.GetValue(Full, "count")->data, "\xfe\xff\xff\xff");
    EXPECT_EQ(store.hive.GetValue(Full, "Table0")->type, ccp::REG_SZ);
    EXPECT_EQ(store.hive.GetValue(Full, "Table0")->data, "/a b/c.ccs"); // no terminating zero
    EXPECT_EQ(reg.ReadInteger("Count"), -2);

    store.failUpdates = true;
    try {
        reg.WriteString("Table1", "x");
        ADD_FAILURE() << "no error";
    } catch (const ccp::ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'Table1'");
    }
    EXPECT_FALSE(reg.DeleteKey(Sub));
    reg.CloseKey();
    EXPECT_FALSE(reg.OpenKey("Software\\Other", true));
}

} // namespace
