// The Windows test runner: a program it cannot start is reported with what
// was asked and the system's reason, not just its name.
#include "tests/support/Run.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(RunProgramTest, AProgramThatCannotStartIsReportedWithTheSystemsReason) {
    const ccp::test::TempDir dir;
    const std::string missing = dir / "missing.exe";
    std::string what;
    try {
        ccp::test::RunProgram(missing, {"a b", "c"});
    } catch (const std::runtime_error& e) {
        what = e.what();
    }
    ASSERT_FALSE(what.empty()) << "a missing program was started";
    EXPECT_NE(what.find("error 2: "), std::string::npos) << what; // ERROR_FILE_NOT_FOUND
    EXPECT_EQ(what.find("no text for it"), std::string::npos) << what;
    EXPECT_NE(what.find("command line: \"" + missing + "\" \"a b\" \"c\""), std::string::npos)
        << what;
}

} // namespace
