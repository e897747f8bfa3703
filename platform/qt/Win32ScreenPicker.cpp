#include "platform/qt/Win32ScreenPicker.h"

#include "platform/qt/PickLoupe.h"
#include "platform/qt/WindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <windows.h>

#include <exception>

namespace ccp {

namespace {

// The Span x Span pixels around `at` from the screen's device context; those
// off every screen come back black, as GetPixel gives CLR_INVALID there.
QImage Around(const POINT& at) {
    constexpr int Half = PickLoupe::Span / 2;
    QImage pixels(PickLoupe::Span, PickLoupe::Span, QImage::Format_RGB32);
    pixels.fill(Qt::black);
    HDC screen = GetDC(nullptr);
    if (!screen)
        return pixels;
    for (int y = 0; y < PickLoupe::Span; ++y)
        for (int x = 0; x < PickLoupe::Span; ++x) {
            const COLORREF c = GetPixel(screen, at.x - Half + x, at.y - Half + y);
            if (c != CLR_INVALID)
                pixels.setPixelColor(x, y, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    ReleaseDC(nullptr, screen);
    return pixels;
}

} // namespace

// One pick: the capture, the mouse hook, the cursor and the loupe, from the
// start to the first way out; whatever way that is, all are let go first.
// The capture alone hands the program the mouse only over its own windows
// (over another program's, only while a button is down), so a low-level
// mouse hook follows the pointer over every window and keeps the click that
// takes the colour from the window beneath it.
class Win32ScreenPicker::Session : public QAbstractNativeEventFilter {
  public:
    Session(Win32ScreenPicker& owner, QWidget& window, Done done)
        : owner_(owner), window_(&window), done_(std::move(done)) {}

    ~Session() override { Release(); }

    // False (with why) when the mouse cannot be followed.
    bool Start(QString& why) {
        hwnd_ = reinterpret_cast<HWND>(TopLevelWinId(*window_));
        active_ = this;
        hook_ = SetWindowsHookExW(WH_MOUSE_LL, &Session::MouseHook, GetModuleHandleW(nullptr), 0);
        if (!hook_) {
            why = QStringLiteral("The mouse cannot be followed (error %1)").arg(GetLastError());
            return false;
        }
        QCoreApplication::instance()->installNativeEventFilter(this);
        filtering_ = true;
        SetCapture(hwnd_);
        captured_ = true;
        QGuiApplication::setOverrideCursor(Qt::CrossCursor);
        cursorSet_ = true;
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &loupe_,
                         [this](Qt::ApplicationState state) {
                             if (state != Qt::ApplicationActive)
                                 Finish({PickOutcome::Kind::Cancelled, {}, {}});
                         });
        QObject::connect(window_, &QObject::destroyed, &loupe_, [this] {
            Finish({PickOutcome::Kind::Cancelled, {}, {}});
        });
        POINT at{};
        if (GetCursorPos(&at))
            MoveTo(at);
        return true;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "windows_generic_MSG" || !done_)
            return false;
        // Called from Qt's event dispatch, where no exception may pass: a
        // failure ends the pick and lets go of everything.
        try {
            return Handle(static_cast<const MSG*>(message));
        } catch (const std::exception& e) {
            Finish({PickOutcome::Kind::Failed, {}, QString::fromLocal8Bit(e.what())});
        } catch (...) {
            Finish({PickOutcome::Kind::Failed, {}, QStringLiteral("The pick failed")});
        }
        return true;
    }

    // The mouse over every window, from the hook, in the screen's pixels;
    // true keeps the message from the window beneath the pointer.
    bool Mouse(WPARAM message, const POINT& at) {
        switch (message) {
        case WM_MOUSEMOVE:
            MoveTo(at);
            return false; // the pointer itself moves on
        case WM_LBUTTONDOWN:
            Take(at);
            return true;
        case WM_RBUTTONDOWN:
            Finish({PickOutcome::Kind::Cancelled, {}, {}});
            return true;
        default:
            return true; // the other buttons and the wheel are the pick's too
        }
    }

    static LRESULT CALLBACK MouseHook(int code, WPARAM message, LPARAM data) {
        // A plain callback of the system's: no exception may leave it.
        if (code == HC_ACTION && active_ && active_->done_) {
            try {
                const auto* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
                if (active_->Mouse(message, event->pt))
                    return 1;
            } catch (...) {
                active_->Fail();
                return 1;
            }
        }
        return CallNextHookEx(nullptr, code, message, data);
    }

    // The keys, and what the capture still sends the window.
    bool Handle(const MSG* msg) {
        switch (msg->message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_KEYUP:
        case WM_CHAR:
            return true;
        case WM_KEYDOWN:
            switch (msg->wParam) {
            case VK_LEFT:
                Nudge(-1, 0);
                break;
            case VK_RIGHT:
                Nudge(1, 0);
                break;
            case VK_UP:
                Nudge(0, -1);
                break;
            case VK_DOWN:
                Nudge(0, 1);
                break;
            case VK_RETURN:
            case VK_SPACE: {
                POINT at{};
                Take(GetCursorPos(&at) ? at : at_);
                break;
            }
            case VK_ESCAPE:
                Finish({PickOutcome::Kind::Cancelled, {}, {}});
                break;
            default:
                break;
            }
            return true;
        case WM_CAPTURECHANGED:
            // Another window took the mouse (a system dialog, Alt+Tab): the
            // user has turned to something else.
            if (captured_ && reinterpret_cast<HWND>(msg->lParam) != hwnd_) {
                captured_ = false;
                Finish({PickOutcome::Kind::Cancelled, {}, {}});
            }
            return false;
        default:
            return false;
        }
    }

    // Ends the pick as failed where nothing may be thrown.
    void Fail() noexcept {
        try {
            Finish({PickOutcome::Kind::Failed, {}, QStringLiteral("The pick failed")});
        } catch (...) {
            Release();
        }
    }

    void Finish(const PickOutcome& outcome) {
        if (!done_)
            return;
        Release();
        Done done = std::move(done_);
        done_ = nullptr;
        owner_.Ended(this, outcome, std::move(done));
    }

    PickLoupe& Loupe() { return loupe_; }

  private:
    void Release() {
        if (hook_) {
            UnhookWindowsHookEx(hook_);
            hook_ = nullptr;
        }
        if (active_ == this)
            active_ = nullptr;
        if (filtering_) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
            filtering_ = false;
        }
        QObject::disconnect(qApp, nullptr, &loupe_, nullptr);
        if (window_)
            QObject::disconnect(window_, nullptr, &loupe_, nullptr);
        loupe_.hide();
        if (captured_) {
            captured_ = false;
            ReleaseCapture();
        }
        if (cursorSet_) {
            cursorSet_ = false;
            QGuiApplication::restoreOverrideCursor();
        }
    }

    void MoveTo(const POINT& at) {
        at_ = at;
        loupe_.ShowAt(Around(at), QPoint(at.x, at.y));
    }

    void Nudge(int dx, int dy) {
        POINT at{};
        if (!GetCursorPos(&at))
            return;
        SetCursorPos(at.x + dx, at.y + dy);
        if (GetCursorPos(&at))
            MoveTo(at);
    }

    void Take(const POINT& at) {
        const QColor colour = Around(at).pixelColor(PickLoupe::Span / 2, PickLoupe::Span / 2);
        Finish({PickOutcome::Kind::Taken, colour, {}});
    }

    Win32ScreenPicker& owner_;
    QPointer<QWidget> window_;
    Done done_;
    PickLoupe loupe_;
    HWND hwnd_ = nullptr;
    HHOOK hook_ = nullptr;
    static inline Session* active_ = nullptr; // the hook's way back to the pick
    bool captured_ = false, cursorSet_ = false, filtering_ = false;
    POINT at_{};
};

Win32ScreenPicker::Win32ScreenPicker() = default;

Win32ScreenPicker::~Win32ScreenPicker() = default;

QString Win32ScreenPicker::Unavailable() {
    return {};
}

void Win32ScreenPicker::Pick(QWidget& window, Done done) {
    if (session_)
        return;
    session_ = std::make_unique<Session>(*this, window, std::move(done));
    QString why;
    bool started = false;
    try {
        started = session_->Start(why);
    } catch (...) {
        session_->Finish({PickOutcome::Kind::Failed, {}, QStringLiteral("The pick failed")});
        throw;
    }
    if (!started)
        session_->Finish({PickOutcome::Kind::Failed, {}, why});
}

PickLoupe* Win32ScreenPicker::Loupe() const {
    return session_ ? &session_->Loupe() : nullptr;
}

void Win32ScreenPicker::Ended(Session* session, const PickOutcome& outcome, Done done) {
    QTimer::singleShot(0, qApp, [this, session, outcome, done = std::move(done)] {
        if (session_.get() == session)
            session_.reset();
        done(outcome);
    });
}

} // namespace ccp
