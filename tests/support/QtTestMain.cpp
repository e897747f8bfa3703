// gtest main for tests that need a QApplication: the offscreen platform, and
// a configuration folder of their own so that no test reaches a user's settings.
#include "app/Application.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string config =
        (std::filesystem::temp_directory_path() / "ccp-test-config-XXXXXX").string();
    if (::mkdtemp(config.data()))
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    ccp::TApplication::InstallFontSubstitutes();
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(config, ec);
    return rc;
}
