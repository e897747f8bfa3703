/*
 * Checks buttons, a combo box, sounds and hints by what would reach the user. Buttons are drawn
 * into an image and judged by single pixels; the combo box and the hints are shown in windows and
 * judged by geometry, visibility and colour. Sound files are read from the application's
 * resources, and a recorder takes the place of playback. The hint tests share one manager that
 * outlives each test, so their fixture makes a new styler every time, which resets the pauses, and
 * cancels the hint at the end.
 */
#include "components/ClickSound.h"
#include "components/HintStyler.h"
#include "components/StyledButton.h"
#include "components/StyledComboBox.h"

#include "platform/Wave.h"
#include "tests/support/FakeWindowSystem.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingSound.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using ccp::TStyledButton;
using ccp::test::RecordingSound;

// ---- styled push button -------------------------------------------------

struct FaceCase {
    const char* name;
    bool hot;         // Qt has the button under the mouse
    bool pointerOver; // the pointer is over it
    bool pressed;
    QColor face;
    QColor topLeft;     // the edge pixel at the top-left corner
    QColor bottomRight; // and at the bottom-right one
};

class StyledButtonFace : public testing::TestWithParam<FaceCase> {};

TEST_P(StyledButtonFace, FaceAndEdgeFollowThePointerAndThePress) {
    const FaceCase& c = GetParam();
    TStyledButton button;
    button.resize(65, 25);
    button.setText("Co&py");
    // Qt's flag and the cursor are set separately, so a case can have them disagree, as
    // LeftWithoutALeave does. The button is 65 by 25: (10, 10) is on it and (300, 300) is off it.
    button.setAttribute(Qt::WA_UnderMouse, c.hot);
    QCursor::setPos(button.mapToGlobal(c.pointerOver ? QPoint(10, 10) : QPoint(300, 300)));
    button.setDown(c.pressed);
    const QImage image = button.grab().toImage();
    EXPECT_EQ(image.pixelColor(4, 4), c.face);
    // The image's last column is 64 and its last row 24. The top-left colour has to reach row 23
    // and column 63, and the bottom-right one has to start by row 1 and column 1. The corners (64,
    // 0) and (0, 24), where the two meet, are not checked.
    EXPECT_EQ(image.pixelColor(0, 0), c.topLeft);
    EXPECT_EQ(image.pixelColor(0, 23), c.topLeft);
    EXPECT_EQ(image.pixelColor(63, 0), c.topLeft);
    EXPECT_EQ(image.pixelColor(64, 24), c.bottomRight);
    EXPECT_EQ(image.pixelColor(64, 1), c.bottomRight);
    EXPECT_EQ(image.pixelColor(1, 24), c.bottomRight);
}

// The colours of a button on which no test has set any.
const QColor Face{239, 233, 224}, Down{210, 210, 193}, Border{160, 150, 131};

// Raised is white over black, sunken is black over white, and at rest both sides have the border
// colour. The last case must look just like Idle although Qt's flag is set, so the pointer's real
// position decides.
INSTANTIATE_TEST_SUITE_P(
    States, StyledButtonFace,
    testing::Values(FaceCase{"Idle", false, false, false, Face, Border, Border},
                    FaceCase{"UnderThePointer", true, true, false, Face, Qt::white, Qt::black},
                    FaceCase{"Pressed", true, true, true, Down, Qt::black, Qt::white},
                    // Its click opened a modal dialog, and the pointer moved on
                    // meanwhile: Qt still has it under the mouse.
                    FaceCase{"LeftWithoutALeave", true, false, false, Face, Border, Border}),
    [](const auto& p) { return std::string(p.param.name); });

// A press, then moves with the button held: the pointer stays grabbed by the
// button and no leave arrives while it is dragged off.
TEST(StyledButtonTest, IsHotOnlyWhileThePointerIsOverIt) {
    QWidget window;
    window.resize(200, 60);
    auto* button = new TStyledButton(&window);
    // Covers x 10 to 74 and y 10 to 34 of the window, so the points below at x 20 and 30 are on
    // the button and those at x 150 are off it.
    button->setGeometry(10, 10, 65, 25);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* w = window.windowHandle();
    // Grows by 100 with each event sent, so the events are in order of time as real input is.
    int time = 5000;
    // Through the platform's own path, as the window system delivers input.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        const QPoint global = w->mapToGlobal(at);
        // The cursor moves before the event goes out, so that both tell the same position when the
        // button handles it.
        QCursor::setPos(global);
        // The buttons held are those after the event: a press passes the left button, a release
        // passes none. A move is caused by no button, whatever is held.
        qt_handleMouseEvent(w, at, global, held,
                            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, type,
                            Qt::NoModifier, time += 100);
    };
    // Grabbing paints the button on the spot, so the corner pixel shows its present state without
    // waiting for a repaint.
    auto edge = [&] { return button->grab().toImage().pixelColor(0, 0); };
    send(QEvent::MouseMove, {20, 20}, Qt::NoButton);
    ASSERT_TRUE(button->underMouse());
    EXPECT_EQ(edge(), QColor(Qt::white)) << "under the pointer: raised";
    send(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    EXPECT_EQ(edge(), QColor(Qt::black)) << "pressed: sunken";
    send(QEvent::MouseMove, {150, 20}, Qt::LeftButton);
    EXPECT_FALSE(button->Hot());
    EXPECT_EQ(edge(), Border) << "dragged off: neither raised nor sunken";
    send(QEvent::MouseMove, {30, 22}, Qt::LeftButton);
    EXPECT_EQ(edge(), QColor(Qt::black)) << "back on it: sunken again";
    send(QEvent::MouseMove, {150, 22}, Qt::LeftButton);
    EXPECT_EQ(edge(), Border);
    // The button is let go away from the control, and the press must end all the same.
    send(QEvent::MouseButtonRelease, {150, 22}, Qt::NoButton);
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(edge(), Border);
}

// The system buttons are black in every state; the keyboard focus shows as a
// ring in the glyph's colour inside the border.
TEST(StyledButtonTest, AFocusedSystemButtonShowsTheFocus) {
    QWidget window;
    window.resize(60, 30);
    auto* button = new TStyledButton(&window);
    button->setGeometry(0, 0, 17, 17);
    button->setText("r");
    button->setFont(QFont("Marlett"));
    // With the same black for every state, white can come only from the glyph, the focus ring or a
    // raised edge, and the last is ruled out below.
    button->Color = button->ColorFocused = button->ColorDown = button->ColorBorder = Qt::black;
    button->SetFontColor(Qt::white);
    // Gives the focus another place to be, so that the white pixels can be counted without it and
    // then with it.
    auto* other = new TStyledButton(&window);
    other->setGeometry(20, 0, 30, 17);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setAttribute(Qt::WA_UnderMouse, false); // not hot: no raised edge

    // Rows 1 to 3 lie between the border and the cross.
    auto whiteNearTheTop = [&] {
        const QImage image = button->grab().toImage();
        // Counts over rows 0 to 3. Row 0 must be wholly black as well, so in a passing run the
        // count comes from rows 1 to 3 alone.
        int white = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 17; ++x) {
                if (y == 0) {
                    EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::black)) << "border at " << x;
                }
                white += image.pixelColor(x, y) == QColor(Qt::white);
            }
        return white;
    };
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(whiteNearTheTop(), 0);
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    // A lower limit is enough here: it shows that a ring is there without fixing its exact pixels.
    EXPECT_GT(whiteNearTheTop(), 3);
}

TEST(StyledComboBoxTest, TheListDropsDownBelowTheField) {
    QWidget window;
    window.resize(400, 300);
    auto* box = new ccp::TStyledComboBox(&window);
    box->setGeometry(8, 48, 353, 21);
    for (int i = 0; i < 8; ++i)
        box->addItem(QString("Section %1").arg(i));
    // With row 5 current, a style that lays the current row over the field would open the list
    // well above it, and the position check below would fail.
    box->setCurrentIndex(5);
    window.move(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    box->showPopup();
    QWidget* popup = box->view()->window();
    ASSERT_TRUE(popup->isVisible());
    // The field is 21 high, so its rows are 0 to 20 and the list must begin at row 21, touching
    // the field without covering it.
    EXPECT_EQ(popup->geometry().topLeft(), box->mapToGlobal(QPoint(0, box->height())));
    EXPECT_EQ(popup->width(), box->width());
    box->hidePopup();
}

// ---- sounds -------------------------------------------------------------

struct WaveCase {
    const char* resource;
    std::uint32_t rate;
    // Only the samples in the "data" chunk, without its header.
    std::uint32_t dataBytes;
    // The ids in file order; the test compares the whole list, so a missing, extra or moved chunk
    // fails.
    std::vector<std::string> chunks;
};

class SoundResource : public testing::TestWithParam<WaveCase> {};

TEST_P(SoundResource, IsACompleteWaveFileOfItsFormat) {
    const WaveCase& c = GetParam();
    QFile file(QString(":/WAVE/") + c.resource);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto wave = ccp::ParseWave({bytes.constData(), std::size_t(bytes.size())});
    ASSERT_TRUE(wave);
    std::uint32_t riffSize = 0;
    // The size stands at offset 4 and leaves out the 8 bytes of the "RIFF" tag and of itself,
    // which are added back below. The bytes are copied as they lie, which gives the right number
    // on a little-endian host.
    std::memcpy(&riffSize, bytes.constData() + 4, 4);
    EXPECT_EQ(riffSize + 8, std::uint32_t(bytes.size())) << "the RIFF size covers the file";
    EXPECT_EQ(wave->formatTag, 1) << "PCM";
    EXPECT_EQ(wave->channels, 1);
    EXPECT_EQ(wave->bitsPerSample, 16);
    EXPECT_EQ(wave->sampleRate, c.rate);
    EXPECT_EQ(wave->data.size(), c.dataBytes);
    std::vector<std::string> ids;
    for (const auto& chunk : wave->chunks)
        ids.push_back(chunk.id);
    EXPECT_EQ(ids, c.chunks);
    // "fact" holds the number of samples.
    const qsizetype fact = bytes.indexOf("fact");
    std::uint32_t samples = 0;
    // The count comes after the 4-byte id and the 4-byte chunk size. A mono 16-bit sample takes 2
    // bytes, so ENC_001 with its 4862 bytes must give 2431.
    std::memcpy(&samples, bytes.constData() + fact + 8, 4);
    EXPECT_EQ(samples, c.dataBytes / 2);
}

const std::vector<std::string> Plain{"fmt ", "fact", "data"};

// ENC_005 differs from the rest in its rate and in the "LIST" chunk after its data. The resource
// names serve as test names too, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Resources, SoundResource,
    testing::Values(WaveCase{"ENC_001", 22050, 4862, Plain},
                    WaveCase{"ENC_002", 22050, 4270, Plain},
                    WaveCase{"ENC_003", 22050, 14776, Plain},
                    WaveCase{"ENC_004", 22050, 174, Plain},
                    WaveCase{"ENC_005", 44100, 46792, {"fmt ", "fact", "data", "LIST"}}),
    [](const auto& p) { return std::string(p.param.resource); });

// The recorded numbers are the data sizes of ENC_001, ENC_002, ENC_005 and ENC_004 in the table
// above, which tells which sound each event played.
TEST(ClickSoundTest, PlaysTheEventsResourceAndNothingOutsideTheTable) {
    RecordingSound sound;
    ccp::TClickSound click(sound);
    EXPECT_EQ(click.Event, ccp::seBtnClick);
    click.Play();
    click.PlayEvent(ccp::seMenu);
    click.PlayEvent(ccp::sePanelExpand);
    // Has to be passed over without a sound: five calls are made in this test and four entries are
    // expected.
    click.PlayEvent(static_cast<ccp::TSoundEvent>(5));
    // Play goes by what Event holds when it is called, so the call that first gave 4862 now gives
    // 174.
    click.Event = ccp::seMoveIntoBtn;
    click.Play();
    EXPECT_EQ(sound.played, (std::vector<std::size_t>{4862, 4270, 46792, 174}));
}

// ---- hints --------------------------------------------------------------

class HintTest : public testing::Test {
  protected:
    // Must stay the first member, since those below are made as its children. It also deletes
    // them, so the fixture frees nothing itself.
    QWidget window;
    TStyledButton* copy = new TStyledButton(&window);
    TStyledButton* exportBtn = new TStyledButton(&window);
    QWidget* plain = new QWidget(&window);
    ccp::THintStyler* styler = new ccp::THintStyler(&window);
    // One instance for all tests, so a pause changed in one would carry over into the next. Making
    // the styler above sets them back to 500, 25 and 5000.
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
    // Runs while the window and its controls still exist; they go afterwards, with the fixture.
    void TearDown() override { hints.CancelHint(); }

    static void Enter(QWidget* w) {
        // The event names a point on the widget, but the cursor stays where it was. Tests that
        // check the hint's place set the cursor themselves.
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
    // Spoils the values the fixture's styler has set, so that the expected ones can come only from
    // the second styler.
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
    // The event loop has not run since the enter, so no timer can have fired.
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
    // The arrow field begins after the one-pixel border, so its middle is 1 plus half its width.
    const int cx = 1 + ccp::THintWindow::ArrowFieldWidth / 2;
    EXPECT_EQ(image.pixelColor(cx, 6), QColor(Qt::black)) << "the arrow";

    EXPECT_TRUE(QTest::qWaitFor([&] { return !Hint().isVisible(); }, 5000));
    // 100 is well over the pause of 40, so a hint that came back by itself would be visible by
    // now.
    QTest::qWait(100);
    EXPECT_FALSE(Hint().isVisible()) << "a timed-out hint stays away until the pointer moves on";
}

TEST_F(HintTest, TheNextHintFollowsQuicklyWhileOneShows) {
    hints.HintPause = 10;
    hints.HintShortPause = 10;
    Enter(copy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hint().isVisible(); }, 5000));
    hints.HintPause = 60000; // from here only the short pause can bring a hint
    // Leave and enter follow each other with no event loop between them, so no timer can act in
    // the gap.
    Leave(copy);
    Enter(exportBtn);
    // The first hint may still be visible at this point, so its text has to change too before the
    // wait ends.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Hint().isVisible() && Hint().Text() == exportBtn->toolTip(); }, 5000));
}

TEST_F(HintTest, NoHintOverAPlainControlAndAPressCancels) {
    hints.HintPause = 10;
    Enter(plain);
    // Six times the pause, which gives an unwanted hint time to appear.
    QTest::qWait(60);
    EXPECT_FALSE(Hint().isVisible());
    Leave(plain);
    Enter(copy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hint().isVisible(); }, 5000));
    QTest::mousePress(copy, Qt::LeftButton);
    // Checked without a wait: the press itself has to hide the hint.
    EXPECT_FALSE(Hint().isVisible());
    QTest::mouseRelease(copy, Qt::LeftButton);
}

struct PlaceCase {
    const char* name;
    QPoint pointer;
    QSize size;
    QRect screen;
    // The expected top-left corner, in the same coordinates as the pointer and the screen.
    QPoint at;
};

class HintPlacement : public testing::TestWithParam<PlaceCase> {};

TEST_P(HintPlacement, StaysWhollyOnThePointersScreen) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(ccp::HintPosition(c.pointer, c.size, c.screen), c.at);
}

// Right covers x 1024 to 2303 and y -100 to 923, so code that takes 0 as the top of every screen
// fails on it.
const QRect Left{0, 0, 1024, 768}, Right{1024, -100, 1280, 1024};

// The hint's usual place is 20 below the pointer, its left side in line with it. RightEdge: 1007 +
// 186 passes 1024, so x is 1007 - 186 = 821. BottomEdge: 750 + 20 + 30 passes 768, so the hint
// goes above with a gap of 4, at 750 - 4 - 30 = 716. BottomRightCorner does both.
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
    // Three pixels from the corner there is no room to the right or below, so the hint has to move
    // both ways.
    const QPoint corner = screen.bottomRight() - QPoint(3, 3);
    QCursor::setPos(corner);
    Enter(exportBtn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hint().isVisible(); }, 5000));
    EXPECT_TRUE(screen.contains(Hint().geometry())) << Hint().geometry().x();
    EXPECT_LT(Hint().geometry().right(), corner.x()) << "left of the pointer";
    EXPECT_LT(Hint().geometry().bottom(), corner.y()) << "above the pointer";
    // It lets the pointer through to whatever lies beneath it.
    EXPECT_TRUE(Hint().windowHandle()->flags() & Qt::WindowTransparentForInput);
    // The hint's window must belong to the window that holds its control.
    EXPECT_EQ(Hint().windowHandle()->transientParent(), window.windowHandle());
}

TEST_F(HintTest, WhereTheCompositorPlacesWindowsTheHintGoesBelowThePointer) {
    ccp::test::FakeWindowSystem wayland(false);
    hints.HintPause = 10;
    const QPoint corner = QGuiApplication::primaryScreen()->geometry().bottomRight();
    QCursor::setPos(corner);
    Enter(exportBtn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hint().isVisible(); }, 5000));
    // The plain offset from the pointer is expected, neither flipped nor moved back, although the
    // pointer is at the screen's last pixel.
    EXPECT_EQ(Hint().pos(), corner + QPoint(0, ccp::HintBelowPointer));
}

struct PauseCase {
    const char* name;
    bool timedOut; // the hint hid by itself; otherwise the pointer left for a plain area
};

// HintTest is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class HintPause : public HintTest, public testing::WithParamInterface<PauseCase> {};

// The short pause belongs to a hint that shows: once none does, the next
// control waits the full pause again.
TEST_P(HintPause, TheShortPauseEndsWithTheHint) {
    hints.HintPause = 10;
    hints.HintShortPause = 10;
    hints.HintHidePause = 100;
    Enter(copy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hint().isVisible(); }, 5000));
    hints.HintPause = 60000;
    if (GetParam().timedOut) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Hint().isVisible(); }, 5000));
        // With the old 100, a hint wrongly shown after the short pause of 10 would be gone again
        // at about 110, before the check at 200 could see it.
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
    // Far over the short pause of 10 and far under the full 60000, so a visible hint would mean
    // that the short one was still in use.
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
    // Without this, an empty list would skip the loop and the test would pass having checked
    // nothing.
    ASSERT_FALSE(timers.isEmpty());
    for (const QTimer* t : timers)
        EXPECT_EQ(t->timerType(), Qt::PreciseTimer);
}

TEST_F(HintTest, QtsOwnTooltipNeverShows) {
    // A plain QWidget with a tooltip text answers this event by showing QToolTip, so the event has
    // to be stopped before that.
    QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), copy->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(copy, &e);
    EXPECT_FALSE(QToolTip::isVisible());
}

} // namespace
