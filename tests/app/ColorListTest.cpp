#include "app/ColorListView.h"
#include "app/Main.h"
#include "components/StyledButton.h"
#include "components/StyledComboBox.h"

#include "base/TextFile.h"
#include "chrome/QtText.h"
#include "scripts/PascalUnit.h"

#include "platform/posix/HiveFileStore.h"
#include "scripts/InstalledScripts.h"
#include "tests/support/Child.h"
#include "tests/support/FakeServices.h"
#include "tests/support/NumberedSection.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Run.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

using ccp::test::Child;

using ccp::test::TempDir;

class ColorListTest : public testing::Test {
  protected:
    TempDir dir;
    ccp::test::FakeServices services;
    std::string script = dir.Write("s.ccs", "BEGIN_SECTION \"S\"\r\n"
                                            "COLOR \"Red\" \"255\"\r\n"
                                            "COLOR \"Minus\" \"-1\"\r\n"
                                            "COLOR \"Face\" \"$8000000F\"\r\n"
                                            "x \"Hidden\" COLOR \"Other\" \"1\"\r\n"
                                            "COLOR \"Broken\" \"12 \"\r\n"
                                            "END_SECTION\r\n");
    std::unique_ptr<ccp::TChromaForm> form;

    void SetUp() override {
        ccp::test::SetInstalledScripts(services.registry.hive, {script});
        form = std::make_unique<ccp::TChromaForm>(services.Get());
    }

    // Draws item `index` alone into a 351 x 20 image.
    QImage Draw(int index, bool selected) {
        QImage image(351, 20, QImage::Format_RGB32);
        image.fill(Qt::green);
        QPainter p(&image);
        p.setFont(Child<ccp::TColorListView>(*form, "ListBox")->font());
        form->ListBoxDrawItem(p, index, QRect(0, 0, 351, 20), selected);
        return image;
    }

    void Select(int row) {
        Child<ccp::TColorListView>(*form, "ListBox")->setCurrentIndex(form->ListItems().index(row));
    }

    QString Clipboard() { return QGuiApplication::clipboard()->text(); }
};

QColor At(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

TEST_F(ColorListTest, ListsTheSectionsNames) {
    ASSERT_EQ(form->ListItems().Count(), 5);
    EXPECT_EQ(form->ListItems().index(3).data().toString(), "Hidden");
    EXPECT_EQ(Child<ccp::TColorListView>(*form, "ListBox")->sizeHintForRow(0), 20);
}

TEST_F(ColorListTest, DrawsFillNameAndSwatch) {
    const QImage plain = Draw(0, false);
    EXPECT_EQ(At(plain, 200, 1), QColor(Qt::white));
    EXPECT_EQ(At(plain, 2, 2), QColor(Qt::black));   // outline, top left
    EXPECT_EQ(At(plain, 17, 17), QColor(Qt::black)); // outline, bottom right
    EXPECT_EQ(At(plain, 10, 10), QColor(255, 0, 0)); // $000000FF is red
    EXPECT_EQ(At(plain, 18, 10), QColor(Qt::white)); // nothing beyond the swatch
    EXPECT_EQ(At(plain, 1, 1), QColor(Qt::white));
    // the name starts at x = 24 and is drawn in the text colour
    bool ink = false;
    for (int x = 24; x < 60; ++x)
        for (int y = 2; y < 18; ++y)
            ink = ink || qGray(plain.pixel(x, y)) < 128; // text is anti-aliased
    EXPECT_TRUE(ink);

    const QImage selected = Draw(0, true);
    EXPECT_EQ(At(selected, 200, 1), QColor(0, 0, 128));
    EXPECT_EQ(At(selected, 10, 10), QColor(255, 0, 0)); // the swatch keeps its colour

    EXPECT_EQ(At(Draw(1, false), 10, 10), QColor(255, 255, 255)); // -1: all bits set
    EXPECT_EQ(At(Draw(2, false), 10, 10), QColor(15, 15, 15));    // system colour 15
}

TEST_F(ColorListTest, NotFoundAndUnreadableHaveTheirOwnLooks) {
    const QImage missing = Draw(3, false);
    EXPECT_EQ(At(missing, 5, 5), QColor(Qt::white));
    EXPECT_EQ(At(missing, 3, 16), QColor(Qt::red)); // struck through
    EXPECT_EQ(At(missing, 16, 3), QColor(Qt::red));

    const QImage broken = Draw(4, false);
    EXPECT_EQ(At(broken, 4, 4), QColor(192, 192, 192));
    Draw(4, false); // repainting does not report again
    QCoreApplication::processEvents();
    EXPECT_EQ(services.messages.Texts(), QStringList{"'12 ' is not a valid integer value."});
    Draw(4, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(services.messages.boxes.size(), 1);
}

TEST_F(ColorListTest, CopyPutsTheLiteralOnTheClipboard) {
    const std::pair<int, QString> cases[] = {
        {0, "$000000FF"}, {1, "$FFFFFFFF"}, {2, "$8000000F"}, {3, "$1FFFFFFF"}};
    for (const auto& [row, literal] : cases) {
        Select(row);
        form->CopyBtnClick();
        EXPECT_EQ(Clipboard(), literal);
        EXPECT_EQ(Child<QLineEdit>(*form, "CopyBuffer")->text(), ""); // cut, not copied
    }
    Select(4);
    QGuiApplication::clipboard()->setText("before");
    Child<ccp::TStyledButton>(*form, "CopyBtn")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Clipboard(), "before");
    EXPECT_EQ(services.messages.Texts(), QStringList{"'12 ' is not a valid integer value."});
}

TEST_F(ColorListTest, ChoosingTheShownSectionAgainKeepsTheSelectedColour) {
    Select(2);
    emit Child<ccp::TStyledComboBox>(*form, "ColorType")
        ->activated(Child<ccp::TStyledComboBox>(*form, "ColorType")->currentIndex());
    EXPECT_EQ(Child<ccp::TColorListView>(*form, "ListBox")->currentIndex().row(), 2);
    EXPECT_TRUE(Child<ccp::TColorListView>(*form, "ListBox")->selectionModel()->isRowSelected(2));
}

TEST_F(ColorListTest, CopyWithoutSelectionChangesNothing) {
    QGuiApplication::clipboard()->setText("before");
    form->CopyBtnClick();
    EXPECT_EQ(Clipboard(), "before");
}

TEST_F(ColorListTest, AltPCopies) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Select(0);
    QGuiApplication::clipboard()->setText("before");
    QSignalSpy clicked(Child<ccp::TStyledButton>(*form, "CopyBtn"), &QPushButton::clicked);
    QTest::keyClick(form.get(), Qt::Key_P, Qt::AltModifier);
    ASSERT_TRUE(clicked.count() > 0 || clicked.wait(1000));
    EXPECT_EQ(Clipboard(), "$000000FF");
}

class ExportTest : public ColorListTest {
  protected:
    std::string Export(const std::string& typed) {
        services.fileDialogs.answers.push_back(QString::fromStdString(typed));
        form->ExportBtnClick();
        return form->SaveDlg.FileName.toStdString();
    }
};

TEST_F(ExportTest, AskWithTheDialogsSettingsAndRememberTheName) {
    // Remove the broken entry so that the section exports.
    dir.Write("s.ccs", "BEGIN_SECTION \"S\"\r\nCOLOR \"Red\" \"255\"\r\nEND_SECTION\r\n");
    EXPECT_EQ(Export(dir / "my.colors.pas"), dir / "my.colors.pas");
    ASSERT_EQ(services.fileDialogs.asked.size(), 1);
    EXPECT_EQ(services.fileDialogs.asked[0].title, "Export Colors To...");
    EXPECT_EQ(services.fileDialogs.asked[0].filter, "Delphi Unit (*.pas)|*.pas");
    EXPECT_TRUE(services.fileDialogs.asked[0].save);
    EXPECT_EQ(services.fileDialogs.asked[0].fileName, "");
    const std::string unit = ccp::test::ReadAll(dir / "my.colors.pas");
    EXPECT_EQ(unit.substr(0, 10), "unit my;\r\n");

    // Typed without an extension: ".pas" is added and names the unit.
    EXPECT_EQ(Export(dir / "Palette"), dir / "Palette.pas");
    EXPECT_EQ(services.fileDialogs.asked[1].fileName,
              QString::fromStdString(dir / "my.colors.pas"));
    EXPECT_EQ(ccp::test::ReadAll(dir / "Palette.pas").substr(0, 15), "unit Palette;\r\n");

    // Cancelled: nothing is written and the name is kept.
    form->ExportBtnClick();
    EXPECT_EQ(form->SaveDlg.FileName.toStdString(), dir / "Palette.pas");
    EXPECT_TRUE(services.messages.boxes.isEmpty());
}

TEST_F(ExportTest, ErrorsReachTheReportAndLeaveTheTargetAlone) {
    dir.Write("old.pas", "old");
    services.fileDialogs.answers.push_back(QString::fromStdString(dir / "old.pas"));
    Child<ccp::TStyledButton>(*form, "ExportBtn")->click(); // "Broken" fails the lookup
    EXPECT_EQ(ccp::test::ReadAll(dir / "old.pas"), "old");

    dir.Write("s.ccs", "BEGIN_SECTION \"S\"\r\nCOLOR \"Red\" \"255\"\r\nEND_SECTION\r\n");
    services.fileDialogs.answers.push_back(QString::fromStdString(dir / "none/x.pas"));
    Child<ccp::TStyledButton>(*form, "ExportBtn")->click();
    EXPECT_EQ(services.messages.Texts(),
              (QStringList{"'12 ' is not a valid integer value.",
                           QString::fromStdString("Cannot create file " + dir / "none/x.pas.")}));
}

// The picker's export and ccs-tool's are the same bytes, also for names that
// are not UTF-8 (a script saved on Windows), which show decoded as
// Windows-1252 and are looked up, copied and exported as the bytes they are.
TEST_F(ExportTest, ByteIdenticalToCcsTool) {
    dir.Write("s.ccs", "BEGIN_SECTION \"Caf\xE9\"\r\nCOLOR \"Red\" \"255\"\r\n"
                       "COLOR \"Sys\" \"$80000005\"\r\nCOLOR \"Neg\" \"-2147483648\"\r\n"
                       "COLOR \"cr\xE8me\" \"$00D0E0F0\"\r\nCOLOR \"gr\xC3\xBCn\" \"$00008000\"\r\n"
                       "END_SECTION\r\n");
    ccp::HiveFileStore userStore(ccp::HiveFileStore::DefaultPath());
    {
        ccp::TRegistry reg(userStore);
        ASSERT_TRUE(reg.OpenKey("Software\\Corvantis\\Color Picker\\2.0\\Color Tables", true));
        reg.WriteInteger("Count", 1);
        reg.WriteString("Table0", script);
    }
    ccp::Services s = services.Get();
    ccp::TChromaForm picker(
        {userStore, s.messages, s.fileDialogs, s.systemColors, s.sound, s.memory, s.screenPicker});
    EXPECT_EQ(Child<ccp::TStyledComboBox>(picker, "ColorType")->currentText(),
              QString::fromUtf8("Caf\u00e9"));
    ASSERT_EQ(picker.ListItems().Count(), 5);
    EXPECT_EQ(picker.ListItems().index(3).data().toString(), QString::fromUtf8("cr\u00e8me"));
    EXPECT_EQ(picker.ListItems().index(4).data().toString(), QString::fromUtf8("gr\u00fcn"));
    Child<ccp::TColorListView>(picker, "ListBox")->setCurrentIndex(picker.ListItems().index(3));
    picker.CopyBtnClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "$00D0E0F0");
    services.fileDialogs.answers.push_back(QString::fromStdString(dir / "gui.pas"));
    picker.ExportBtnClick();
    std::filesystem::create_directories(dir / "cli");
    // Names such as "cr\xE8me" would not compile, which ccs-tool refuses
    // unless --force; the picker writes what it is asked to.
    auto r =
        ccp::test::RunProgram(CCS_TOOL_PATH, {"export", "--force", "Caf\xE9", dir / "cli/gui.pas"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ccp::test::ReadAll(dir / "cli/gui.pas"), ccp::test::ReadAll(dir / "gui.pas"));
    EXPECT_NE(ccp::test::ReadAll(dir / "gui.pas").find(" Neg = $80000000;\r\n"), std::string::npos);
}

// An editor saving the script in place while the picker exports it: the unit
// holds the saved file's values, every one, or the export fails with the old
// unit left alone.
TEST_F(ExportTest, AScriptSavedDuringTheExportIsExportedWholeOrNotAtAll) {
    const auto palette = [](int shift) { return ccp::test::NumberedSection("S", 100000, shift); };
    const auto saveInPlace = [&](int shift) {
        std::fstream(script, std::ios::in | std::ios::out | std::ios::binary) << palette(shift);
        std::filesystem::last_write_time(script, std::filesystem::file_time_type::clock::now() -
                                                     std::chrono::minutes(60 - shift));
    };
    dir.Write("s.ccs", palette(0));
    saveInPlace(0);
    ccp::TChromaForm picker(services.Get());
    ASSERT_EQ(picker.ListItems().Count(), 100000);

    // Saved once before the export, so that it reads the file again, and
    // once more while it does.
    saveInPlace(2);
    int reads = 0;
    ccp::SetInputReadHook([&](const std::string& path) {
        if (path == script && ++reads == 2)
            saveInPlace(1);
    });
    services.fileDialogs.answers.push_back(QString::fromStdString(dir / "u.pas"));
    picker.ExportBtnClick();
    ccp::SetInputReadHook({});
    ASSERT_GE(reads, 2);
    std::filesystem::create_directories(dir / "saved");
    ccp::ExportSection(dir / "saved/u.pas", script, "S");
    EXPECT_TRUE(ccp::test::ReadAll(dir / "u.pas") == ccp::test::ReadAll(dir / "saved/u.pas"));
    EXPECT_NE(ccp::test::ReadAll(dir / "u.pas").find(" c099999 = $000186A0;"), std::string::npos);

    // Saved again at every read: nothing to export from.
    ccp::SetInputReadHook([&](const std::string& path) {
        if (path == script)
            saveInPlace(++reads % 50);
    });
    services.fileDialogs.answers.push_back(QString::fromStdString(dir / "u.pas"));
    Child<ccp::TStyledButton>(picker, "ExportBtn")->click();
    ccp::SetInputReadHook({});
    EXPECT_EQ(services.messages.Texts(), QStringList{"I/O error 32."});
    EXPECT_TRUE(ccp::test::ReadAll(dir / "u.pas") == ccp::test::ReadAll(dir / "saved/u.pas"));
}

} // namespace

namespace {

struct ShownCase {
    const char* bytes;
    const char16_t* shown;
};

class ShownNames : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownNames, Utf8AsUtf8AndAnythingElseAsWindows1252) {
    EXPECT_EQ(ccp::ToQt(GetParam().bytes), QString::fromUtf16(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ShownNames,
    testing::Values(ShownCase{"plain", u"plain"}, ShownCase{"gr\xC3\xBCn", u"gr\u00fcn"},
                    ShownCase{"cr\xE8me", u"cr\u00e8me"},
                    ShownCase{"\x80 \x9F \x81", u"\u20ac \u0178 \u0081"},
                    ShownCase{"\xC0\xAF", u"\u00c0\u00af"}, // an overlong "/" is no UTF-8
                    ShownCase{"\xED\xA0\x80", u"\u00ed\u00a0\u20ac"})); // nor is a surrogate

// The keys move through the list as a list box's do, a page being the rows in
// view but one; the list scrolls a whole row at a time to keep the current
// row in sight, and a click takes the row under the pointer.
TEST(ColorListKeysTest, MoveThroughTheListAndKeepTheRowInSight) {
    TempDir dir;
    ccp::test::FakeServices services;
    std::string text = "BEGIN_SECTION \"S\"\r\n";
    for (int i = 0; i < 30; ++i)
        text += "COLOR \"c" + std::to_string(i) + "\" \"" + std::to_string(i) + "\"\r\n";
    ccp::test::SetInstalledScripts(services.registry.hive, {dir.Write("s.ccs", text)});
    ccp::TChromaForm form(services.Get());
    form.show();
    auto* list = Child<ccp::TColorListView>(form, "ListBox");
    list->setFocus();
    struct Step {
        Qt::Key key;
        int row, top;
    };
    // 189 pixels show 9 rows of 20 whole, so a page is 8 rows.
    for (const Step step : {Step{Qt::Key_Home, 0, 0},
                            {Qt::Key_Down, 1, 0},
                            {Qt::Key_PageDown, 9, 1},
                            {Qt::Key_PageDown, 17, 9},
                            {Qt::Key_PageUp, 9, 9},
                            {Qt::Key_End, 29, 21},
                            {Qt::Key_PageDown, 29, 21},
                            {Qt::Key_Up, 28, 21},
                            {Qt::Key_Home, 0, 0}}) {
        QTest::keyClick(list, step.key);
        EXPECT_EQ(list->currentIndex().row(), step.row) << step.key;
        EXPECT_TRUE(list->selectionModel()->isRowSelected(step.row)) << step.key;
        EXPECT_EQ(list->indexAt(QPoint(5, 5)).row(), step.top) << step.key;
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(50, 3 * 20 + 5));
    EXPECT_EQ(list->currentIndex().row(), 3);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(3));
}

// Over a hundred million rows: where a row stands in pixels passes what
// an int holds, and the view must still place, scroll and select.
TEST(ColorListKeysTest, AListOfOverAHundredMillionRowsScrollsAndSelects) {
    class Huge : public QAbstractListModel {
      public:
        int rows = 1;
        int rowCount(const QModelIndex& parent) const override {
            return parent.isValid() ? 0 : rows;
        }
        QVariant data(const QModelIndex& index, int role) const override {
            return role == Qt::DisplayRole ? QVariant(index.row()) : QVariant();
        }
        void Resize(int count) {
            beginResetModel();
            rows = count;
            endResetModel();
        }
    } model;
    ccp::TColorListView list;
    list.setModel(&model);
    list.resize(351, 189);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // As many rows as take three quarters of what 32 bits count in pixels.
    const int rowHeight = list.visualRect(model.index(0, 0)).height();
    ASSERT_GT(rowHeight, 1);
    model.Resize(static_cast<int>(0xC0000000u / static_cast<unsigned>(rowHeight)));
    const int lastRow = model.rows - 1;
    list.setFocus();
    list.doItemsLayout(); // as the event loop does before the user's next key
    list.setCurrentIndex(model.index(0, 0));
    QTest::keyClick(&list, Qt::Key_End);
    const QModelIndex last = model.index(lastRow, 0);
    EXPECT_EQ(list.currentIndex(), last);
    EXPECT_TRUE(list.viewport()->rect().intersects(list.visualRect(last)));
    EXPECT_LT(list.visualRect(model.index(0, 0)).bottom(), 0) << "the first row is far above";
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      QPoint(50, list.visualRect(last).top() - rowHeight / 2));
    EXPECT_EQ(list.currentIndex().row(), lastRow - 1);
    EXPECT_TRUE(list.selectionModel()->isRowSelected(lastRow - 1));
    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_EQ(list.visualRect(model.index(0, 0)).top(), 0);
    EXPECT_GT(list.visualRect(last).top(), list.viewport()->height());
}

} // namespace
