#include "components/StyledComboBox.h"

#include "tests/support/QtPrinters.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using ccp::TStyledComboBox;

// The main window's selector: 353 x 21, eight sections, in a window placed
// where the test says.
class StyledComboBoxField : public testing::Test {
  protected:
    QWidget window;
    TStyledComboBox* box = new TStyledComboBox(&window);

    void Show(QPoint at) {
        window.resize(400, 100);
        box->setGeometry(8, 48, 353, 21);
        for (int i = 0; i < 8; ++i)
            box->addItem(QString("Section %1").arg(i));
        box->setCurrentIndex(5);
        window.move(at);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QWidget* List() const { return box->view()->window(); }
};

// The arrow area is the field's height less 4 square, 1 pixel in from the
// right border; the text area ends 4 pixels before it.
TEST_F(StyledComboBoxField, DrawsAWhiteFieldTheArrowAreaAndTheBorderInTheirColours) {
    Show({100, 100});
    box->clearFocus();
    const QColor arrowArea{239, 233, 224}, border{162, 154, 130};
    auto at = [&](int x, int y) { return box->grab().toImage().pixelColor(x, y); };
    EXPECT_EQ(at(0, 0), border);
    EXPECT_EQ(at(352, 20), border);
    EXPECT_EQ(at(0, 20), border);
    EXPECT_EQ(at(2, 4), QColor(Qt::white)) << "the text area, unfocused";
    EXPECT_EQ(at(333, 10), QColor(Qt::white));
    EXPECT_EQ(at(334, 2), arrowArea);
    EXPECT_EQ(at(350, 18), arrowArea);
    EXPECT_EQ(at(351, 10), QColor(Qt::white)) << "one pixel between the arrow area and the border";
    EXPECT_EQ(at(342, 10), QColor(Qt::black)) << "the arrow";
    box->setEnabled(false);
    EXPECT_EQ(at(342, 10), QColor(Qt::gray)) << "a disabled arrow";

    // The colours are the component's properties, as a window description sets them.
    box->setProperty("ColorArrowBackground", QColor(Qt::green));
    box->setProperty("ColorBorder", QColor(Qt::red));
    EXPECT_EQ(at(0, 0), QColor(Qt::red));
    EXPECT_EQ(at(340, 4), QColor(Qt::green));
}

TEST_F(StyledComboBoxField, TheFocusHighlightsTheTextArea) {
    Show({100, 100});
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(box->hasFocus());
    const QImage image = box->grab().toImage();
    const QColor highlight = box->palette().color(QPalette::Highlight);
    EXPECT_EQ(image.pixelColor(2, 3), highlight);
    EXPECT_EQ(image.pixelColor(331, 17), highlight);
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(332, 10), QColor(Qt::white));
}

// The program plays its drop-down sound on this event; the sound must come
// before the list shows, however the list is opened.
TEST_F(StyledComboBoxField, TellsOfTheDropDownBeforeTheListShows) {
    Show({100, 100});
    QList<bool> listShownAtEvent;
    QObject::connect(box, &TStyledComboBox::DropDown,
                     [&] { listShownAtEvent << List()->isVisible(); });
    QTest::mouseClick(box, Qt::LeftButton, {}, {20, 10});
    EXPECT_EQ(listShownAtEvent, QList<bool>{false});
    EXPECT_TRUE(List()->isVisible());
    box->hidePopup();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(listShownAtEvent, (QList<bool>{false, false}));
    EXPECT_TRUE(List()->isVisible());
    box->hidePopup();
}

TEST(StyledComboBoxTest, TheListDropsDownBelowTheField) {
    QWidget window;
    window.resize(400, 300);
    auto* box = new ccp::TStyledComboBox(&window);
    box->setGeometry(8, 48, 353, 21);
    for (int i = 0; i < 8; ++i)
        box->addItem(QString("Section %1").arg(i));
    box->setCurrentIndex(5);
    window.move(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    box->showPopup();
    QWidget* popup = box->view()->window();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->geometry().topLeft(), box->mapToGlobal(QPoint(0, box->height())));
    EXPECT_EQ(popup->width(), box->width());
    box->hidePopup();
}

// Where the screen has no room below, the list opens above the field, its
// bottom edge on the row just above it. Items are the component's item height.
TEST_F(StyledComboBoxField, WithoutRoomBelowTheListOpensAboveTheField) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Show({100, screen.bottom() + 1 - 100});
    box->SetItemHeight(17);
    box->showPopup();
    ASSERT_TRUE(List()->isVisible());
    const QRect list = List()->geometry();
    EXPECT_EQ(list.bottomLeft(), box->mapToGlobal(QPoint(0, -1)));
    EXPECT_EQ(list.width(), box->width());
    EXPECT_EQ(box->view()->visualRect(box->model()->index(0, 0)).height(), 17);
    box->hidePopup();
}

} // namespace
