#include "platform/qt/QtFileDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs Qt's own dialog to its end, as the user would through Options' Add and
// Export: the dialog writes its state when it goes.
void RunTheDialog(bool save, bool accept) {
    ccp::QtFileDialogs dialogs;
    QTimer::singleShot(0, [accept] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (accept) {
            dialog->selectFile(QDir::temp().filePath("colors.pas"));
            static_cast<QDialog*>(dialog)->accept();
        } else {
            dialog->reject();
        }
    });
    ccp::FileDialogOptions options;
    options.title = "Export";
    options.filter = "Pascal units (*.pas)|*.pas";
    options.save = save;
    const auto chosen = dialogs.Execute(nullptr, options);
    EXPECT_EQ(chosen.has_value(), accept);
}

// The settings folder holds the program's settings and nothing of Qt's.
TEST(QtFileDialogsTest, LeaveNothingInTheSettingsFolder) {
    const QDir config(qEnvironmentVariable("XDG_CONFIG_HOME"));
    ASSERT_TRUE(config.exists());
    RunTheDialog(true, true);
    RunTheDialog(false, false);
    EXPECT_EQ(config.entryList(QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
