/*
 * Drives the script list dialog through its buttons and keys and checks what ends up stored. A
 * test seeds the list under ColorTablesKey, as a Count value and Table0, Table1 and so on, and
 * then builds the dialog, which loads it. Add and Remove change the dialog's own entries, and OK
 * writes them back. Many tests work on the in-memory hive; those about file contents swap in a
 * HiveFileStore on a temporary file and keep the other fakes.
 */
#include "dialogs/Options.h"

#include "platform/Registry.h"
#include "platform/posix/HiveFileStore.h"
#include "scripts/InstalledScripts.h"
#include "tests/support/Child.h"
#include "tests/support/FakeServices.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

using ccp::HiveValue;
using ccp::TOpsForm;
using ccp::test::Child;
using ccp::test::ColorTablesKey;
using ccp::test::RecordingSound;
using ccp::test::TempDir;
using Paths = std::vector<std::string>;

class OptionsTest : public testing::Test {
  protected:
    ccp::test::FakeServices services;
    // Refers into services, so it must stay declared after it: members are initialised in the
    // order of declaration. Assigning to it replaces the contents of the hive the dialog's
    // registry uses.
    ccp::Hive& hive = services.registry.hive;

    std::unique_ptr<TOpsForm> Open() { return std::make_unique<TOpsForm>(services.Get()); }
    static QListWidget* ListBox(TOpsForm& dialog) { return Child<QListWidget>(dialog, "ListBox"); }
    static QPushButton* Button(TOpsForm& dialog, const char* name) {
        return Child<QPushButton>(dialog, name);
    }

    // The values under the list's key, in stored order, as name=data.
    std::vector<std::string> Stored() const {
        std::vector<std::string> out;
        // Walks the hive itself and not the registry reader, so leftover or unexpected values
        // under the key show up in the result as well. Numbers come out in decimal, other types as
        // their raw data.
        for (const auto& key : hive.Keys())
            if (key.path == ColorTablesKey)
                for (const HiveValue& v : key.values)
                    out.push_back(
                        v.name + "=" +
                        (v.type == ccp::REG_DWORD ? std::to_string(Dword(v.data)) : v.data));
        return out;
    }
    // Builds the number from little-endian bytes, starting at the last one: 03 00 00 00 goes 0, 0,
    // 0, 3. The final cast makes FC FF FF FF read as -4, and empty data gives 0.
    static std::int32_t Dword(const std::string& d) {
        std::uint32_t u = 0;
        for (std::size_t i = d.size(); i-- > 0;)
            u = (u << 8) | static_cast<unsigned char>(d[i]);
        return static_cast<std::int32_t>(u);
    }
    // Runs `inside` once the dialog's modal display has started.
    int ShowModal(TOpsForm& dialog, std::function<void()> inside) {
        // The timer is set before ShowModal blocks and fires once its event loop runs. The lambda
        // refers to the parameter `inside`, which exists until ShowModal returns. `inside` has to
        // end the modal display, or the call does not return.
        QTimer::singleShot(0, [&] { inside(); });
        return dialog.ShowModal();
    }
};

struct LoadCase {
    const char* name;
    std::function<void(ccp::Hive&)> store;
    Paths entries;
    QString error; // the standard error report's text, if any
};

class OptionsLoad : public OptionsTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(OptionsLoad, ListsTheStoredEntries) {
    GetParam().store(hive);
    auto dialog = Open();
    EXPECT_EQ(dialog->Entries(), GetParam().entries);
    EXPECT_EQ(ListBox(*dialog)->selectedItems().size(), 0);
    EXPECT_EQ(services.messages.Texts(),
              GetParam().error.isEmpty() ? QStringList() : QStringList{GetParam().error});
}

void Count(ccp::Hive& h, std::int32_t n) {
    h.SetValue(ColorTablesKey, "Count", ccp::REG_DWORD,
               ccp::TRegistry::IntegerValue("Count", n).data);
}
void Table(ccp::Hive& h, int i, const std::string& s, std::uint32_t type = ccp::REG_SZ) {
    h.SetValue(ColorTablesKey, "Table" + std::to_string(i), type, s);
}

Paths Numbered(int n) {
    Paths p;
    for (int i = 0; i < n; ++i)
        p.push_back("/c/" + std::to_string(i) + ".ccs");
    return p;
}

// Twelve entries reach Table10 and Table11, which sort before Table2 by name, so the order has to
// come from the index. A missing key loads silently, while a key without Count is reported. Zero
// and negative counts list nothing even when Table0 exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsLoad,
    testing::Values(
        LoadCase{"NoKey", [](ccp::Hive&) {}, {}, {}},
        LoadCase{"TwelveInOrder",
                 [](ccp::Hive& h) { ccp::test::SetInstalledScripts(h, Numbered(12)); },
                 Numbered(12),
                 {}},
        LoadCase{"MissingTableInTheMiddleIsEmpty",
                 [](ccp::Hive& h) {
                     Count(h, 3);
                     Table(h, 0, "/a.ccs");
                     Table(h, 2, "/c.ccs");
                 },
                 {"/a.ccs", "", "/c.ccs"},
                 {}},
        LoadCase{"ExpandableStringTakenAsStored",
                 [](ccp::Hive& h) {
                     // The length 12 keeps the terminating zero in the data: 11 characters plus
                     // the zero. The loaded entry has lost the zero, and $HOME is not expanded.
                     Count(h, 1);
                     Table(h, 0, std::string("$HOME/a.ccs\0", 12), ccp::REG_EXPAND_SZ);
                 },
                 {"$HOME/a.ccs"},
                 {}},
        LoadCase{"CountZero", [](ccp::Hive& h) { Count(h, 0), Table(h, 0, "/x"); }, {}, {}},
        LoadCase{"CountNegative", [](ccp::Hive& h) { Count(h, -4), Table(h, 0, "/x"); }, {}, {}},
        LoadCase{"CountMissing",
                 [](ccp::Hive& h) { Table(h, 0, "/x"); },
                 {},
                 "Failed to get data for 'Count'"},
        LoadCase{"CountAString",
                 [](ccp::Hive& h) { h.SetValue(ColorTablesKey, "Count", ccp::REG_SZ, "3"); },
                 {},
                 "Invalid data type for 'Count'"},
        LoadCase{"TableOfAnotherTypeStopsTheLoad",
                 [](ccp::Hive& h) {
                     // Count promises four tables, but the load stops at Table2: the two entries
                     // before it are kept, and Table3 is not listed although it holds a string.
                     Count(h, 4);
                     Table(h, 0, "/a.ccs");
                     Table(h, 1, "/b.ccs");
                     Table(h, 2, "\x01\0\0\0", ccp::REG_DWORD);
                     Table(h, 3, "/d.ccs");
                 },
                 {"/a.ccs", "/b.ccs"},
                 "Invalid data type for 'Table2'"}),
    [](const testing::TestParamInfo<LoadCase>& p) { return std::string(p.param.name); });

TEST_F(OptionsTest, AHugeCountIsReadOnlyAsFarAsTheBound) {
    // Table0 exists and the other indexes do not, so they read as empty entries. Without the bound
    // the load would try to build two billion rows.
    Count(hive, 2000000000);
    Table(hive, 0, "/a.ccs");
    auto dialog = Open();
    ASSERT_EQ(ListBox(*dialog)->count(), ccp::MaxInstalledScripts);
    EXPECT_EQ(dialog->Entries().front(), "/a.ccs");
    EXPECT_EQ(dialog->Entries().back(), "");
}

TEST_F(OptionsTest, OkReplacesTheStoredListAndAsksForARestart) {
    ccp::test::SetInstalledScripts(hive, {"/a", "/b", "/c", "/d", "/e"});
    hive.CreateKey(ColorTablesKey + "\\Old"); // nothing below the key survives
    auto dialog = Open();
    // The second row number counts after the first removal: without /b the rows are /a, /c, /d,
    // /e, and row 2 is /d.
    for (int row : {1, 2}) { // removes /b, then /d
        ListBox(*dialog)->setCurrentRow(row);
        QTest::mouseClick(Button(*dialog, "RemoveBtn"), Qt::LeftButton);
    }
    bool openAtMessage = false;
    // Set after the removals because those clicks play the sound too. It records whether the
    // message list was still empty when OK's click sounded.
    services.sound.onPlay = [&] { openAtMessage = services.messages.boxes.isEmpty(); };
    const int result =
        ShowModal(*dialog, [&] { QTest::mouseClick(Button(*dialog, "OKBtn"), Qt::LeftButton); });

    EXPECT_EQ(result, ccp::TBorderlessForm::mrCancel);
    EXPECT_TRUE(openAtMessage) << "the click comes first";
    // The former Table3 and Table4 must be gone along with the subkey, so a save has to clear the
    // key and not just overwrite the lower numbers.
    EXPECT_EQ(Stored(),
              (std::vector<std::string>{"Count=3", "Table0=/a", "Table1=/c", "Table2=/e"}));
    EXPECT_FALSE(hive.KeyExists(ColorTablesKey + "\\Old"));
    ASSERT_EQ(services.messages.boxes.size(), 1);
    const auto& box = services.messages.boxes.front();
    EXPECT_EQ(box.kind, "information");
    EXPECT_EQ(box.caption, "");
    EXPECT_EQ(box.text,
              "You must restart Corvantis Color Picker in order for the changes to take effect.");
    EXPECT_FALSE(dialog->isVisible());
}

// A stored list that cannot be read has nothing to make the dialog's edits
// to: OK saves the list the dialog shows in its place, whole, and then closes
// as after any save. Without this the damage could never be mended.
TEST_F(OptionsTest, OkReplacesAListThatCannotBeRead) {
    struct Case {
        const char* name;
        std::function<void(ccp::Hive&)> damage;
        Paths shown;
    } cases[] = {
        {"Count is text",
         [](ccp::Hive& h) { h.SetValue(ColorTablesKey, "Count", ccp::REG_SZ, "abc"); },
         {}},
        {"Table1 is a number",
         [](ccp::Hive& h) {
             Count(h, 3);
             Table(h, 0, "/a.ccs");
             Table(h, 1, std::string("\x01\0\0\0", 4), ccp::REG_DWORD);
             Table(h, 2, "/c.ccs");
         },
         {"/a.ccs"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hive = ccp::Hive();
        c.damage(hive);
        // A value that belongs to no entry; it must be gone after the save, which shows that the
        // key is replaced as a whole.
        hive.SetValue(ColorTablesKey, "Stray", ccp::REG_SZ, "x");
        services.messages.boxes.clear();
        services.fileDialogs.answers = {QString("/new.ccs")};
        auto dialog = Open();
        ASSERT_EQ(dialog->Entries(), c.shown);
        QTest::mouseClick(Button(*dialog, "AddBtn"), Qt::LeftButton);
        bool closed = false;
        ShowModal(*dialog, [&] {
            QTest::mouseClick(Button(*dialog, "OKBtn"), Qt::LeftButton);
            closed = !dialog->isVisible();
            // If OK did not close the dialog, it is closed here, so that the test fails on
            // `closed` instead of hanging in ShowModal.
            if (!closed)
                dialog->CloseModal();
        });
        EXPECT_TRUE(closed);
        std::vector<std::string> expected{"Count=" + std::to_string(c.shown.size() + 1)};
        for (std::size_t i = 0; i <= c.shown.size(); ++i)
            expected.push_back("Table" + std::to_string(i) + "=" +
                               (i < c.shown.size() ? c.shown[i] : "/new.ccs"));
        EXPECT_EQ(Stored(), expected);
        // Box 0 is the load error reported when the dialog was built; box 1 is the restart message
        // of the save.
        ASSERT_EQ(services.messages.boxes.size(), 2);
        EXPECT_EQ(services.messages.boxes[1].kind, "information");
        EXPECT_EQ(services.messages.boxes[1].text, TOpsForm::RestartMessage);
    }
}

TEST_F(OptionsTest, FirstUseEmptyListDuplicatesAndGapsAreSavedAsTheyStand) {
    {
        auto dialog = Open();
        QTest::mouseClick(Button(*dialog, "OKBtn"), Qt::LeftButton);
        EXPECT_EQ(Stored(), std::vector<std::string>{"Count=0"});
    }
    // Builds a list with a gap at Table1 on top of the Count=0 just saved. The save writes the gap
    // out as an empty Table1 and keeps the second /c.ccs as an entry of its own.
    Count(hive, 3);
    Table(hive, 0, "/a.ccs");
    Table(hive, 2, "/c.ccs");
    services.fileDialogs.answers = {QString("/c.ccs")};
    auto dialog = Open();
    QTest::mouseClick(Button(*dialog, "AddBtn"), Qt::LeftButton);
    QTest::mouseClick(Button(*dialog, "OKBtn"), Qt::LeftButton);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Count=4", "Table0=/a.ccs",
                                                  "Table1=", "Table2=/c.ccs", "Table3=/c.ccs"}));
    EXPECT_EQ(services.messages.boxes.size(), 2) << "every OK asks for a restart";
}

TEST_F(OptionsTest, AddAsksForAScriptAndRemembersTheLastPath) {
    // The answers are used up in order, one per Add: a path first, then nullopt for a cancelled
    // file dialog.
    services.fileDialogs.answers = {QString("/x/first.ccs"), std::nullopt};
    auto dialog = Open();
    QTest::mouseClick(Button(*dialog, "AddBtn"), Qt::LeftButton);
    QTest::mouseClick(Button(*dialog, "AddBtn"), Qt::LeftButton); // cancelled: nothing changes
    EXPECT_EQ(dialog->Entries(), Paths{"/x/first.ccs"});
    ASSERT_EQ(services.fileDialogs.asked.size(), 2);
    const auto& first = services.fileDialogs.asked[0];
    EXPECT_EQ(first.title, "Add Corvantis Color Table...");
    EXPECT_EQ(first.filter, "Corvantis Color Script|*.ccs");
    EXPECT_FALSE(first.save);
    EXPECT_EQ(first.fileName, "");
    EXPECT_EQ(services.fileDialogs.asked[1].fileName, "/x/first.ccs");
    EXPECT_EQ(services.sound.played.size(), 2u);
}

TEST_F(OptionsTest, RemoveWithoutASelectionOnlyClicks) {
    ccp::test::SetInstalledScripts(hive, {"/a", "/b"});
    auto dialog = Open();
    QTest::mouseClick(Button(*dialog, "RemoveBtn"), Qt::LeftButton);
    // A current row whose selection was cleared is no selection either.
    ListBox(*dialog)->setCurrentRow(0);
    // setCurrentRow also selects the row; clearing the selection leaves the row current, so this
    // tells removal by selection from removal by current row.
    ListBox(*dialog)->clearSelection();
    QTest::mouseClick(Button(*dialog, "RemoveBtn"), Qt::LeftButton);
    EXPECT_EQ(dialog->Entries(), (Paths{"/a", "/b"}));
    EXPECT_EQ(services.sound.played,
              (std::vector<std::size_t>{RecordingSound::Click, RecordingSound::Click}));
}

TEST_F(OptionsTest, KeysPressTheirButtonsAndNoOtherKeyDoesAnything) {
    ccp::test::SetInstalledScripts(hive, {"/a", "/b"});
    services.fileDialogs.answers = {QString("/added.ccs")};
    auto dialog = Open();
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    ListBox(*dialog)->setCurrentRow(0);
    ListBox(*dialog)->setFocus();
    // The list has the focus and row 0 is selected, so Delete or Backspace would have something to
    // remove and Return or Escape something to close.
    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Escape})
        QTest::keyClick(ListBox(*dialog), key);
    EXPECT_EQ(dialog->Entries(), (Paths{"/a", "/b"}));
    EXPECT_TRUE(dialog->isVisible());

    // A shortcut presses the button with an animation and `clicked` comes a little later, so the
    // spy is set up before the key and the test waits for the signal.
    QSignalSpy add(Button(*dialog, "AddBtn"), &QPushButton::clicked);
    QTest::keyClick(dialog.get(), Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(add.wait(5000));
    EXPECT_EQ(dialog->Entries(), (Paths{"/a", "/b", "/added.ccs"}));
    ListBox(*dialog)->setCurrentRow(0);
    QSignalSpy remove(Button(*dialog, "RemoveBtn"), &QPushButton::clicked);
    QTest::keyClick(dialog.get(), Qt::Key_R, Qt::AltModifier);
    ASSERT_TRUE(remove.wait(5000));
    EXPECT_EQ(dialog->Entries(), (Paths{"/b", "/added.ccs"}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Count=2", "Table0=/a", "Table1=/b"}));
}

// Edits then Cancel, or then the close button: the settings file is left as
// it was, byte for byte, and the next dialog shows the stored list.
class OptionsDiscard : public OptionsTest, public testing::WithParamInterface<const char*> {};

TEST_P(OptionsDiscard, LeavesTheSettingsFileAlone) {
    TempDir dir;
    ccp::HiveFileStore store(dir / "registry.reg");
    const std::string original = "REGEDIT4\r\n\r\n; kept as written\r\n[" + ColorTablesKey +
                                 "]\r\n\"Count\"=dword:00000002\r\n\"Table0\"=\"/a\"\r\n"
                                 "\"Table1\"=\"/b\"\r\n";
    dir.Write("registry.reg", original);
    ccp::Services s = services.Get();
    // The same services with the file store in place of the in-memory registry; sounds, messages
    // and file dialogs still go to the fakes the test inspects.
    ccp::Services withFile{store,   s.messages, s.fileDialogs, s.systemColors,
                           s.sound, s.memory,   s.screenPicker};
    services.fileDialogs.answers = {QString("/c")};
    TOpsForm dialog(withFile);
    ListBox(dialog)->setCurrentRow(0);
    QTest::mouseClick(Button(dialog, "RemoveBtn"), Qt::LeftButton);
    QTest::mouseClick(Button(dialog, "AddBtn"), Qt::LeftButton);
    services.sound.played.clear();
    const int result = ShowModal(dialog, [&] {
        QTest::mouseClick(dialog.findChild<QPushButton*>(GetParam()), Qt::LeftButton);
    });
    EXPECT_EQ(result, ccp::TBorderlessForm::mrCancel);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(services.sound.played, std::vector<std::size_t>{RecordingSound::Click});
    EXPECT_EQ(ccp::test::ReadAll(dir / "registry.reg"), original);
    EXPECT_TRUE(services.messages.boxes.isEmpty());
    TOpsForm again(withFile);
    EXPECT_EQ(again.Entries(), (Paths{"/a", "/b"}));
}

INSTANTIATE_TEST_SUITE_P(Buttons, OptionsDiscard, testing::Values("CancelBtn", "SysCloseBtn"));

TEST_F(OptionsTest, AFailedSaveKeepsTheOldListAndTheDialogsEdits) {
    TempDir dir;
    ccp::HiveFileStore store(dir / "registry.reg");
    std::string original =
        "REGEDIT4\r\n\r\n[" + ColorTablesKey + "]\r\n\"Count\"=dword:00000001\r\n";
    // A path of 300 letters makes any save of this list longer than the 64 bytes allowed below, so
    // the write is bound to fail.
    original += "\"Table0\"=\"" + std::string(300, 'a') + "\"\r\n";
    dir.Write("registry.reg", original);
    ccp::Services s = services.Get();
    ccp::Services withFile{store,   s.messages, s.fileDialogs, s.systemColors,
                           s.sound, s.memory,   s.screenPicker};
    services.fileDialogs.answers = {QString("/b")};
    TOpsForm dialog(withFile);
    QTest::mouseClick(Button(dialog, "AddBtn"), Qt::LeftButton);
    bool stillOpen = false;
    ShowModal(dialog, [&] {
        {
            // The limit holds in this inner block alone, so the save at the end of the test can
            // succeed.
            ccp::test::FileSizeLimit full(64); // the disk fills up
            QTest::mouseClick(Button(dialog, "OKBtn"), Qt::LeftButton);
        }
        stillOpen = dialog.isVisible();
        // The failed save leaves the dialog open, so the test has to end the modal display itself.
        dialog.CloseModal();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(ccp::test::ReadAll(dir / "registry.reg"), original);
    // No half-written file may stay behind: the directory holds the settings file and its lock,
    // nothing else.
    EXPECT_EQ(ccp::test::FilesIn(dir.Path()),
              (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
    EXPECT_EQ(services.messages.Texts(), QStringList{"Failed to set data for 'Count'"});
    EXPECT_EQ(dialog.Entries(), (Paths{std::string(300, 'a'), "/b"}));

    // The same dialog saves once the disk has room again.
    QTest::mouseClick(Button(dialog, "OKBtn"), Qt::LeftButton);
    EXPECT_NE(ccp::test::ReadAll(dir / "registry.reg").find("\"Table1\"=\"/b\""),
              std::string::npos);
}

// `ccs-tool register` run while the dialog is open: OK keeps its script, and
// with nothing registered meanwhile the settings file is what a save of the
// dialog's list writes, byte for byte.
TEST_F(OptionsTest, OkKeepsAScriptRegisteredWhileTheDialogWasOpen) {
    TempDir dir;
    const std::string file = dir / "registry.reg";
    // Two stores on one file: `store` serves the dialog and `shell` plays the other program, so a
    // change made through `shell` reaches the dialog's side through the file.
    ccp::HiveFileStore store(file), shell(file);
    {
        ccp::TRegistry reg(store);
        ccp::WriteInstalledScripts(reg, {"/a.ccs", "/gone.ccs"});
    }
    ccp::Services s = services.Get();
    ccp::Services withFile{store,   s.messages, s.fileDialogs, s.systemColors,
                           s.sound, s.memory,   s.screenPicker};
    // With a registration the file holds /a.ccs, /gone.ccs, /b.ccs when OK is clicked. The save
    // applies the dialog's changes to that list, dropping /gone.ccs and appending /added.ccs,
    // which gives /a.ccs, /b.ccs, /added.ccs.
    for (bool meanwhile : {true, false}) {
        SCOPED_TRACE(meanwhile ? "registered meanwhile" : "nothing meanwhile");
        services.fileDialogs.answers = {QString("/added.ccs")};
        TOpsForm dialog(withFile);
        ListBox(dialog)->setCurrentRow(1);
        QTest::mouseClick(Button(dialog, "RemoveBtn"), Qt::LeftButton);
        QTest::mouseClick(Button(dialog, "AddBtn"), Qt::LeftButton);
        const std::string before = ccp::test::ReadAll(file);
        if (meanwhile) {
            ccp::TRegistry reg(shell);
            ccp::UpdateInstalledScripts(reg, [](Paths& l) { l.push_back("/b.ccs"); });
        }
        QTest::mouseClick(Button(dialog, "OKBtn"), Qt::LeftButton);
        ccp::TRegistry reg(store);
        ccp::StringList stored;
        ccp::ReadInstalledScripts(reg, stored);
        if (meanwhile) {
            EXPECT_EQ(stored.Items(), (Paths{"/a.ccs", "/b.ccs", "/added.ccs"}));
            ccp::WriteInstalledScripts(reg, {"/a.ccs", "/gone.ccs"});
            continue;
        }
        EXPECT_EQ(stored.Items(), (Paths{"/a.ccs", "/added.ccs"}));
        const std::string saved = ccp::test::ReadAll(file);
        // Goes back to the file as it was before OK and writes the same list directly; equal bytes
        // show that OK left nothing extra behind.
        dir.Write("registry.reg", before);
        ccp::WriteInstalledScripts(reg, {"/a.ccs", "/added.ccs"});
        EXPECT_EQ(saved, ccp::test::ReadAll(file));
    }
}

TEST_F(OptionsTest, PathsThatAreNotValidInTheLocaleAreSavedUnchanged) {
    // The bytes E9 and E8 stand alone here and are not valid UTF-8. A path turned into a QString
    // and back as UTF-8 would lose them, so the dialog has to keep the stored bytes.
    const std::string latin1 = "/home/caf\xE9/cr\xE8me.ccs";
    ccp::test::SetInstalledScripts(hive, {latin1, "/b"});
    auto dialog = Open();
    QTest::mouseClick(Button(*dialog, "OKBtn"), Qt::LeftButton);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Count=2", "Table0=" + latin1, "Table1=/b"}));
}

} // namespace
