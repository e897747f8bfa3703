/*
 * Clicks the real main form's controls and checks what had or had not happened yet at the moment a
 * sound was played. The fixture builds the form over fake services, whose sound fake runs the
 * `onPlay` callback at each play. A test either reads the journal that callback and the clipboard
 * signal fill in turn, or puts in its own callback that samples the state in question. The end
 * state is checked afterwards, which shows that the action did follow the sound.
 */
#include "app/ColorListView.h"
#include "app/Main.h"
#include "components/StyledButton.h"
#include "components/StyledComboBox.h"

#include "scripts/InstalledScripts.h"
#include "tests/support/Child.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TempDir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using ccp::test::Child;

using ccp::test::RecordingSound;

// Each button's click sound plays to its end before the button's action
// starts: at the moment of playing, the action has not happened yet.
class SoundOrderTest : public testing::Test {
  protected:
    ccp::test::TempDir dir;
    ccp::test::FakeServices services;
    // Declared after `services`, so it is destroyed before the services it was given.
    std::unique_ptr<ccp::TChromaForm> form;
    std::vector<std::string> journal;

    void SetUp() override {
        // Comes before the form is built, as no test loads the scripts later. Section S holds the
        // one colour that the copy test selects; T is empty.
        ccp::test::SetInstalledScripts(
            services.registry.hive,
            {dir.Write("s.ccs", "BEGIN_SECTION \"S\"\r\nCOLOR \"Red\" \"255\"\r\nEND_SECTION\r\n"
                                "BEGIN_SECTION \"T\"\r\nEND_SECTION\r\n")});
        form = std::make_unique<ccp::TChromaForm>(services.Get());
        services.sound.onPlay = [this] { journal.push_back("sound"); };
        // The clipboard outlives the fixture. With the form as context object, the connection ends
        // when the form is destroyed.
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, form.get(),
                         [this] { journal.push_back("clipboard"); });
    }
};

TEST_F(SoundOrderTest, CopyClicksThenCopiesEachTime) {
    Child<ccp::TColorListView>(*form, "ListBox")->setCurrentIndex(form->ListItems().index(0));
    // Clearing can itself report a clipboard change, so the journal is emptied after it, not
    // before.
    QGuiApplication::clipboard()->clear();
    journal.clear();
    QTest::mouseClick(Child<ccp::TStyledButton>(*form, "CopyBtn"), Qt::LeftButton);
    QTest::mouseClick(Child<ccp::TStyledButton>(*form, "CopyBtn"), Qt::LeftButton);
    EXPECT_EQ(journal, (std::vector<std::string>{"sound", "clipboard", "sound", "clipboard"}));
    EXPECT_EQ(services.sound.played,
              (std::vector<std::size_t>{RecordingSound::Click, RecordingSound::Click}));
}

TEST_F(SoundOrderTest, ExportClicksBeforeTheDialogAsks) {
    // A value the sound must overwrite: if nothing is played it stays 99 and the check for 0
    // fails.
    std::size_t askedAtSound = 99;
    services.sound.onPlay = [&] { askedAtSound = std::size_t(services.fileDialogs.asked.size()); };
    QTest::mouseClick(Child<ccp::TStyledButton>(*form, "ExportBtn"), Qt::LeftButton);
    EXPECT_EQ(askedAtSound, 0u);
    EXPECT_EQ(services.fileDialogs.asked.size(), 1);
}

TEST_F(SoundOrderTest, MinimiseClicksBeforeTheWindowGoes) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Starts as the wrong answer, so a missing sound fails the test too.
    bool minimizedAtSound = true;
    services.sound.onPlay = [&] { minimizedAtSound = form->isMinimized(); };
    QTest::mouseClick(Child<ccp::TStyledButton>(*form, "SysMinBtn"), Qt::LeftButton);
    EXPECT_FALSE(minimizedAtSound);
    EXPECT_TRUE(form->isMinimized());
    EXPECT_EQ(services.sound.played, std::vector<std::size_t>{RecordingSound::Click});
}

// Options and About click, then open a new modal dialog each time; the dialog
// clicks again as it closes.
TEST_F(SoundOrderTest, DialogButtonsClickBeforeTheDialogOpens) {
    for (QPushButton* b : {Child<ccp::TStyledButton>(*form, "OptionsBtn"),
                           Child<ccp::TStyledButton>(*form, "AboutBtn"),
                           Child<ccp::TStyledButton>(*form, "AboutBtn")}) {
        services.sound.played.clear();
        // -1 means no sound yet. The callback runs again when the dialog closes, and by then the
        // dialog is counted, so only the first sound may set this.
        int dialogsAtSound = -1;
        const int before = int(form->findChildren<ccp::TBorderlessForm*>().size());
        services.sound.onPlay = [&] {
            if (dialogsAtSound < 0)
                dialogsAtSound = int(form->findChildren<ccp::TBorderlessForm*>().size());
        };
        QString shown;
        // The click on `b` returns only once the modal dialog has closed. The closing click is
        // therefore queued first and runs inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<ccp::TBorderlessForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = dialog->windowTitle();
            QTest::mouseClick(dialog->findChild<QPushButton*>("SysCloseBtn"), Qt::LeftButton);
        });
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(dialogsAtSound, before) << b->objectName().toStdString();
        EXPECT_EQ(shown, b == Child<ccp::TStyledButton>(*form, "OptionsBtn") ? "Options" : "About");
        // Counted after closing: the closed dialog is still a child of the form, so the count is
        // read afresh for each button.
        EXPECT_EQ(form->findChildren<ccp::TBorderlessForm*>().size(), before + 1) << "a new one";
        EXPECT_EQ(services.sound.played,
                  (std::vector<std::size_t>{RecordingSound::Click, RecordingSound::Click}));
    }
}

TEST_F(SoundOrderTest, TheSelectorSwishesAsItsListDropsDown) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    bool listShownAtSound = true;
    services.sound.onPlay = [&] {
        listShownAtSound = Child<ccp::TStyledComboBox>(*form, "ColorType")->view()->isVisible();
    };
    Child<ccp::TStyledComboBox>(*form, "ColorType")->showPopup();
    EXPECT_FALSE(listShownAtSound);
    EXPECT_TRUE(Child<ccp::TStyledComboBox>(*form, "ColorType")->view()->isVisible());
    EXPECT_EQ(services.sound.played, std::vector<std::size_t>{RecordingSound::Menu});
    // The list is a popup of its own, so it is put away before the form is destroyed.
    Child<ccp::TStyledComboBox>(*form, "ColorType")->hidePopup();
}

} // namespace
