#include "platform/qt/ScreenPicker.h"

#include <QGuiApplication>
#include <QTimer>

#ifdef CCP_HAVE_XCB
#include "platform/qt/X11ScreenPicker.h"
#endif
#ifdef CCP_HAVE_QTDBUS
#include "platform/qt/PortalScreenPicker.h"
#endif
#ifdef Q_OS_WIN
#include "platform/qt/Win32ScreenPicker.h"
#endif

namespace ccp {

namespace {

// Where no way to pick is known: every pick fails at once, saying why.
class NoScreenPicker : public ScreenPicker {
  public:
    explicit NoScreenPicker(QString why) : why_(std::move(why)) {}
    QString Unavailable() override { return why_; }
    void Pick(QWidget&, Done done) override {
        QTimer::singleShot(0, qApp, [done = std::move(done), why = why_] {
            done({PickOutcome::Kind::Failed, {}, why});
        });
    }

  private:
    QString why_;
};

std::unique_ptr<ScreenPicker> PlatformPicker() {
    const QString platform = QGuiApplication::platformName();
#ifdef CCP_HAVE_XCB
    if (platform == QLatin1String("xcb"))
        return std::make_unique<X11ScreenPicker>();
#endif
#ifdef CCP_HAVE_QTDBUS
    if (platform.startsWith(QLatin1String("wayland")))
        return std::make_unique<PortalScreenPicker>(QDBusConnection::sessionBus());
#endif
#ifdef Q_OS_WIN
    if (platform == QLatin1String("windows"))
        return std::make_unique<Win32ScreenPicker>();
#endif
    return std::make_unique<NoScreenPicker>(
        QStringLiteral("No screen to pick from on \"%1\"").arg(platform));
}

// Made when first asked: the services are made before the application
// object, which says which window system the program is on.
class SystemScreenPicker : public ScreenPicker {
  public:
    QString Unavailable() override { return Platform().Unavailable(); }
    void Pick(QWidget& window, Done done) override { Platform().Pick(window, std::move(done)); }

  private:
    ScreenPicker& Platform() {
        if (!platform_)
            platform_ = PlatformPicker();
        return *platform_;
    }
    std::unique_ptr<ScreenPicker> platform_;
};

} // namespace

std::unique_ptr<ScreenPicker> CreateScreenPicker() {
    return std::make_unique<SystemScreenPicker>();
}

} // namespace ccp
