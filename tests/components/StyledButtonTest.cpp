#include "components/StyledButton.h"

#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using ccp::TStyledButton;

struct FaceCase {
    const char* name;
    bool entered; // the pointer entered the button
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
    if (c.entered) {
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), button.mapToGlobal(QPointF(10, 10)));
        QApplication::sendEvent(&button, &enter);
    }
    button.setDown(c.pressed);
    const QImage image = button.grab().toImage();
    EXPECT_EQ(image.pixelColor(4, 4), c.face);
    EXPECT_EQ(image.pixelColor(0, 0), c.topLeft);
    EXPECT_EQ(image.pixelColor(0, 23), c.topLeft);
    EXPECT_EQ(image.pixelColor(63, 0), c.topLeft);
    EXPECT_EQ(image.pixelColor(64, 24), c.bottomRight);
    EXPECT_EQ(image.pixelColor(64, 1), c.bottomRight);
    EXPECT_EQ(image.pixelColor(1, 24), c.bottomRight);
    // Where the two edges meet, the bottom-right one is drawn last and wins.
    EXPECT_EQ(image.pixelColor(0, 24), c.bottomRight);
    EXPECT_EQ(image.pixelColor(64, 0), c.bottomRight);
}

const QColor Face{239, 233, 224}, Down{210, 210, 193}, Border{160, 150, 131};

INSTANTIATE_TEST_SUITE_P(
    States, StyledButtonFace,
    testing::Values(FaceCase{"Idle", false, false, Face, Border, Border},
                    FaceCase{"UnderThePointer", true, false, Face, Qt::white, Qt::black},
                    FaceCase{"Pressed", true, true, Down, Qt::black, Qt::white}),
    [](const auto& p) { return std::string(p.param.name); });

// A window with one button, and the pointer's events as the window system
// delivers them, through the platform's own path. The system's idea of the
// global pointer position is put far away and left there: a Wayland
// compositor does not keep it current.
struct PointerWindow {
    PointerWindow() : button(new TStyledButton(&window)) {
        window.resize(200, 60);
        button->setGeometry(10, 10, 65, 25);
        window.show();
        QCursor::setPos(-1000, -1000);
    }
    void Send(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QWindow* w = window.windowHandle();
        qt_handleMouseEvent(w, at, w->mapToGlobal(at), held,
                            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, type,
                            Qt::NoModifier, time += 100);
    }
    QColor Edge() { return button->grab().toImage().pixelColor(0, 0); }

    QWidget window;
    TStyledButton* button;
    int time = 5000;
};

// A press, then moves with the button held: the pointer stays grabbed by the
// button and no leave arrives while it is dragged off.
TEST(StyledButtonTest, IsHotOnlyWhileThePointerIsOverIt) {
    PointerWindow p;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.window));
    TStyledButton* button = p.button;
    p.Send(QEvent::MouseMove, {20, 20}, Qt::NoButton);
    EXPECT_EQ(p.Edge(), QColor(Qt::white)) << "under the pointer: raised";
    p.Send(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    EXPECT_EQ(p.Edge(), QColor(Qt::black)) << "pressed: sunken";
    p.Send(QEvent::MouseMove, {150, 20}, Qt::LeftButton);
    EXPECT_FALSE(button->Hot());
    EXPECT_EQ(p.Edge(), Border) << "dragged off: neither raised nor sunken";
    p.Send(QEvent::MouseMove, {30, 22}, Qt::LeftButton);
    EXPECT_EQ(p.Edge(), QColor(Qt::black)) << "back on it: sunken again";
    p.Send(QEvent::MouseMove, {150, 22}, Qt::LeftButton);
    EXPECT_EQ(p.Edge(), Border);
    p.Send(QEvent::MouseButtonRelease, {150, 22}, Qt::NoButton);
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(p.Edge(), Border);
    p.Send(QEvent::MouseMove, {30, 22}, Qt::NoButton);
    EXPECT_EQ(p.Edge(), QColor(Qt::white)) << "entered again after the release";
}

// A click that opens a modal dialog: the pointer moves on over the dialog,
// and the button beneath hears no leave. Once the dialog closes, the button is
// hot again only when the pointer comes back onto it.
TEST(StyledButtonTest, AModalDialogTakesTheHoverAwayUntilThePointerComesBack) {
    PointerWindow p;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.window));
    p.Send(QEvent::MouseMove, {20, 20}, Qt::NoButton);
    ASSERT_EQ(p.Edge(), QColor(Qt::white));
    QWidget dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.resize(100, 100);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(p.Edge(), Border) << "beneath a modal dialog";
    dialog.hide();
    EXPECT_EQ(p.Edge(), Border) << "the pointer has not come back yet";
    p.Send(QEvent::MouseMove, {22, 20}, Qt::NoButton);
    EXPECT_EQ(p.Edge(), QColor(Qt::white));
}

// A shown, active window with the button under test and another beside it to
// move the focus to; the button is not hot, so no raised edge is drawn.
struct FocusWindow {
    template <class Dress>
    FocusWindow(int width, const QRect& at, const QRect& otherAt, Dress&& dress)
        : button(new TStyledButton(&window)), other(new TStyledButton(&window)) {
        window.resize(width, 30);
        button->setGeometry(at);
        dress(*button);
        other->setGeometry(otherAt);
        window.show();
        window.activateWindow();
    }
    // Once the window is active: the button is then told the pointer has
    // left it, wherever the platform's pointer was when the window showed
    // (at the corner the button stands in, when the test runs alone).
    bool Active() {
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        button->setAttribute(Qt::WA_UnderMouse, false);
        return true;
    }
    QWidget window;
    TStyledButton* button;
    TStyledButton* other;
};

// The system buttons are black in every state; the keyboard focus shows as a
// ring in the glyph's colour inside the border.
TEST(StyledButtonTest, AFocusedSystemButtonShowsTheFocus) {
    FocusWindow w(60, QRect(0, 0, 17, 17), QRect(20, 0, 30, 17), [](TStyledButton& b) {
        b.setText("r");
        b.setFont(QFont("Marlett"));
        b.Color = b.ColorFocused = b.ColorDown = b.ColorBorder = Qt::black;
        b.SetFontColor(Qt::white);
    });
    ASSERT_TRUE(w.Active());
    TStyledButton *button = w.button, *other = w.other;

    // Rows 1 to 3 lie between the border and the cross.
    auto whiteNearTheTop = [&] {
        const QImage image = button->grab().toImage();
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
    EXPECT_GT(whiteNearTheTop(), 3);
}

// Keyboard focus is none of the face's states: a focused button keeps the
// face it has and shows the focus as a dotted ring inside its border, in the
// caption's colour.
TEST(StyledButtonTest, AFocusedButtonKeepsItsFaceAndShowsADottedRing) {
    FocusWindow w(150, QRect(0, 0, 65, 25), QRect(70, 0, 65, 25),
                  [](TStyledButton& b) { b.setText("Co&py"); });
    ASSERT_TRUE(w.Active());
    TStyledButton *button = w.button, *other = w.other;
    QCursor::setPos(w.window.mapToGlobal(QPoint(300, 300)));

    // Row 3 holds the ring's top side, from column 3 to column 61.
    struct Look {
        int faceInRing = 0, ringDots = 0, other = 0;
    };
    auto look = [&] {
        const QImage image = button->grab().toImage();
        for (const QPoint at :
             {QPoint(1, 1), QPoint(2, 12), QPoint(62, 20), QPoint(5, 5), QPoint(58, 19)})
            EXPECT_EQ(image.pixelColor(at), Face) << at.x() << "," << at.y();
        Look l;
        for (int x = 3; x <= 61; ++x) {
            const QColor c = image.pixelColor(x, 3);
            c == Face ? ++l.faceInRing : c == QColor(Qt::black) ? ++l.ringDots : ++l.other;
        }
        return l;
    };
    // Through the Tab key, as the user moves the focus: the style draws its
    // focus frame only after a focus change by keyboard.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Tab);
    ASSERT_TRUE(other->hasFocus());
    const Look unfocused = look();
    EXPECT_EQ(unfocused.ringDots, 0);
    EXPECT_EQ(unfocused.other, 0);
    QTest::keyClick(other, Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    const Look focused = look();
    EXPECT_EQ(focused.other, 0) << "the ring is drawn crisp, over the face";
    EXPECT_GT(focused.ringDots, 10);
    EXPECT_GT(focused.faceInRing, 10) << "dotted, not a solid line";
}

} // namespace
