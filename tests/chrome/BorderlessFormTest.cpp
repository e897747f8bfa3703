#include "chrome/BorderlessForm.h"

#include "chrome/EPCtrls.h"
#include "components/HintStyler.h"
#include "components/StyledButton.h"
#include "tests/support/FakeServices.h"
#include "tests/support/FakeWindowSystem.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

using ccp::TBorderlessForm;
using ccp::TepMoveForm;
using ccp::TStyledButton;

const QColor Grey{162, 154, 130};

// The smallest window with the shared chrome: a title strip and a close
// button that ends its modal display.
class TestForm : public TBorderlessForm {
  public:
    TestForm(const ccp::Services& s, int width, const QString& caption, int height = 60,
             QWidget* owner = nullptr)
        : TBorderlessForm(s, owner) {
        resize(width, height);
        setWindowTitle(caption);
        setFont(QFont("MS Sans Serif"));
        mover = new TepMoveForm(this);
        mover->setGeometry(0, 0, width, 17);
        closeBtn = new TStyledButton(this);
        closeBtn->setGeometry(width - 17, 0, 17, 17);
        closeBtn->setText("r");
        closeBtn->setFont(QFont("Marlett"));
        other = new TStyledButton(this);
        other->setGeometry(8, 30, 65, 25);
        other->setText("&Other");
        InitChrome();
        SetBackgroundColor();
        Bind(closeBtn, &QPushButton::clicked, &TestForm::SysCloseBtnClick);
    }
    void SysCloseBtnClick() {
        ClickSound.Play();
        CloseModal();
    }

    TepMoveForm* mover;
    TStyledButton* closeBtn;
    TStyledButton* other;

  protected:
    TepMoveForm* Mover() const override { return mover; }
    QList<TStyledButton*> SystemButtons() const override { return {closeBtn}; }
};

class BorderlessFormTest : public testing::Test {
  protected:
    ccp::test::FakeServices services;

    std::unique_ptr<TestForm> Make(int width, const QString& caption, int height = 60) {
        return std::make_unique<TestForm>(services.Get(), width, caption, height);
    }
};

bool HasColor(const QImage& image, const QRect& area, const QColor& color) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == color)
                return true;
    return false;
}

// The caption is antialiased, so its colour is read off its brightest pixel.
QColor Brightest(const QImage& image, const QRect& area) {
    QColor best(Qt::black);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() > best.red() + best.green() + best.blue())
                best = c;
        }
    return best;
}

bool IsWhite(const QColor& c) {
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

// RGB(162, 154, 130), or a blend of it with the black strip.
bool IsGrey(const QColor& c) {
    return c.red() > 100 && c.red() <= 162 && c.green() < c.red() && c.blue() < c.green() - 10;
}

TEST_F(BorderlessFormTest, FrameStripAndBackground) {
    auto form = Make(200, "Options");
    const QImage image = form->grab().toImage();
    for (int x : {0, 100, 199}) {
        EXPECT_EQ(image.pixelColor(x, 59), QColor(Qt::black)) << "bottom row, x " << x;
        for (int y : {0, 10, 16})
            EXPECT_EQ(image.pixelColor(x == 100 ? 2 : x, y), QColor(Qt::black)) << x << "," << y;
    }
    for (int y : {17, 40, 59}) {
        EXPECT_EQ(image.pixelColor(0, y), QColor(Qt::black)) << "left column, y " << y;
        EXPECT_EQ(image.pixelColor(199, y), QColor(Qt::black)) << "right column, y " << y;
    }
    EXPECT_EQ(image.pixelColor(1, 17), TBorderlessForm::WindowColor);
    EXPECT_EQ(image.pixelColor(150, 40), TBorderlessForm::WindowColor);
}

struct CaptionCase {
    const char* name;
    int width;
    const char* caption;
    // X for a caption `tw` pixels wide, as the window must compute it.
    int (*expectedX)(int width, int tw);
};

// Each half truncated on its own (toward zero), not the difference halved.
int HalvesApart(int width, int tw) {
    return width / 2 - tw / 2;
}

class CaptionTest : public BorderlessFormTest, public testing::WithParamInterface<CaptionCase> {};

// The strip is compared pixel for pixel with the caption drawn at the place the
// design gives, so an off-by-one in the centring shows.
TEST_P(CaptionTest, SitsWhereTheDesignPutsIt) {
    const CaptionCase& c = GetParam();
    auto form = Make(c.width, c.caption);
    form->FormActivate();
    const QImage image = form->grab().toImage().convertToFormat(QImage::Format_RGB32);

    QFont font = form->font();
    const QFontMetrics fm(font);
    const int tw = fm.horizontalAdvance(c.caption);
    const int th = fm.height();
    // The designed font measures 13; its stand-in 12 or 13. Either way the
    // caption's top is row 2, as designed.
    EXPECT_EQ(17 / 2 - th / 2, 2) << "th " << th;
    QImage expected(c.width, 17, QImage::Format_RGB32);
    expected.fill(Qt::black);
    {
        QPainter p(&expected);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(c.expectedX(c.width, tw), 17 / 2 - th / 2, tw, th),
                   Qt::AlignLeft | Qt::AlignTop, c.caption);
    }
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < c.width - 17; ++x)
            ASSERT_EQ(image.pixelColor(x, y), expected.pixelColor(x, y))
                << "at " << x << "," << y << " with tw " << tw;
}

INSTANTIATE_TEST_SUITE_P(
    Captions, CaptionTest,
    testing::Values(CaptionCase{"MainWindow", 449, "Corvantis Color Picker", HalvesApart},
                    // An even strip and an odd caption: the two ways of halving differ
                    // by a pixel for whichever of these measures odd.
                    CaptionCase{"EvenStrip1", 100, "About", HalvesApart},
                    CaptionCase{"EvenStrip2", 100, "Abouts", HalvesApart},
                    CaptionCase{"EvenStrip3", 100, "Colour", HalvesApart},
                    // Wider than the strip: a negative X, cut at the left edge.
                    CaptionCase{"WiderThanTheStrip", 60, "A caption far wider than its strip",
                                HalvesApart}),
    [](const testing::TestParamInfo<CaptionCase>& p) { return std::string(p.param.name); });

TEST_F(BorderlessFormTest, CaptionAndGlyphsFollowActivation) {
    auto form = Make(200, "Options");
    const QRect caption(40, 1, 120, 15), glyph(183, 0, 17, 17);
    // Created inactive: a grey caption, while the glyph keeps its designed white.
    QImage image = form->grab().toImage();
    EXPECT_TRUE(IsGrey(Brightest(image, caption)));
    EXPECT_TRUE(HasColor(image, glyph, Qt::white));

    form->FormActivate();
    image = form->grab().toImage();
    EXPECT_TRUE(form->TitleActive);
    EXPECT_TRUE(IsWhite(Brightest(image, caption)));
    EXPECT_TRUE(HasColor(image, glyph, Qt::white));

    form->FormDeactivate();
    image = form->grab().toImage();
    EXPECT_FALSE(form->TitleActive);
    EXPECT_TRUE(IsGrey(Brightest(image, caption)));
    EXPECT_TRUE(HasColor(image, glyph, Grey));
    EXPECT_FALSE(HasColor(image, glyph, Qt::white));
}

// A mouse event on the strip, at a point in its own coordinates.
void Send(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

struct DragStep {
    QEvent::Type type;
    Qt::MouseButton button;
    QPoint at;
};

struct DragCase {
    const char* name;
    std::vector<DragStep> steps;
    QPoint moved;
};

class MoverTest : public BorderlessFormTest, public testing::WithParamInterface<DragCase> {};

TEST_P(MoverTest, MovesTheWindowOnlyWhileTheLeftButtonDrags) {
    auto form = Make(200, "Options");
    form->move(300, 200);
    const QPoint start = form->pos();
    Qt::MouseButtons held;
    for (const DragStep& s : GetParam().steps) {
        if (s.type == QEvent::MouseButtonPress)
            held |= s.button;
        if (s.type == QEvent::MouseButtonRelease)
            held &= ~Qt::MouseButtons(s.button);
        Send(form->mover, s.type, s.button, s.at, held);
    }
    EXPECT_EQ(form->pos() - start, GetParam().moved);
}

constexpr auto Press = QEvent::MouseButtonPress;
constexpr auto Move = QEvent::MouseMove;
constexpr auto Release = QEvent::MouseButtonRelease;

INSTANTIATE_TEST_SUITE_P(
    Drags, MoverTest,
    testing::Values(
        DragCase{
            "LeftDrag", {{Press, Qt::LeftButton, {10, 5}}, {Move, Qt::NoButton, {40, 9}}}, {30, 4}},
        DragCase{"UpAndLeftPastTheScreenEdge",
                 {{Press, Qt::LeftButton, {100, 8}}, {Move, Qt::NoButton, {-900, -700}}},
                 {-1000, -708}},
        DragCase{"RightPressStartsNoDrag",
                 {{Press, Qt::RightButton, {10, 5}}, {Move, Qt::NoButton, {40, 9}}},
                 {0, 0}},
        DragCase{"RightPressDuringADragRecordsTheGrabPointAgain",
                 {{Press, Qt::LeftButton, {10, 5}},
                  {Press, Qt::RightButton, {50, 5}},
                  {Move, Qt::NoButton, {60, 7}}},
                 {10, 2}},
        DragCase{"ReleasingAnyButtonEndsTheDrag",
                 {{Press, Qt::LeftButton, {10, 5}},
                  {Press, Qt::RightButton, {10, 5}},
                  {Release, Qt::RightButton, {10, 5}},
                  {Move, Qt::NoButton, {40, 9}}},
                 {0, 0}},
        DragCase{"ReleaseThenMoveDoesNothing",
                 {{Press, Qt::LeftButton, {10, 5}},
                  {Move, Qt::NoButton, {20, 5}},
                  {Release, Qt::LeftButton, {10, 5}},
                  {Move, Qt::NoButton, {90, 9}}},
                 {10, 0}}),
    [](const testing::TestParamInfo<DragCase>& p) { return p.param.name; });

struct HandOverCase {
    const char* name;
    bool canPlace;   // the window system lets the program place its windows
    bool takesMoves; // it carries a drag when asked to
    Qt::MouseButton button;
    int handedOver; // drags asked of the window system
    QPoint moved;   // by the program itself
};

class MoverHandOverTest : public BorderlessFormTest,
                          public testing::WithParamInterface<HandOverCase> {};

// A left press on the strip is the one moment a compositor takes a drag over.
TEST_P(MoverHandOverTest, OnlyWhereTheProgramCannotPlaceItsWindows) {
    const HandOverCase& c = GetParam();
    ccp::test::FakeWindowSystem system(c.canPlace, c.takesMoves);
    auto form = Make(200, "Options");
    form->move(300, 200);
    form->winId();
    const QPoint start = form->pos();
    Send(form->mover, Press, c.button, {10, 5}, c.button);
    Send(form->mover, Move, Qt::NoButton, {40, 9}, c.button);
    Send(form->mover, Release, c.button, {40, 9}, Qt::NoButton);
    ASSERT_EQ(system.moves.size(), c.handedOver);
    if (c.handedOver) {
        EXPECT_EQ(system.moves.front(), form->windowHandle());
    }
    EXPECT_EQ(form->pos() - start, c.moved);
    EXPECT_FALSE(form->mover->Moving);
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, MoverHandOverTest,
    testing::Values(
        HandOverCase{"X11FollowsThePointer", true, true, Qt::LeftButton, 0, {30, 4}},
        HandOverCase{"WaylandHandsTheDragOver", false, true, Qt::LeftButton, 1, {0, 0}},
        HandOverCase{"WaylandRightPressHandsNothing", false, true, Qt::RightButton, 0, {0, 0}},
        HandOverCase{
            "ARefusedHandOverFollowsThePointer", false, false, Qt::LeftButton, 1, {30, 4}}),
    [](const testing::TestParamInfo<HandOverCase>& p) { return p.param.name; });

// The window system keeps the release of a drag it carried. Qt must not go on
// taking the button as held, or every move would go to the strip and no other
// control would see the pointer come (no hint, no hot button).
TEST_F(BorderlessFormTest, AfterAHandedOverDragOtherControlsSeeThePointer) {
    ccp::test::FakeWindowSystem wayland(false);
    auto form = Make(200, "Options");
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QWindow* w = form->windowHandle();
    const QPoint onStrip(50, 8), onOther = form->other->geometry().center();
    // Through the platform's own path, as the window system delivers input.
    qt_handleMouseEvent(w, onStrip, w->mapToGlobal(onStrip), Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, Qt::NoModifier, 1000);
    ASSERT_EQ(wayland.moves.size(), 1);
    QCoreApplication::processEvents();
    qt_handleMouseEvent(w, onOther, w->mapToGlobal(onOther), Qt::NoButton, Qt::NoButton,
                        QEvent::MouseMove, Qt::NoModifier, 2000);
    EXPECT_TRUE(form->other->underMouse());
}

struct PlaceCase {
    const char* name;
    QSize size;
    bool canPlace;
    QPoint at; // on the offscreen platform's 800 x 800 screen
};

class PlacementTest : public BorderlessFormTest, public testing::WithParamInterface<PlaceCase> {};

// (screen - size) div 2: an even size on an even screen is where taking the
// centre of the inclusive rectangle lands a pixel short.
TEST_P(PlacementTest, CentredToThePixelWhereTheProgramPlacesWindows) {
    const PlaceCase& c = GetParam();
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 800));
    ccp::test::FakeWindowSystem system(c.canPlace);
    auto form = Make(c.size.width(), "About", c.size.height());
    form->move(7, 9);
    form->show();
    EXPECT_EQ(form->pos(), c.at);
    form->hide();
    form->move(11, 13);
    form->show();
    EXPECT_EQ(form->pos(), QPoint(11, 13)) << "only the first showing is centred";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PlacementTest,
    testing::Values(PlaceCase{"About", {353, 266}, true, {223, 267}},
                    PlaceCase{"Main", {449, 297}, true, {175, 251}},
                    PlaceCase{"EvenBoth", {200, 100}, true, {300, 350}},
                    PlaceCase{"WiderThanTheScreen", {801, 60}, true, {0, 370}},
                    PlaceCase{"WaylandLeavesItToTheCompositor", {200, 100}, false, {7, 9}}),
    [](const testing::TestParamInfo<PlaceCase>& p) { return p.param.name; });

TEST_F(BorderlessFormTest, AWindowTellsTheWindowSystemItsSizeIsFixed) {
    auto form = Make(200, "Options", 80);
    form->winId();
    const QWindow* handle = form->windowHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->minimumSize(), QSize(200, 80));
    EXPECT_EQ(handle->maximumSize(), QSize(200, 80));
}

TEST_F(BorderlessFormTest, AModalDialogTakesTheActivationAndGivesItBack) {
    auto main = Make(300, "Main");
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    EXPECT_TRUE(main->TitleActive);

    auto dialog = Make(200, "Dialog");
    bool mainActiveInside = true, dialogActiveInside = false, stillOpen = false;
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitForWindowActive(dialog.get());
        mainActiveInside = main->TitleActive;
        dialogActiveInside = dialog->TitleActive;
        // No key closes a dialog unless the window binds one.
        QTest::keyClick(dialog.get(), Qt::Key_Return);
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        stillOpen = dialog->isVisible() && dialog->InModal();
        QTest::mouseClick(dialog->closeBtn, Qt::LeftButton);
    });
    const int result = dialog->ShowModal();

    EXPECT_EQ(result, TBorderlessForm::mrCancel);
    EXPECT_FALSE(mainActiveInside);
    EXPECT_TRUE(dialogActiveInside);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(services.sound.played, std::vector<std::size_t>{ccp::test::RecordingSound::Click});
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    EXPECT_TRUE(main->TitleActive);
    EXPECT_FALSE(dialog->TitleActive);
}

// Controls are drawn into their window. A control that is a native window of
// its own is an X window (a Wayland subsurface with its own pointer focus);
// Qt makes every control of a window native once a window it owns is asked
// for its handle the wrong way.
TEST_F(BorderlessFormTest, AfterAHintAndADialogEveryControlIsStillPartOfItsWindow) {
    auto main = Make(300, "Main");
    main->other->setToolTip("Other");
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    ccp::THintManager& hints = ccp::THintManager::Instance();
    hints.HintPause = 1;
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), main->other->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(main->other, &enter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hints.HintWindow().isVisible(); }, 5000));
    hints.CancelHint();

    TestForm dialog(services.Get(), 200, "Dialog", 60, main.get());
    QTimer::singleShot(0, [&] { QTest::mouseClick(dialog.closeBtn, Qt::LeftButton); });
    (void)dialog.ShowModal();

    for (const QWidget* window :
         {static_cast<QWidget*>(main.get()), static_cast<QWidget*>(&dialog)})
        for (const QWidget* control : window->findChildren<QWidget*>()) {
            if (control->isWindow())
                continue;
            EXPECT_FALSE(control->testAttribute(Qt::WA_NativeWindow))
                << control->metaObject()->className();
            EXPECT_EQ(control->windowHandle(), nullptr) << control->metaObject()->className();
        }
}

TEST_F(BorderlessFormTest, ActivationLeavesTheKeyboardFocusWhereItWas) {
    auto form = Make(300, "Main");
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Not moved into the first control in tab order.
    EXPECT_EQ(QApplication::focusWidget(), form.get());

    auto other = Make(200, "Other");
    other->show();
    other->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other.get()));
    form->other->setFocus();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(QApplication::focusWidget(), form->other);
}

TEST_F(BorderlessFormTest, MinimisingTakesEveryWindowAwayAndRestoringBringsThemBack) {
    auto a = Make(300, "A");
    auto b = Make(200, "B");
    a->show();
    b->show();
    TBorderlessForm::MinimizeApplication();
    EXPECT_TRUE(a->isMinimized());
    EXPECT_TRUE(b->isMinimized());
    TBorderlessForm::MinimizeApplication(); // already minimised: nothing changes
    a->showNormal();
    EXPECT_FALSE(a->isMinimized());
    EXPECT_FALSE(b->isMinimized());
}

} // namespace
