/*
 * Lets the user point at a pixel on an X display and hands back its colour. Pick makes one
 * session, whose Start grabs the pointer and keyboard and installs a native event filter; from
 * then on raw X events drive the loupe, the one-pixel nudges and the taking of the colour. A
 * click, a key, a loss of focus or a failure ends in Finish, which releases what is held and
 * passes the outcome to Ended. Ended deletes the session from a zero timer, because Finish often
 * runs inside that session's own event handler.
 */
#include "platform/qt/X11ScreenPicker.h"

#include "platform/qt/PickLoupe.h"
#include "platform/qt/WindowSystem.h"
#include "platform/qt/X11.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace ccp {

namespace {

// xcb allocates its replies with malloc, so they go back through free. A failed request gives a
// null reply, which the pointer holds without calling free, so callers test it before use.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T> Reply<T> Owned(T* reply) {
    return Reply<T>(reply, &std::free);
}

// The keys a pick answers to, by their keysyms.
enum class PickKey { None, Left, Right, Up, Down, Take, Cancel };

// Maps the main and keypad variants of a key to one action. None also covers 0, which KeysymOf
// gives for a keycode it has no entry for.
PickKey KeyOf(std::uint32_t keysym) {
    switch (keysym) {
    case 0xff51: // Left
    case 0xff96: // KP_Left
        return PickKey::Left;
    case 0xff53: // Right
    case 0xff98: // KP_Right
        return PickKey::Right;
    case 0xff52: // Up
    case 0xff97: // KP_Up
        return PickKey::Up;
    case 0xff54: // Down
    case 0xff99: // KP_Down
        return PickKey::Down;
    case 0xff0d: // Return
    case 0xff8d: // KP_Enter
    case 0x0020: // space
        return PickKey::Take;
    case 0xff1b: // Escape
        return PickKey::Cancel;
    default:
        return PickKey::None;
    }
}

// How the root window's pixels are laid out in an image the server sends.
struct PixelLayout {
    // These defaults stay in force where LayoutOf finds no format for the root's depth or no entry
    // for its visual.
    int bitsPerPixel = 32;
    bool msbFirst = false;
    std::uint32_t masks[3] = {0xff0000, 0xff00, 0xff};
};

// Bits per pixel come from the server's pixmap formats, looked up by depth, since storage can be
// wider than the depth: 24-bit pixels commonly take 32 bits. The colour masks come from the root
// window's visual, found by searching the visuals of each depth.
PixelLayout LayoutOf(xcb_connection_t* c, const xcb_screen_t& screen) {
    PixelLayout layout;
    const xcb_setup_t* setup = xcb_get_setup(c);
    layout.msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == screen.root_depth)
            layout.bitsPerPixel = f.data->bits_per_pixel;
    for (auto d = xcb_screen_allowed_depths_iterator(&screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen.root_visual) {
                layout.masks[0] = v.data->red_mask;
                layout.masks[1] = v.data->green_mask;
                layout.masks[2] = v.data->blue_mask;
            }
    return layout;
}

// Scales one colour field to 0..255 by its own maximum. With mask 0xf800 and pixel 0x8000 the
// shift is 11, the field is 16 and its maximum 31, so the result is 16 * 255 / 31 = 131; a full
// field of 31 gives exactly 255.
int Channel(std::uint32_t pixel, std::uint32_t mask) {
    // A zero mask has no lowest set bit, so the loop below would never find one.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const std::uint32_t top = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / top);
}

} // namespace

// One pick: the grabs, the loupe and the pointer's place, from the start to
// the first way out. Whatever way that is, the grabs are let go first.
class X11ScreenPicker::Session : public QAbstractNativeEventFilter {
  public:
    Session(X11ScreenPicker& owner, QWidget& window, Done done)
        : owner_(owner), window_(&window), done_(std::move(done)) {}

    // Covers a session destroyed while its pick is still running; after Finish there is nothing
    // left to let go.
    ~Session() override { Release(); }

    // Takes the pointer and keyboard; false (with why) when the server refuses.
    bool Start(QString& why) {
        c_ = x11::Connection();
        if (!c_) {
            why = QStringLiteral("Not on an X display");
            return false;
        }
        // The first screen is only the fallback: the window's geometry names the root it lives on,
        // and the loop switches to the screen with that root. The grab, the pixel layout and the
        // image reads all depend on this choice.
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        const auto own = static_cast<xcb_window_t>(TopLevelWinId(*window_));
        if (const auto geometry =
                Owned(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, own), nullptr)))
            for (auto s = xcb_setup_roots_iterator(xcb_get_setup(c_)); s.rem; xcb_screen_next(&s))
                if (s.data->root == geometry->root)
                    screen_ = s.data;
        layout_ = LayoutOf(c_, *screen_);
        ReadKeyboardMap();

        // Glyphs of the X cursor font come in pairs, the shape and then its mask, hence 34 and 35.
        // The cross is black with a white outline, to show on light and dark ground. The font can
        // be closed at once, as the cursor no longer needs it.
        const xcb_font_t font = xcb_generate_id(c_);
        xcb_open_font(c_, font, 6, "cursor");
        cursor_ = xcb_generate_id(c_);
        constexpr std::uint16_t CrossHair = 34; // XC_crosshair
        xcb_create_glyph_cursor(c_, cursor_, font, font, CrossHair, CrossHair + 1, 0, 0, 0, 0xffff,
                                0xffff, 0xffff);
        xcb_close_font(c_, font);

        // The pointer over every window, reported on the root; the keys to the
        // picker's own window, which holds the focus already, so that the
        // window system sees no change of focus.
        const auto pointer = Owned(xcb_grab_pointer_reply(
            c_,
            xcb_grab_pointer(c_, 0, screen_->root,
                             XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                 XCB_EVENT_MASK_POINTER_MOTION,
                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, cursor_,
                             XCB_CURRENT_TIME),
            nullptr));
        // A refusal just returns: Pick then calls Finish, whose Release frees the cursor and any
        // grab already made. The held flags are set only after success, so only grabs this session
        // owns are undone.
        if (!pointer || pointer->status != XCB_GRAB_STATUS_SUCCESS) {
            why = QStringLiteral("Another program holds the pointer");
            return false;
        }
        pointerHeld_ = true;
        const auto keys = Owned(
            xcb_grab_keyboard_reply(c_,
                                    xcb_grab_keyboard(c_, 0, own, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr));
        if (!keys || keys->status != XCB_GRAB_STATUS_SUCCESS) {
            why = QStringLiteral("Another program holds the keyboard");
            return false;
        }
        keyboardHeld_ = true;
        xcb_flush(c_);

        QCoreApplication::instance()->installNativeEventFilter(this);
        filtering_ = true;
        // Whatever takes the picker's focus away ends the pick: the user
        // has turned to something else.
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &loupe_,
                         [this](QWindow* focus) {
                             // Focus on the picker's own window is not a change that matters. The
                             // loupe is the context object of these connections, so Release can
                             // cut them all by naming it.
                             if (!window_ || focus != window_->windowHandle())
                                 Finish({PickOutcome::Kind::Cancelled, {}, {}});
                         });
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &loupe_,
                         [this](Qt::ApplicationState state) {
                             if (state != Qt::ApplicationActive)
                                 Finish({PickOutcome::Kind::Cancelled, {}, {}});
                         });
        QObject::connect(window_, &QObject::destroyed, &loupe_, [this] {
            Finish({PickOutcome::Kind::Cancelled, {}, {}});
        });

        // Shows the loupe right away; without this it would appear only at the first movement of
        // the mouse.
        const auto at =
            Owned(xcb_query_pointer_reply(c_, xcb_query_pointer(c_, screen_->root), nullptr));
        if (at)
            MoveTo(QPoint(at->root_x, at->root_y));
        return true;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        // Once done_ is empty the pick is over, though the session may live until the timer runs;
        // events then go to Qt as usual.
        if (type != "xcb_generic_event_t" || !done_)
            return false;
        // Called from Qt's event dispatch, where no exception may pass: a
        // failure ends the pick and lets go of everything.
        try {
            // True keeps the event from Qt, so clicks and keys of the pick do not also work the
            // program's own controls.
            return Handle(message);
        } catch (const std::exception& e) {
            Finish({PickOutcome::Kind::Failed, {}, QString::fromLocal8Bit(e.what())});
        } catch (...) {
            Finish({PickOutcome::Kind::Failed, {}, QStringLiteral("The pick failed")});
        }
        return true;
    }

    bool Handle(void* message) {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit only marks events that a client sent with SendEvent; without it the rest is
        // the event's type.
        switch (event->response_type & 0x7f) {
        case XCB_MOTION_NOTIFY: {
            const auto* motion = static_cast<const xcb_motion_notify_event_t*>(message);
            MoveTo(QPoint(motion->root_x, motion->root_y));
            return true;
        }
        case XCB_BUTTON_PRESS: {
            const auto* press = static_cast<const xcb_button_press_event_t*>(message);
            if (press->detail == XCB_BUTTON_INDEX_1)
                Take(QPoint(press->root_x, press->root_y));
            else if (press->detail == XCB_BUTTON_INDEX_3)
                Finish({PickOutcome::Kind::Cancelled, {}, {}});
            // The other buttons, the wheel among them (X reports it as buttons 4 and 5), are
            // swallowed without effect.
            return true;
        }
        case XCB_BUTTON_RELEASE:
        case XCB_KEY_RELEASE:
            return true;
        case XCB_KEY_PRESS: {
            const auto* press = static_cast<const xcb_key_press_event_t*>(message);
            switch (KeyOf(KeysymOf(press->detail))) {
            case PickKey::Left:
                Nudge(-1, 0);
                break;
            case PickKey::Right:
                Nudge(1, 0);
                break;
            case PickKey::Up:
                Nudge(0, -1);
                break;
            case PickKey::Down:
                Nudge(0, 1);
                break;
            case PickKey::Take:
                // Uses the last place a motion event reported, not a fresh query of the pointer.
                Take(at_);
                break;
            case PickKey::Cancel:
                Finish({PickOutcome::Kind::Cancelled, {}, {}});
                break;
            case PickKey::None:
                break;
            }
            return true;
        }
        // Everything else, such as expose events, must reach Qt, or the loupe and the other
        // windows would not be repainted during the pick.
        default:
            return false;
        }
    }

    // Lets go of everything and hands `outcome` on, once.
    void Finish(const PickOutcome& outcome) {
        // Several ways out can fire for one pick, such as a loss of focus and then of the active
        // state; only the first gets past here, so the callback is handed on once.
        if (!done_)
            return;
        Release();
        Done done = std::move(done_);
        // A moved-from callback is not sure to be empty, and an empty done_ is the mark that the
        // pick has ended.
        done_ = nullptr;
        // Ended only schedules the deletion, so this object still exists while the calls that led
        // here return.
        owner_.Ended(this, outcome, std::move(done));
    }

    PickLoupe& Loupe() { return loupe_; }

  private:
    // Runs from Finish and again from the destructor, so each step checks or clears its own state
    // and a second run does no harm. It also has to cope with a Start that stopped halfway.
    void Release() {
        if (filtering_) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
            filtering_ = false;
        }
        // Cut before the loupe is hidden and the grabs end, so that changes of focus these cause
        // do not come back as a cancel.
        QObject::disconnect(qApp, nullptr, &loupe_, nullptr);
        if (window_)
            QObject::disconnect(window_, nullptr, &loupe_, nullptr);
        loupe_.hide();
        // Without a connection no grab or cursor was made, but the filter, the signals and the
        // loupe above are still dealt with.
        if (!c_)
            return;
        if (pointerHeld_)
            xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
        if (keyboardHeld_)
            xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
        pointerHeld_ = keyboardHeld_ = false;
        if (cursor_) {
            xcb_free_cursor(c_, cursor_);
            cursor_ = 0;
        }
        // Requests wait in xcb's buffer; unsent, the ungrabs would leave the user's mouse and
        // keyboard held.
        xcb_flush(c_);
    }

    // Reads the whole keyboard table once, so a key press needs no round trip to the server. If
    // the reply fails, keysyms_ stays empty and no key acts, while the mouse still works.
    void ReadKeyboardMap() {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        minKeycode_ = setup->min_keycode;
        // The range includes both ends: keycodes 8 to 255 make 248.
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        const auto map = Owned(xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, count), nullptr));
        if (!map || !map->keysyms_per_keycode)
            return;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        const int perCode = map->keysyms_per_keycode;
        const int total = xcb_get_keyboard_mapping_keysyms_length(map.get());
        // The reply is one flat array with perCode keysyms for each keycode in turn; with 7 per
        // code, the third keycode starts at index 14.
        for (int i = 0; i + perCode <= total; i += perCode) {
            // The keypad's arrows and Enter share their keys with the digits:
            // the unshifted keysym is the arrow only with Num Lock off, but
            // either column names the key.
            std::uint32_t sym = syms[i];
            if (KeyOf(sym) == PickKey::None && perCode > 1 && KeyOf(syms[i + 1]) != PickKey::None)
                sym = syms[i + 1];
            // One entry is pushed per keycode, even for keys the pick ignores, because KeysymOf
            // finds an entry by its position.
            keysyms_.push_back(sym);
        }
    }

    std::uint32_t KeysymOf(xcb_keycode_t code) const {
        // With a lowest keycode of 8, code 113 is entry 105. A code below the lowest would wrap to
        // a huge index here, which the test below turns away.
        const std::size_t i = static_cast<std::size_t>(code - minKeycode_);
        return code >= minKeycode_ && i < keysyms_.size() ? keysyms_[i] : 0;
    }

    // The Span x Span pixels around `at`; those off the screen black.
    QImage Around(const QPoint& at) const {
        // The square starts Half pixels left of and above the point, so the point itself lands at
        // (Half, Half), where Take reads it.
        constexpr int Half = PickLoupe::Span / 2;
        QImage pixels(PickLoupe::Span, PickLoupe::Span, QImage::Format_RGB32);
        pixels.fill(Qt::black);
        const QRect root(0, 0, screen_->width_in_pixels, screen_->height_in_pixels);
        const QRect want = QRect(at - QPoint(Half, Half), QSize(PickLoupe::Span, PickLoupe::Span));
        // The server rejects an image request that reaches outside the root window, so only the
        // overlap is asked for. If Span were 11 and the point (0, 0), the wanted square would
        // start at -5, the overlap would be 6 pixels wide, and its first column would be drawn at
        // 0 - (-5) = 5.
        const QRect part = want & root;
        if (part.isEmpty())
            return pixels;
        const auto image = Owned(xcb_get_image_reply(
            c_,
            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root,
                          static_cast<std::int16_t>(part.x()), static_cast<std::int16_t>(part.y()),
                          static_cast<std::uint16_t>(part.width()),
                          static_cast<std::uint16_t>(part.height()), ~0u),
            nullptr));
        if (!image)
            return pixels;
        const std::uint8_t* data = xcb_get_image_data(image.get());
        const int length = xcb_get_image_data_length(image.get());
        const int bytes = layout_.bitsPerPixel / 8;
        // Only pixels of two to four whole bytes are decoded; for others the square stays black.
        if (bytes < 2 || bytes > 4 || part.height() == 0)
            return pixels;
        // Rows may be padded, so the stride is taken from the data's length and not from the
        // width: 11 pixels of 2 bytes are 22 bytes, but with rows padded to 32 bits each takes 24.
        const int stride = length / part.height();
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x) {
                const std::uint8_t* p = data + y * stride + x * bytes;
                if (p + bytes > data + length)
                    continue;
                std::uint32_t v = 0;
                for (int b = 0; b < bytes; ++b) {
                    // Gathers the bytes from the most significant down, whatever the server's
                    // order. Least significant first, the bytes 33 22 11 00 (hex) are read from
                    // the last back and give 0x00112233.
                    const int index = layout_.msbFirst ? b : bytes - 1 - b;
                    v = (v << 8) | p[index];
                }
                pixels.setPixelColor(part.x() - want.x() + x, part.y() - want.y() + y,
                                     QColor(Channel(v, layout_.masks[0]),
                                            Channel(v, layout_.masks[1]),
                                            Channel(v, layout_.masks[2])));
            }
        return pixels;
    }

    // The single place that updates at_, so the loupe and the pixel the take key uses stay in
    // step.
    void MoveTo(const QPoint& at) {
        at_ = at;
        loupe_.ShowAt(Around(at), at);
    }

    // With no destination window the warp is relative to the pointer's present place. at_ is left
    // alone here; the motion event that follows brings it up to date through MoveTo.
    void Nudge(int dx, int dy) {
        // The pointer moves by one of the screen's own pixels, however
        // coarse Qt's coordinates are; the motion it makes moves the loupe.
        xcb_warp_pointer(c_, XCB_NONE, XCB_NONE, 0, 0, 0, 0, static_cast<std::int16_t>(dx),
                         static_cast<std::int16_t>(dy));
        xcb_flush(c_);
    }

    // Reads the screen afresh instead of reusing the loupe's picture, so the colour is that of the
    // moment of taking. The read comes before Finish, which releases the session's hold.
    void Take(const QPoint& at) {
        const QColor colour = Around(at).pixelColor(PickLoupe::Span / 2, PickLoupe::Span / 2);
        Finish({PickOutcome::Kind::Taken, colour, {}});
    }

    X11ScreenPicker& owner_;
    // Turns null when the window is destroyed, which the focus handler and Release check for.
    QPointer<QWidget> window_;
    Done done_;
    // Also the context of the signal connections, so they end with the session at the latest.
    PickLoupe loupe_;
    xcb_connection_t* c_ = nullptr;
    const xcb_screen_t* screen_ = nullptr;
    PixelLayout layout_;
    xcb_cursor_t cursor_ = 0;
    bool pointerHeld_ = false, keyboardHeld_ = false, filtering_ = false;
    std::uint8_t minKeycode_ = 0;
    std::vector<std::uint32_t> keysyms_;
    // The pointer's last known place in the root window's pixels, not in Qt's scaled coordinates.
    QPoint at_;
};

X11ScreenPicker::X11ScreenPicker() = default;

// Defined here because deleting session_ needs the complete Session type, which the header only
// declares.
X11ScreenPicker::~X11ScreenPicker() = default;

QString X11ScreenPicker::Unavailable() {
    return x11::Connection() ? QString() : QStringLiteral("Not on an X display");
}

void X11ScreenPicker::Pick(QWidget& window, Done done) {
    // A second call during a pick is ignored and its callback is never called. This holds until
    // the timer in Ended has cleared the session.
    if (session_)
        return;
    // Stored before Start runs, since Start can already lead to Finish, and Ended recognises the
    // session by comparing it with session_.
    session_ = std::make_unique<Session>(*this, window, std::move(done));
    QString why;
    bool started = false;
    try {
        started = session_->Start(why);
    } catch (...) {
        // The callback still gets a failed outcome, later from the timer, besides the exception
        // that goes on to the caller.
        session_->Finish({PickOutcome::Kind::Failed, {}, QStringLiteral("The pick failed")});
        throw;
    }
    if (!started)
        session_->Finish({PickOutcome::Kind::Failed, {}, why});
}

// Null when no session exists; the pointer is valid only as long as the session is.
PickLoupe* X11ScreenPicker::Loupe() const {
    return session_ ? &session_->Loupe() : nullptr;
}

void X11ScreenPicker::Ended(Session* session, const PickOutcome& outcome, Done done) {
    // The session goes once the event that ended it is handled, and `done`
    // runs after that, with nothing held.
    QTimer::singleShot(0, qApp, [this, session, outcome, done = std::move(done)] {
        // The session is cleared before the callback runs, so the callback may start a new pick;
        // with session_ still set, Pick would ignore it.
        if (session_.get() == session)
            session_.reset();
        done(outcome);
    });
}

} // namespace ccp
