/*
 * Checks what the About dialog shows and how it closes, against fake services, and checks the
 * panel's bevel painting on its own. The tests set the fake memory figures before calling Open(),
 * since a dialog keeps the figure it was built with. They then look the child widgets up by object
 * name and compare text, geometry or grabbed pixels with the designed values. The closing test
 * runs the real modal loop and drives it from a timer.
 */
#include "dialogs/About.h"

#include "dialogs/CCPanel.h"
#include "tests/support/Child.h"
#include "tests/support/FakeServices.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using ccp::TAboutForm;
using ccp::test::Child;
using ccp::test::RecordingSound;

class AboutTest : public testing::Test {
  protected:
    ccp::test::FakeServices services;
    std::unique_ptr<TAboutForm> Open() { return std::make_unique<TAboutForm>(services.Get()); }
    static QLabel* Label(TAboutForm& dialog, const char* name) {
        return Child<QLabel>(dialog, name);
    }
};

struct MemoryCase {
    std::uint64_t total;
    const char* shown;
};

// Mixes in WithParamInterface because AboutTest already derives from testing::Test; TestWithParam
// would add a second Test base.
class AboutMemory : public AboutTest, public testing::WithParamInterface<MemoryCase> {};

TEST_P(AboutMemory, ShowsTheTotalInWholeKilobytesAgainstTheRightEdge) {
    services.memory.total = GetParam().total;
    auto dialog = Open();
    const QLabel* mem = Label(*dialog, "lMem");
    EXPECT_EQ(mem->text(), GetParam().shown);
    // The right edge stays at 343 whatever the number of digits, so a longer figure has to move
    // the label's left edge further left.
    EXPECT_EQ(mem->x() + mem->width(), 343);
    EXPECT_EQ(mem->y(), 200);
    EXPECT_EQ(mem->width(), mem->sizeHint().width());
}

// Totals are in bytes and are divided by 1024: 134217727 is one byte short of 131072 KB and so
// shows 131071.
INSTANTIATE_TEST_SUITE_P(
    Totals, AboutMemory,
    testing::Values(MemoryCase{134217727, "131071 KB"},     // the remainder is dropped
                    MemoryCase{3221225472, "3145728 KB"},   // 3 GiB
                    MemoryCase{25769803776, "25165824 KB"}, // 24 GiB: past any 32-bit count
                    MemoryCase{0, "0 KB"}));

// Both dialogs are alive when the labels are read, so the first must keep 1024 KB although the
// service has since changed to 2048 KB.
TEST_F(AboutTest, EachDialogComputesTheFigureAtItsCreation) {
    services.memory.total = 1024 * 1024;
    auto first = Open();
    services.memory.total = 2048 * 1024;
    auto second = Open();
    EXPECT_EQ(Label(*first, "lMem")->text(), "1024 KB");
    EXPECT_EQ(Label(*second, "lMem")->text(), "2048 KB");
}

TEST_F(AboutTest, NamesTheRunningSystem) {
    services.memory.system = "Linux";
    // The dialog is a temporary that lives until the comparison is done, which is long enough for
    // its label to be read.
    EXPECT_EQ(Label(*Open(), "lNotice")->text(), "Memory available to Linux:");
}

TEST_F(AboutTest, LabelsSitWhereDesignedSizedToTheirText) {
    auto dialog = Open();
    EXPECT_EQ(dialog->size(), QSize(353, 266));
    EXPECT_EQ(dialog->windowTitle(), "About");
    QLabel* family = Label(*dialog, "lFamily");
    QLabel* product = Label(*dialog, "lProduct");
    struct {
        QLabel* label;
        QPoint at;
        const char* text;
    } labels[] = {
        {family, {64, 32}, "Corvantis"},
        {product, {64, 48}, "Color Picker"},
        {Label(*dialog, "lVer"), {64, 104}, "Version 2.1"},
        {Label(*dialog, "lCredit1"), {64, 120}, nullptr},
        {Label(*dialog, "lCredit2"), {64, 152}, nullptr},
        {Label(*dialog, "lNotice"), {64, 200}, nullptr},
    };
    for (const auto& l : labels) {
        const std::string name = l.label->objectName().toStdString();
        EXPECT_EQ(l.label->pos(), l.at) << name;
        EXPECT_EQ(l.label->size(), l.label->sizeHint()) << name;
        // A null text marks a label whose wording is not compared here; its place and size still
        // are.
        if (l.text) {
            EXPECT_EQ(l.label->text(), l.text) << name;
        }
        EXPECT_LE(l.label->geometry().right(), 352) << name << " stays inside the window";
        // The product label overlaps the family label, so it alone has no filled background; a
        // fill would cover the lower rows of the family name.
        EXPECT_EQ(l.label->autoFillBackground(), l.label != product) << name;
    }
    EXPECT_EQ(family->font().pixelSize(), 21);
    EXPECT_TRUE(family->font().bold());
    EXPECT_EQ(product->font().pixelSize(), 35);
    EXPECT_GT(family->geometry().bottom(), product->y())
        << "the product name lies over the family name's lower rows";
    const QLabel* icon = Label(*dialog, "imgIcon");
    EXPECT_EQ(icon->geometry(), QRect(16, 32, 32, 32));
    EXPECT_EQ(icon->pixmap().size(), QSize(32, 32));
    const QPushButton* close = Child<QPushButton>(*dialog, "CloseBtn");
    EXPECT_EQ(close->geometry(), QRect(280, 232, 65, 25));
    EXPECT_EQ(close->text(), "OK");
    EXPECT_EQ(close->toolTip(), "");
    EXPECT_EQ(Child<QPushButton>(*dialog, "SysCloseBtn")->toolTip(), "Close");
    EXPECT_EQ(Child<ccp::TCCPanel>(*dialog, "Divider")->geometry(), QRect(64, 192, 281, 2));
}

TEST_F(AboutTest, TheDividerIsAnEtchedLine) {
    auto dialog = Open();
    const QImage image = Child<ccp::TCCPanel>(*dialog, "Divider")->grab().toImage();
    ASSERT_EQ(image.size(), QSize(281, 2));
    for (int x = 0; x < 281; ++x) {
        // The last pixel of the top row, x 280, already belongs to the light right-hand edge; the
        // rest of the row is dark.
        EXPECT_EQ(image.pixelColor(x, 0), x < 280 ? QColor(Qt::black) : QColor(Qt::white))
            << "top row, x " << x;
        EXPECT_EQ(image.pixelColor(x, 1), QColor(Qt::white)) << "bottom row, x " << x;
    }
}

TEST(CCPanelTest, RaisedBevelsAndBorderRings) {
    ccp::TCCPanel panel;
    // At 6 by 5, one pixel of bevel and one of border on each side leave columns 2 and 3 of row 2
    // for the fill.
    panel.resize(6, 5);
    panel.Color = Qt::green;
    panel.SetHighLightColor(Qt::white);
    panel.SetShadowColor(Qt::black);
    panel.BorderWidth = 1;
    const QImage image = panel.grab().toImage();
    // Outer ring raised: light on the top and left, dark on the bottom and
    // right (the top-right and bottom-left corners go to the dark line).
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(4, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(5, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(0, 4), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(5, 4), QColor(Qt::black));
    // Then the border ring and the fill, both in the panel's colour.
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::green));
}

class AboutClose : public AboutTest, public testing::WithParamInterface<const char*> {};

TEST_P(AboutClose, ClicksThenClosesWithTheCancelResult) {
    auto dialog = Open();
    bool visibleAtSound = false;
    services.sound.onPlay = [&] { visibleAtSound = dialog->isVisible(); };
    bool keysIgnored = false;
    // Queued before ShowModal blocks, so it runs inside the modal loop. The keys come first: they
    // must neither close the dialog nor play a sound, and the mouse click then ends the loop.
    QTimer::singleShot(0, [&] {
        QTest::keyClick(dialog.get(), Qt::Key_Return);
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        keysIgnored = dialog->isVisible() && services.sound.played.empty();
        QTest::mouseClick(dialog->findChild<QPushButton*>(GetParam()), Qt::LeftButton);
    });
    EXPECT_EQ(dialog->ShowModal(), ccp::TBorderlessForm::mrCancel);
    EXPECT_TRUE(keysIgnored);
    EXPECT_TRUE(visibleAtSound);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(services.sound.played, std::vector<std::size_t>{RecordingSound::Click});
}

INSTANTIATE_TEST_SUITE_P(Buttons, AboutClose, testing::Values("CloseBtn", "SysCloseBtn"));

} // namespace
