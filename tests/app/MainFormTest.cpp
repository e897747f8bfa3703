/*
 * Runs the real main window on fake services and checks what a user would meet: layout, start-up,
 * dialogs, changes of section and error reports. The fixture writes two colour scripts into a
 * temporary folder; a test registers the ones it wants and only then creates the form, because the
 * form reads the list while it is being constructed. Message boxes are recorded instead of shown,
 * so their texts are compared afterwards. Two tests swap the in-memory registry for a store backed
 * by a file and run ccs-tool too, holding both programs to the same reading of the same settings.
 */
#include "app/ColorListView.h"
#include "app/Main.h"
#include "components/StyledButton.h"
#include "components/StyledComboBox.h"

#include "base/Errors.h"
#include "chrome/ErrorReport.h"
#include "dialogs/About.h"
#include "dialogs/Options.h"
#include "platform/posix/HiveFileStore.h"
#include "scripts/InstalledScripts.h"
#include "tests/support/Child.h"
#include "tests/support/FakeServices.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/Run.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using ccp::test::Child;

using ccp::test::MemoryRegistryStore;
using ccp::test::RecordingMessageBoxes;
using ccp::test::TempDir;

// Used where a test puts a raw value in the hive, to give the count or a table the wrong type.
const std::string& Key = ccp::test::ColorTablesKey;

// Members are built in order of declaration, so the folder exists before the scripts are written
// and the services before the two references into them. A form made in a test body is destroyed
// before the fixture, and so never outlives the services it uses.
class MainFormTest : public testing::Test {
  protected:
    TempDir dir;
    ccp::test::FakeServices services;
    MemoryRegistryStore& registry = services.registry;
    RecordingMessageBoxes& messages = services.messages;

    // Two sections in one file, so a change of section can be tested without a change of file.
    // Values are blue-green-red, in decimal or in hex after a $: 255 is pure red, $00A5FF has red
    // FF, green A5 and blue 00.
    std::string a = dir.Write("a.ccs", "BEGIN_SECTION \"Warm\"\r\nCOLOR \"Red\" \"255\"\r\n"
                                       "COLOR \"Orange\" \"$00A5FF\"\r\nEND_SECTION\r\n"
                                       "BEGIN_SECTION \"Cold\"\r\nCOLOR \"Blue\" \"$FF0000\"\r\n"
                                       "END_SECTION\r\n");
    // $C0C0C0 reads the same in either byte order, so the lookup of Silver does not depend on that
    // order.
    std::string b = dir.Write("b.ccs", "BEGIN_SECTION \"Grey\"\r\nCOLOR \"Silver\" \"$C0C0C0\"\r\n"
                                       "END_SECTION\r\n");

    // Has to come before Create; a form that already exists does not see the change.
    void Register(const std::vector<std::string>& paths) {
        ccp::test::SetInstalledScripts(registry.hive, paths);
    }

    // Errors at start-up are already in `messages` when this returns, so tests can check them
    // without running the event loop.
    std::unique_ptr<ccp::TChromaForm> Create() {
        return std::make_unique<ccp::TChromaForm>(services.Get());
    }

    // Copies the texts in display order, so one comparison covers their number, order and
    // spelling. An empty box gives an empty list.
    static QStringList Items(const QComboBox& box) {
        QStringList l;
        for (int i = 0; i < box.count(); ++i)
            l << box.itemText(i);
        return l;
    }
    // Goes through the model's display role, which is what a view shows for the row.
    static QStringList Items(const ccp::TColorListModel& list) {
        QStringList l;
        for (int i = 0; i < list.Count(); ++i)
            l << list.index(i).data().toString();
        return l;
    }
};

// One expected control. A null text leaves the text unchecked, while a null hint demands an empty
// tooltip; a width of 0 limits the geometry check to the position.
struct ControlCase {
    const char* name;
    QRect geometry;
    const char* text;
    const char* hint;
};

// Positions are relative to each control's parent, not to the window: ListBox at (1, 1), 351 by
// 189, leaves a border of one pixel on all sides of its 353 by 191 holder.
TEST_F(MainFormTest, ControlsStandWhereTheDesignPutsThem) {
    auto form = Create();
    EXPECT_EQ(form->size(), QSize(449, 297));
    EXPECT_EQ(form->windowTitle(), "Corvantis Color Picker");
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    const ControlCase controls[] = {
        {"Mover", {0, 0, 449, 17}, nullptr, nullptr},
        {"SysMinBtn", {415, 0, 17, 17}, "0", "Minimize"},
        {"SysCloseBtn", {432, 0, 17, 17}, "r", "Close"},
        {"CloseBtn", {376, 176, 65, 25}, "&Close", "Exit"},
        {"AboutBtn", {376, 144, 65, 25}, "&About", "About"},
        {"OptionsBtn", {376, 112, 65, 25}, "&Options", "Options"},
        {"ListBoxHolder", {8, 96, 353, 191}, nullptr, nullptr},
        {"ListBox", {1, 1, 351, 189}, nullptr, nullptr},
        {"ColorType", {8, 48, 353, 21}, nullptr, nullptr},
        {"CopyBtn", {376, 48, 65, 25}, "Co&py", "Copy selected color constant to Clipboard"},
        {"ExportBtn",
         {376, 80, 65, 25},
         "&Export",
         "Export the current section to an external file which can be used by Delphi"},
        {"CopyBuffer", {176, 72, 121, 21}, nullptr, nullptr},
        {"SectionLabel", {8, 32, 0, 0}, "Color Sections:", nullptr},
        {"ColorLabel", {8, 80, 0, 0}, "Available Colors:", nullptr},
    };
    for (const auto& c : controls) {
        auto* w = form->findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        if (c.geometry.width() > 0)
            EXPECT_EQ(w->geometry(), c.geometry) << c.name;
        else // labels size themselves to their text
            EXPECT_EQ(w->pos(), c.geometry.topLeft()) << c.name;
        if (c.text) {
            QString text = w->property("text").toString();
            EXPECT_EQ(text, c.text) << c.name;
        }
        EXPECT_EQ(w->toolTip(), c.hint ? c.hint : "") << c.name;
    }
    // The form has not been shown, so isVisible() would be false for any child and prove nothing;
    // isHidden() tells a control that was itself hidden.
    EXPECT_TRUE(Child<QLineEdit>(*form, "CopyBuffer")->isHidden());
    EXPECT_EQ(Child<ccp::TColorListView>(*form, "ListBox")->parentWidget(),
              Child<QWidget>(*form, "ListBoxHolder"));

    // Tab order, as designed.
    const QStringList order{"SysMinBtn", "SysCloseBtn", "CloseBtn", "AboutBtn",  "OptionsBtn",
                            "ListBox",   "ColorType",   "CopyBtn",  "ExportBtn", "CopyBuffer"};
    // The focus chain is a ring that may also pass through widgets not listed in `order`; those
    // are skipped, so only the relative order of the named controls counts.
    QStringList chain;
    QWidget* w = Child<ccp::TStyledButton>(*form, "SysMinBtn");
    // The walk starts on the widget that also ends it, so the condition has to be tested after the
    // first step.
    do {
        if (order.contains(w->objectName()))
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != Child<ccp::TStyledButton>(*form, "SysMinBtn"));
    EXPECT_EQ(chain, order);
}

// One button and the dialog it opens. The class name is spelled with its namespace because
// inherits() compares it with the name in the meta-object.
struct DialogCase {
    const char* button;
    const char* dialog; // its class
    QSize size;
};

class MainFormDialogs : public MainFormTest, public testing::WithParamInterface<DialogCase> {};

// What the window system is told: the size is fixed (so it floats the window
// and offers no resize), and the dialog is transient for the main window
// (one taskbar entry, the dialog above its owner); X11 carries the latter
// only for windows of the dialog kind.
TEST_P(MainFormDialogs, DeclaresFixedSizesAndATransientDialog) {
    const DialogCase& c = GetParam();
    auto form = Create();
    form->show();
    // windowHandle() has nothing to return until the native window exists, so the form is shown
    // before its limits are read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(form->windowHandle()->minimumSize(), QSize(449, 297));
    EXPECT_EQ(form->windowHandle()->maximumSize(), QSize(449, 297));

    // Filled in by the timer below while the dialog is open, and checked once the click has
    // returned.
    QWidget* dialog = nullptr;
    QWindow* transientParent = nullptr;
    QSize minimum, maximum;
    Qt::WindowType type = Qt::Widget;
    // Queued before the click, because the click does not return until the dialog closes: the
    // timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits(c.dialog))
                dialog = w;
        // Leaves `dialog` null, which the assertion after the click then reports.
        if (!dialog)
            return;
        type = dialog->windowType();
        transientParent = dialog->windowHandle()->transientParent();
        minimum = dialog->windowHandle()->minimumSize();
        maximum = dialog->windowHandle()->maximumSize();
        // Ends the modal loop so that the click can return. The cast relies on each class named in
        // the cases deriving from TBorderlessForm.
        static_cast<ccp::TBorderlessForm*>(dialog)->CloseModal();
    });
    form->findChild<QPushButton*>(c.button)->click();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(type, Qt::Dialog);
    EXPECT_EQ(transientParent, form->windowHandle());
    EXPECT_EQ(minimum, c.size);
    EXPECT_EQ(maximum, c.size);
}

// The button's name becomes the last part of the test's name, so it must be unique among the cases
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Windows, MainFormDialogs,
                         testing::Values(DialogCase{"OptionsBtn", "ccp::TOpsForm", {345, 209}},
                                         DialogCase{"AboutBtn", "ccp::TAboutForm", {353, 266}}),
                         [](const auto& p) { return std::string(p.param.button); });

// Nothing is registered here: a missing list counts as an empty one, not as an error. The last
// check shows that no wait cursor is left behind.
TEST_F(MainFormTest, FirstRunOpensEmptyWithoutAMessage) {
    auto form = Create();
    EXPECT_EQ(Child<ccp::TStyledComboBox>(*form, "ColorType")->count(), 0);
    EXPECT_EQ(Child<ccp::TStyledComboBox>(*form, "ColorType")->currentIndex(), -1);
    EXPECT_EQ(form->ListItems().Count(), 0);
    EXPECT_TRUE(messages.boxes.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Sections are listed in the order of the registered files and, within a file, in the order they
// are written.
TEST_F(MainFormTest, StartUpSelectsTheFirstSectionAndListsItsColours) {
    Register({a, b});
    auto form = Create();
    EXPECT_TRUE(messages.boxes.isEmpty());
    EXPECT_EQ(Items(*Child<ccp::TStyledComboBox>(*form, "ColorType")),
              (QStringList{"Warm", "Cold", "Grey"}));
    EXPECT_EQ(Child<ccp::TStyledComboBox>(*form, "ColorType")->currentIndex(), 0);
    EXPECT_EQ(Items(form->ListItems()), (QStringList{"Red", "Orange"}));
    EXPECT_EQ(ccp::ApplicationTitle(), "Corvantis Color Picker");

    // Choosing another section, as a user does with the keyboard.
    form->show();
    Child<ccp::TStyledComboBox>(*form, "ColorType")->setFocus();
    QTest::keyClick(Child<ccp::TStyledComboBox>(*form, "ColorType"), Qt::Key_Down);
    EXPECT_EQ(Child<ccp::TStyledComboBox>(*form, "ColorType")->currentText(), "Cold");
    EXPECT_EQ(Items(form->ListItems()), QStringList{"Blue"});
    // The second step crosses from the first file to the second, so the colours must now come from
    // b.ccs.
    QTest::keyClick(Child<ccp::TStyledComboBox>(*form, "ColorType"), Qt::Key_Down);
    EXPECT_EQ(Items(form->ListItems()), QStringList{"Silver"});
    // Asked for in lower case although the script says Grey and Silver: the lookup ignores case.
    EXPECT_EQ(form->LookupColor("grey", "silver"), 0xC0C0C0);
}

// A saved list takes effect at the next start; the running window keeps what
// it loaded.
TEST_F(MainFormTest, AnOptionsSaveLeavesTheSectionsAsLoaded) {
    Register({a});
    auto form = Create();
    // The path the fake file dialog hands back when the Add button asks for a file.
    services.fileDialogs.answers = {QString::fromStdString(b)};
    // Has to be queued before the click on Options, which blocks while the dialog is open. A
    // failed assertion in here leaves only the lambda, not the test.
    QTimer::singleShot(0, [] {
        auto* options = qobject_cast<ccp::TOpsForm*>(QApplication::activeModalWidget());
        ASSERT_NE(options, nullptr);
        QTest::mouseClick(options->findChild<QPushButton*>("AddBtn"), Qt::LeftButton);
        QTest::mouseClick(options->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<ccp::TStyledButton>(*form, "OptionsBtn"), Qt::LeftButton);
    EXPECT_EQ(messages.Texts(), QStringList{ccp::TOpsForm::RestartMessage});
    EXPECT_EQ(Items(*Child<ccp::TStyledComboBox>(*form, "ColorType")),
              (QStringList{"Warm", "Cold"}));
    // A second form on the same registry stands for the next start. It is a temporary, but Items
    // has copied the texts before it goes.
    EXPECT_EQ(Items(*Child<ccp::TStyledComboBox>(*Create(), "ColorType")),
              (QStringList{"Warm", "Cold", "Grey"}));
}

// A failing file in the middle: its error is reported, the sections read
// before it stay, nothing is selected, and the hourglass is gone.
TEST_F(MainFormTest, AnErrorDuringStartUpIsReportedAndTheWindowKeepsWhatLoaded) {
    // Grey never appears below although b.ccs is readable: loading stops at the file that fails
    // instead of skipping it.
    Register({a, dir / "missing.ccs", b});
    auto form = Create();
    // Fatal, because the lines after it index the first box.
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_EQ(messages.boxes[0].kind, "error");
    EXPECT_EQ(messages.boxes[0].caption, "Corvantis Color Picker");
    EXPECT_EQ(messages.boxes[0].text, "File not found.");
    EXPECT_EQ(Items(*Child<ccp::TStyledComboBox>(*form, "ColorType")),
              (QStringList{"Warm", "Cold"}));
    EXPECT_EQ(Child<ccp::TStyledComboBox>(*form, "ColorType")->currentIndex(), -1);
    EXPECT_EQ(form->ListItems().Count(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainFormTest, BadCountAndTableValuesReachTheReport) {
    registry.hive.SetValue(Key, "Count", ccp::REG_SZ, "2");
    // Created only for its message and destroyed at once.
    Create();
    // Puts a valid list back over the bad count. Tables are numbered from 0, so spoiling Table1
    // hits b.ccs and leaves the sections of a.ccs to load.
    Register({a, b});
    registry.hive.SetValue(Key, "Table1", ccp::REG_BINARY, "xx");
    auto form = Create();
    // The recorder is shared by both forms, so it holds one message from each, in order.
    EXPECT_EQ(messages.Texts(),
              (QStringList{"Invalid data type for 'Count'", "Invalid data type for 'Table1'"}));
    EXPECT_EQ(Items(*Child<ccp::TStyledComboBox>(*form, "ColorType")),
              (QStringList{"Warm", "Cold"}));
}

TEST_F(MainFormTest, SectionChangeErrorsEndOnlyThatAction) {
    std::string c = dir.Write("c.ccs", "BEGIN_SECTION \"Gone\"\r\nEND_SECTION\r\n");
    Register({a, c});
    auto form = Create();
    // The file was there at start-up, so its section is listed; choosing that section opens the
    // file again, and only then does the error arise.
    std::remove(c.c_str());
    form->show();
    Child<ccp::TStyledComboBox>(*form, "ColorType")->setFocus();
    // End jumps to the last entry, the section whose file is gone.
    QTest::keyClick(Child<ccp::TStyledComboBox>(*form, "ColorType"), Qt::Key_End);
    EXPECT_EQ(messages.Texts(), QStringList{"File not found."});
    EXPECT_TRUE(form->isVisible());
}

// Settings another user could have changed are refused at start, in the
// standard error report, and the window opens all the same; ccs-tool says
// the same.
TEST_F(MainFormTest, SettingsOthersMayWriteAreReportedAtStart) {
    // The folder ccs-tool will look in when XDG_CONFIG_HOME is set to cfg, as it is below.
    const std::string folder = dir / "cfg/corvantis-color-picker";
    std::filesystem::create_directories(folder);
    ccp::HiveFileStore store(folder + "/registry.reg");
    {
        // Written while the folder still has the permissions it was created with, so that a valid
        // list exists and an empty window can only come from the refusal.
        ccp::TRegistry reg(store);
        ccp::WriteInstalledScripts(reg, {a});
    }
    // Set explicitly, since the mode of a newly created folder depends on the umask.
    std::filesystem::permissions(folder, std::filesystem::perms(0777));
    ccp::Services s = services.Get();
    // Only the registry store is replaced; messages still go to the fixture's recorder.
    ccp::TChromaForm form(
        {store, s.messages, s.fileDialogs, s.systemColors, s.sound, s.memory, s.screenPicker});
    // Kept without its ending: the window adds a full stop, the tool its own name in front and a
    // newline.
    const std::string error =
        "Cannot use the settings folder " + folder + ": it is writable by others";
    EXPECT_EQ(messages.Texts(), QStringList{QString::fromStdString(error + ".")});
    EXPECT_EQ(Child<ccp::TStyledComboBox>(form, "ColorType")->count(), 0);
    form.show();
    EXPECT_TRUE(form.isVisible());
    const auto r =
        ccp::test::RunProgram(CCS_TOOL_PATH, {"installed"}, {"XDG_CONFIG_HOME=" + dir / "cfg"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "ccs-tool: " + error + "\n");
}

// The command-line tool and the picker read the same settings file the same way.
TEST_F(MainFormTest, AgreesWithCcsToolOnTheUsersSettingsFile) {
    // The tool is run without extra environment below, so both programs find the settings through
    // the default path.
    ccp::HiveFileStore userStore(ccp::HiveFileStore::DefaultPath());
    {
        ccp::TRegistry reg(userStore);
        ASSERT_TRUE(reg.OpenKey("Software\\Corvantis\\Color Picker\\2.0\\Color Tables", true));
        reg.WriteInteger("Count", 3);
        // b comes before a, so a result sorted by name would not match; the missing file is last,
        // so both good files load first.
        reg.WriteString("Table0", b);
        reg.WriteString("Table1", a);
        reg.WriteString("Table2", dir / "missing.ccs");
    }
    ccp::Services withUserStore = services.Get();
    ccp::TChromaForm form({userStore, withUserStore.messages, withUserStore.fileDialogs,
                           withUserStore.systemColors, withUserStore.sound, withUserStore.memory,
                           withUserStore.screenPicker});
    EXPECT_EQ(messages.Texts(), QStringList{"File not found."});

    auto catalogue = ccp::test::RunProgram(CCS_TOOL_PATH, {"catalogue"});
    std::string expected;
    // Built from the form's own catalogue instead of literals, since what is tested is that the
    // two agree.
    for (const auto& e : form.SectionCatalogue->Items())
        expected += e + "\n";
    EXPECT_EQ(catalogue.out, expected);
    // The same error, naming the file where there is no window to show it.
    EXPECT_EQ(catalogue.err, "ccs-tool: " + dir / "missing.ccs" + ": File not found\n");
    // The missing file is printed as well: this command lists the registered paths whether or not
    // they can be opened.
    EXPECT_EQ(ccp::test::RunProgram(CCS_TOOL_PATH, {"installed"}).out,
              b + "\n" + a + "\n" + dir / "missing.ccs" + "\n");
}

} // namespace
