// gtest main for tests with windows: they run under the program's own
// application object, on the offscreen platform, with a configuration folder
// of their own so that no test reaches a user's settings.
#include "tests/support/QtTestMain.h"

#include "app/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ccp::test {

RecordingMessageBoxes& ApplicationMessages() {
    static RecordingMessageBoxes messages;
    return messages;
}

} // namespace ccp::test

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string config =
        (std::filesystem::temp_directory_path() / "ccp-test-config-XXXXXX").string();
    if (::mkdtemp(config.data()))
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    ccp::TApplication app(argc, argv, ccp::test::ApplicationMessages());
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(config, ec);
    return rc;
}
