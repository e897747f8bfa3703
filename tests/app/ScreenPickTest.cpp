// Picking a colour from the screen on a real X server: the main window with
// the platform's own picker, driven by a second X client that plays the user
// (XTEST) and owns a window of known colours.
#include "app/ColorListView.h"
#include "app/Main.h"
#include "platform/qt/ScreenPicker.h"

#include "tests/support/Child.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using ccp::test::Child;

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T> Reply<T> Owned(T* reply) {
    return Reply<T>(reply, &std::free);
}

// Two strips with a column one pixel wide between them: the pick reads the
// pixel of one or the other, so a pixel off by one shows.
constexpr int StripX = 1300, StripY = 100, StripWidth = 100, StripHeight = 120;
constexpr std::uint32_t Left = 0xc4707a, Column = 0x2050a0, Right = 0xf4f4f0;

// Waits, handling events, until `ready` holds or two seconds have passed.
bool WaitFor(const std::function<bool()>& ready) {
    QElapsedTimer waited;
    waited.start();
    while (!ready() && waited.elapsed() < 2000)
        QTest::qWait(10);
    return ready();
}

// Another program on the same display: it owns the strips and, through
// XTEST, moves the pointer and presses keys and buttons as the user would.
class OtherClient {
  public:
    OtherClient() : c_(xcb_connect(nullptr, nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        const struct {
            int x, width;
            std::uint32_t pixel;
        } strips[] = {{StripX, StripWidth, Left},
                      {StripX + StripWidth, 1, Column},
                      {StripX + StripWidth + 1, StripWidth, Right}};
        for (const auto& strip : strips) {
            const xcb_window_t w = xcb_generate_id(c_);
            const std::uint32_t values[] = {strip.pixel, 1};
            xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen_->root,
                              static_cast<std::int16_t>(strip.x), StripY,
                              static_cast<std::uint16_t>(strip.width), StripHeight, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                              XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
            xcb_map_window(c_, w);
            windows_.push_back(w);
        }
        Sync();
    }
    ~OtherClient() { xcb_disconnect(c_); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    void MoveTo(int x, int y) {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen_->root,
                            static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
        Sync();
    }
    void Click(std::uint8_t button) {
        xcb_test_fake_input(c_, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        Sync();
    }
    // Presses the keys of `keysyms` in turn and lets them go in reverse.
    void Keys(std::initializer_list<std::uint32_t> keysyms) {
        std::vector<xcb_keycode_t> codes;
        for (std::uint32_t sym : keysyms)
            codes.push_back(KeycodeOf(sym));
        for (xcb_keycode_t code : codes)
            xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        for (auto code = codes.rbegin(); code != codes.rend(); ++code)
            xcb_test_fake_input(c_, XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        Sync();
    }
    // Whether this program can take the pointer, or the keyboard, now; it lets
    // go again at once.
    bool CanGrabPointer() {
        const auto r = Owned(xcb_grab_pointer_reply(
            c_,
            xcb_grab_pointer(c_, 0, screen_->root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr));
        const bool took = r && r->status == XCB_GRAB_STATUS_SUCCESS;
        if (took)
            xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
        Sync();
        return took;
    }
    bool CanGrabKeyboard() {
        const auto r = Owned(
            xcb_grab_keyboard_reply(c_,
                                    xcb_grab_keyboard(c_, 0, screen_->root, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr));
        const bool took = r && r->status == XCB_GRAB_STATUS_SUCCESS;
        if (took)
            xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
        Sync();
        return took;
    }
    void HoldPointer() {
        const auto r = Owned(xcb_grab_pointer_reply(
            c_,
            xcb_grab_pointer(c_, 0, screen_->root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr));
        ASSERT_TRUE(r && r->status == XCB_GRAB_STATUS_SUCCESS);
    }
    void LetGoOfPointer() {
        xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
        Sync();
    }
    // Gives the keyboard focus to one of its own windows, as a window manager
    // does when the user turns to another program.
    void TakeFocus() { GiveFocus(windows_.front()); }
    void GiveFocus(xcb_window_t window) {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        Sync();
    }

  private:
    void Sync() { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    xcb_keycode_t KeycodeOf(std::uint32_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        const auto map = Owned(xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, count), nullptr));
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        const int per = map->keysyms_per_keycode;
        for (int i = 0; i < count; ++i)
            if (syms[i * per] == keysym)
                return static_cast<xcb_keycode_t>(setup->min_keycode + i);
        ADD_FAILURE() << "no key for keysym " << keysym;
        return 0;
    }

    xcb_connection_t* c_;
    const xcb_screen_t* screen_ = nullptr;
    std::vector<xcb_window_t> windows_;
};

enum Keysym : std::uint32_t {
    Escape = 0xff1b,
    Return = 0xff0d,
    RightArrow = 0xff53,
    LeftArrow = 0xff51,
    ControlL = 0xffe3,
    AltL = 0xffe9,
    KeyE = 0x65,
    KeyP = 0x70,
};

class ScreenPickTest : public testing::Test {
  protected:
    ccp::test::TempDir dir;
    ccp::test::FakeServices fakes;
    std::unique_ptr<ccp::ScreenPicker> picker = ccp::CreateScreenPicker();
    std::string a = dir.Write("a.ccs", "BEGIN_SECTION \"Warm\"\r\n"
                                       "COLOR \"clDustyRose\" \"$007A73C0\"\r\n"
                                       "COLOR \"clBlack\" \"$00000000\"\r\n"
                                       "END_SECTION\r\n");
    std::string b = dir.Write("b.ccs", "BEGIN_SECTION \"Cold\"\r\n"
                                       "COLOR \"clWhite\" \"$00FFFFFF\"\r\n"
                                       "COLOR \"clDenim\" \"$00A25022\"\r\n"
                                       "END_SECTION\r\n");
    std::unique_ptr<OtherClient> other;
    std::unique_ptr<ccp::TChromaForm> form;

    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (QT_QPA_PLATFORM=xcb)";
        other = std::make_unique<OtherClient>();
        ccp::test::SetInstalledScripts(fakes.registry.hive, {a, b});
        ccp::Services s = fakes.Get();
        form = std::make_unique<ccp::TChromaForm>(ccp::Services{
            s.registry, s.messages, s.fileDialogs, s.systemColors, s.sound, s.memory, *picker});
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        other->GiveFocus(static_cast<xcb_window_t>(form->internalWinId()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    QLineEdit* Edit() { return Child<QLineEdit>(*form, "FindEdit"); }
    QString Status() { return Child<QLabel>(*form, "FindStatus")->text(); }
    std::string Selected() {
        const auto* list = Child<ccp::TColorListView>(*form, "ListBox");
        const QModelIndex item = list->currentIndex();
        if (!item.isValid() || !list->selectionModel()->isSelected(item))
            return "none";
        return form->SelectorText() + "/" + form->ListItems().NameBytes(item.row());
    }

    // Ctrl+E as the user types it; the pick has the pointer and keyboard once
    // the window has taken the keys.
    void StartPick() {
        other->Keys({ControlL, KeyE});
        ASSERT_TRUE(WaitFor([&] { return form->Picking(); }));
    }
    void EndOfPick() {
        ASSERT_TRUE(WaitFor([&] { return !form->Picking(); }));
    }
    // A strip's pixel in the screen's own pixels: at a scale factor Qt's
    // coordinates cannot name it.
    static QPoint StripPixel(int x) { return {StripX + x, StripY + 40}; }
};

TEST_F(ScreenPickTest, AClickOnAnotherProgramsPixelFindsTheNearestAndAltPCopiesIt) {
    StartPick();
    EXPECT_FALSE(other->CanGrabPointer()) << "the pick holds the pointer";
    EXPECT_FALSE(other->CanGrabKeyboard()) << "and the keyboard";
    // The last pixel of the left strip, beside the first of the right one.
    other->MoveTo(StripPixel(StripWidth - 1).x(), StripPixel(0).y());
    QTest::qWait(100);
    if (const char* shots = std::getenv("CCP_PICK_SCREENSHOTS")) {
        const QString name =
            QString("%1/loupe-%2x.png").arg(shots).arg(qRound(form->devicePixelRatioF()));
        QGuiApplication::primaryScreen()->grabWindow(0).save(name);
    }
    other->Click(1);
    EndOfPick();
    EXPECT_EQ(Edit()->text(), "#c4707a");
    EXPECT_TRUE(Edit()->isVisible());
    EXPECT_EQ(Selected(), "Warm/clDustyRose");
    EXPECT_TRUE(Status().startsWith(QString::fromUtf8("ΔE "))) << Status().toStdString();
    EXPECT_TRUE(other->CanGrabPointer()) << "the pointer is let go";
    EXPECT_TRUE(other->CanGrabKeyboard()) << "and the keyboard";

    // F3 steps on to the next nearest, as after typing.
    QTest::keyClick(Edit(), Qt::Key_F3);
    EXPECT_NE(Selected(), "Warm/clDustyRose");
    QTest::keyClick(Edit(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), "Warm/clDustyRose");

    other->Keys({AltL, KeyP});
    EXPECT_TRUE(WaitFor([] { return QGuiApplication::clipboard()->text() == "$007A73C0"; }))
        << QGuiApplication::clipboard()->text().toStdString();
}

TEST_F(ScreenPickTest, APixelOfThePickersOwnWindowIsReadToo) {
    // The middle of clDustyRose's swatch in the list, in the screen's pixels.
    auto* list = Child<ccp::TColorListView>(*form, "ListBox");
    const QPoint logical = list->viewport()->mapToGlobal(QPoint(10, 10));
    const qreal ratio = form->devicePixelRatioF();
    StartPick();
    other->MoveTo(qRound(logical.x() * ratio), qRound(logical.y() * ratio));
    QTest::qWait(50);
    other->Click(1);
    EndOfPick();
    EXPECT_EQ(Edit()->text(), "#c0737a");
    EXPECT_EQ(Selected(), "Warm/clDustyRose");
    EXPECT_EQ(Status(), QString::fromUtf8("ΔE 0.00"));
}

TEST_F(ScreenPickTest, ArrowKeysMoveByOneOfTheScreensPixelsAndEnterTakes) {
    // From the left strip's last pixel one to the right, onto the column, then
    // back and forth.
    for (const auto& keys : {std::vector<std::uint32_t>{RightArrow},
                             std::vector<std::uint32_t>{RightArrow, LeftArrow, RightArrow}}) {
        form->CloseFind();
        StartPick();
        other->MoveTo(StripPixel(StripWidth - 1).x(), StripPixel(0).y());
        QTest::qWait(50);
        for (std::uint32_t key : keys) {
            other->Keys({key});
            QTest::qWait(50);
        }
        other->Keys({Return});
        EndOfPick();
        EXPECT_EQ(Edit()->text(), "#2050a0") << keys.size() << " keys";
        EXPECT_EQ(Selected(), "Cold/clDenim");
        EXPECT_TRUE(other->CanGrabPointer());
        EXPECT_TRUE(other->CanGrabKeyboard());
    }
}

TEST_F(ScreenPickTest, EveryOtherWayOutChangesNothingAndLetsGo) {
    // The user's state before: a selection of their own, an open field with
    // text, something on the clipboard.
    Child<QComboBox>(*form, "ColorType")->setCurrentIndex(1);
    form->ColorTypeChange();
    auto* list = Child<ccp::TColorListView>(*form, "ListBox");
    list->setCurrentIndex(form->ListItems().index(0));
    QGuiApplication::clipboard()->setText("$00ABCDEF");
    const struct {
        const char* way;
        std::function<void(OtherClient&)> out;
        bool fieldOpen;
    } ways[] = {
        {"Escape", [](OtherClient& o) { o.Keys({Escape}); }, false},
        {"right click", [](OtherClient& o) { o.Click(3); }, false},
        {"focus lost", [](OtherClient& o) { o.TakeFocus(); }, false},
        // Ctrl+E typed in the field: the line editor's "end of line" on X11.
        {"Escape, field open", [](OtherClient& o) { o.Keys({Escape}); }, true},
    };
    for (const auto& way : ways) {
        if (way.fieldOpen) {
            form->OpenFind();
            Edit()->setText("denim");
        }
        const QString text = Edit()->text();
        const std::string selected = Selected();
        StartPick();
        other->MoveTo(StripPixel(10).x(), StripPixel(0).y());
        QTest::qWait(50);
        way.out(*other);
        EndOfPick();
        EXPECT_EQ(Selected(), selected) << way.way;
        EXPECT_EQ(Edit()->isVisible(), way.fieldOpen) << way.way;
        EXPECT_EQ(Edit()->text(), text) << way.way;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "$00ABCDEF") << way.way;
        EXPECT_TRUE(other->CanGrabPointer()) << way.way;
        EXPECT_TRUE(other->CanGrabKeyboard()) << way.way;
        // Back to the picker for the next way, as a window manager gives it
        // back: by the server's time of now, which Qt's own request, stamped
        // with its last event's time, may predate.
        other->GiveFocus(static_cast<xcb_window_t>(form->internalWinId()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
}

TEST_F(ScreenPickTest, APointerHeldElsewhereIsSaidInTheFieldAndNothingIsKept) {
    other->HoldPointer();
    other->Keys({ControlL, KeyE});
    EXPECT_TRUE(WaitFor([&] { return !Edit()->placeholderText().isEmpty(); }));
    other->LetGoOfPointer();
    EXPECT_FALSE(form->Picking());
    EXPECT_TRUE(Edit()->isVisible());
    EXPECT_EQ(Edit()->placeholderText(), "Another program holds the pointer");
    EXPECT_TRUE(other->CanGrabKeyboard()) << "the keyboard is not kept either";
}

} // namespace
