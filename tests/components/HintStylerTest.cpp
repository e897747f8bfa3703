/*
 * Follows hints from the enter event to their end: the look and pauses a styler sets, the wait
 * before a hint, its hiding, the shorter wait while one shows, and its place on the screen. The
 * fixture sends enter and leave events straight to child widgets, and the tests then run the event
 * loop until the hint window changes. The manager is a single shared instance, so each fixture
 * makes a styler, which resets the pauses, and cancels the hint at the end. The placement rules
 * are also tested without windows, by calling HintPosition with plain values.
 */
#include "components/HintStyler.h"

#include "components/StyledButton.h"
#include "tests/support/FakeWindowSystem.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QEnterEvent>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using ccp::TStyledButton;

class HintTest : public testing::Test {
  protected:
    // Declared first because the widgets and the styler below need it as their parent; it deletes
    // them when the fixture goes.
    QWidget window;
    TStyledButton* copy = new TStyledButton(&window);
    TStyledButton* exportBtn = new TStyledButton(&window);
    QWidget* plain = new QWidget(&window);
    ccp::THintStyler* styler = new ccp::THintStyler(&window);
    // Shared by all tests, pauses included, which is why a test can change them freely only as
    // long as the styler above is made anew for each.
    ccp::THintManager& hints = ccp::THintManager::Instance();

    void SetUp() override {
        window.resize(300, 100);
        copy->setGeometry(10, 10, 65, 25);
        copy->setToolTip("Copy selected color constant to Clipboard");
        exportBtn->setGeometry(10, 40, 65, 25);
        exportBtn->setToolTip(
            "Export the current section to an external file which can be used by Delphi");
        plain->setGeometry(100, 10, 50, 50);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Keeps a hint still waiting or showing from reaching into the next test.
    void TearDown() override { hints.CancelHint(); }

    static void Enter(QWidget* w) {
        // Only the event is made up; the real cursor does not move, so tests of the hint's place
        // call QCursor::setPos first.
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(w, &e);
    }
    static void Leave(QWidget* w) {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
    ccp::THintWindow& Hint() { return hints.HintWindow(); }
};

TEST_F(HintTest, TheComponentSetsTheLookAndTheApplicationsTiming) {
    // The fixture's styler has already set the defaults, so they are overwritten here to show that
    // a new one sets them again.
    hints.HintPause = hints.HintShortPause = hints.HintHidePause = 1;
    ccp::THintStyler another(&window);
    EXPECT_EQ(hints.HintPause, 500);
    EXPECT_EQ(hints.HintShortPause, 25);
    EXPECT_EQ(hints.HintHidePause, 5000);
    EXPECT_EQ(Hint().ColorBackground, QColor(Qt::white));
    EXPECT_EQ(Hint().ColorBorder, QColor(Qt::black));
    EXPECT_EQ(Hint().ColorArrowBackground, QColor(255, 210, 83));
    EXPECT_EQ(Hint().ColorArrow, QColor(Qt::black));
    EXPECT_EQ(Hint().MaxHintWidth, 200);
    EXPECT_EQ(Hint().font().pixelSize(), 11);
}

TEST_F(HintTest, ShowsAfterThePauseWrappedAndHidesByItself) {
    hints.HintPause = 40;
    hints.HintHidePause = 150;
    Enter(exportBtn);
    EXPECT_FALSE(Hint().isVisible()) << "not before the pause";
    EXPECT_TRUE(QTest::qWaitFor([&] { return Hint().isVisible(); }, 5000));
    EXPECT_EQ(Hint().Text(), exportBtn->toolTip());
    EXPECT_LE(Hint().width(), 200);
    EXPECT_GT(Hint().height(), 2 * Hint().fontMetrics().height()) << "the long hint wraps";

    const QImage image = Hint().grab().toImage();
    const int w = image.width(), h = image.height();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(w - 1, h - 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(2, h - 3), QColor(255, 210, 83)) << "the arrow field";
    EXPECT_EQ(image.pixelColor(w - 2, h - 2), QColor(Qt::white));
    // Skips the one-pixel border, then goes half the field's width to its middle.
    const int cx = 1 + ccp::THintWindow::ArrowFieldWidth / 2;
    EXPECT_EQ(image.pixelColor(cx, 6), QColor(Qt::black)) << "the arrow";

    EXPECT_TRUE(QTest::qWaitFor([&] { return !Hint().isVisible(); }, 5000));
    // More than twice the pause of 40, so a hint that started again by itself would be caught.
    QTest::qWait(100);
    EXPECT_FALSE(Hint().isVisible()) << "a timed-out hint stays away until the pointer moves on";
}

TEST_F(HintTest, TheNextHintFollowsQuicklyWhileOneShows) {
    hints.HintPause = 10;
    hints.HintShortPause = 10;
    Enter(copy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hint().isVisible(); }, 5000));
    hints.HintPause = 60000; // from here only the short pause can bring a hint
    Leave(copy);
    Enter(exportBtn);
    // Visibility alone would be met by the first hint if it still shows, so the text is compared
    // too.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Hint().isVisible() && Hint().Text() == exportBtn->toolTip(); }, 5000));
}

TEST_F(HintTest, NoHintOverAPlainControlAndAPressCancels) {
    hints.HintPause = 10;
    Enter(plain);
    QTest::qWait(60);
    EXPECT_FALSE(Hint().isVisible());
    Leave(plain);
    Enter(copy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hint().isVisible(); }, 5000));
    QTest::mousePress(copy, Qt::LeftButton);
    // No event loop runs between the press and this check, so the hint must be hidden by the press
    // itself.
    EXPECT_FALSE(Hint().isVisible());
    QTest::mouseRelease(copy, Qt::LeftButton);
}

struct PlaceCase {
    const char* name;
    QPoint pointer;
    QSize size;
    QRect screen;
    QPoint at;
};

class HintPlacement : public testing::TestWithParam<PlaceCase> {};

TEST_P(HintPlacement, StaysWhollyOnThePointersScreen) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(ccp::HintPosition(c.pointer, c.size, c.screen), c.at);
}

// Right starts above zero, at y -100, and ends before x 2304 and y 924, so its cases fail if the
// edges of Left are used instead.
const QRect Left{0, 0, 1024, 768}, Right{1024, -100, 1280, 1024};

// SecondScreenRightEdge: 2290 + 186 passes 2304, so x is 2290 - 186 = 2104, and y is -90 + 20 =
// -70. SecondScreenBottom: 920 + 20 + 30 passes 924, so y is 920 - 4 - 30 = 886. TallerThanTheRoom
// fits neither at 100 + 20 nor at 100 - 4 - 700, so y is 0.
INSTANTIATE_TEST_SUITE_P(
    Edges, HintPlacement,
    testing::Values(PlaceCase{"Inside", {300, 200}, {186, 30}, Left, {300, 220}},
                    // Run off to the right: left of the pointer, as the desktop's tips go.
                    PlaceCase{"RightEdge", {1007, 200}, {186, 30}, Left, {821, 220}},
                    PlaceCase{"BottomEdge", {300, 750}, {186, 30}, Left, {300, 716}},
                    PlaceCase{"BottomRightCorner", {1020, 760}, {186, 30}, Left, {834, 726}},
                    PlaceCase{"LeftEdge", {0, 200}, {186, 30}, Left, {0, 220}},
                    PlaceCase{"TopEdge", {300, 0}, {186, 30}, Left, {300, 20}},
                    // Neither below nor above fits: kept on the screen, at its top.
                    PlaceCase{"TallerThanTheRoom", {300, 100}, {186, 700}, Left, {300, 0}},
                    // A second screen to the right, reaching higher: its own edges count.
                    PlaceCase{"SecondScreenRightEdge", {2290, -90}, {186, 30}, Right, {2104, -70}},
                    PlaceCase{"SecondScreenLeftEdge", {1024, 800}, {186, 30}, Right, {1024, 820}},
                    PlaceCase{"SecondScreenBottom", {1500, 920}, {186, 30}, Right, {1500, 886}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(HintTest, AHintAtTheScreensEdgeStaysOnIt) {
    hints.HintPause = 10;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Too near both edges for the usual place, so the hint has to go left and up at once.
    const QPoint corner = screen.bottomRight() - QPoint(3, 3);
    QCursor::setPos(corner);
    Enter(exportBtn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hint().isVisible(); }, 5000));
    EXPECT_TRUE(screen.contains(Hint().geometry())) << Hint().geometry().x();
    EXPECT_LT(Hint().geometry().right(), corner.x()) << "left of the pointer";
    EXPECT_LT(Hint().geometry().bottom(), corner.y()) << "above the pointer";
    // It lets the pointer through to whatever lies beneath it; it asks to stay
    // on top from the start, since on X11 a window that gains that when first
    // shown is made anew and catches the pointer after all.
    EXPECT_TRUE(Hint().windowHandle()->flags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(Hint().windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Hint().windowHandle()->transientParent(), window.windowHandle());
}

TEST_F(HintTest, WhereTheCompositorPlacesWindowsTheHintGoesBelowThePointer) {
    ccp::test::FakeWindowSystem wayland(false);
    hints.HintPause = 10;
    const QPoint corner = QGuiApplication::primaryScreen()->geometry().bottomRight();
    QCursor::setPos(corner);
    Enter(exportBtn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hint().isVisible(); }, 5000));
    // Here the edges do not count: the same offset applies even at the last pixel of the screen.
    EXPECT_EQ(Hint().pos(), corner + QPoint(0, ccp::HintBelowPointer));
}

struct PauseCase {
    const char* name;
    bool timedOut; // the hint hid by itself; otherwise the pointer left for a plain area
};

// Takes the fixture as it is and adds the parameter, without a second testing::Test base.
class HintPause : public HintTest, public testing::WithParamInterface<PauseCase> {};

// The short pause belongs to a hint that shows: once none does, the next
// control waits the full pause again.
TEST_P(HintPause, TheShortPauseEndsWithTheHint) {
    hints.HintPause = 10;
    hints.HintShortPause = 10;
    hints.HintHidePause = 100;
    Enter(copy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hint().isVisible(); }, 5000));
    // From here the full pause is longer than the test runs, so only the short one could bring a
    // hint.
    hints.HintPause = 60000;
    if (GetParam().timedOut) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Hint().isVisible(); }, 5000));
        // A hint shown by mistake now stays until the last check instead of hiding after 100,
        // which would let the test pass.
        hints.HintHidePause = 60000;
        Leave(copy);
    } else {
        hints.HintHidePause = 60000;
        Leave(copy);
        Enter(plain);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Hint().isVisible(); }, 5000));
        Leave(plain);
    }
    QTest::qWait(50);
    Enter(exportBtn);
    // Twenty times the short pause, yet nowhere near the full one.
    QTest::qWait(200);
    EXPECT_FALSE(Hint().isVisible());
}

INSTANTIATE_TEST_SUITE_P(Ways, HintPause,
                         testing::Values(PauseCase{"HidByItself", true},
                                         PauseCase{"LeftForAPlainControl", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// A coarse timer may end a pause 5 % early or late, which the user sees.
TEST_F(HintTest, EveryPauseIsTimedPrecisely) {
    const QList<QTimer*> timers = hints.findChildren<QTimer*>();
    // An empty list would make the loop below check nothing.
    ASSERT_FALSE(timers.isEmpty());
    for (const QTimer* t : timers)
        EXPECT_EQ(t->timerType(), Qt::PreciseTimer);
}

TEST_F(HintTest, QtsOwnTooltipNeverShows) {
    // Sent directly, as Qt does after its own delay; QWidget's usual answer would be to show the
    // tooltip text set in SetUp.
    QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), copy->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(copy, &e);
    EXPECT_FALSE(QToolTip::isVisible());
}

} // namespace
