// A stand-in for the desktop portal's screenshot service on a private session
// bus, answering PickColor as told on its command line:
//   standin_portal pick R G B   the user picked the colour (components 0 to 1)
//   standin_portal cancel       the user cancelled (response 1)
//   standin_portal fail         the portal failed (response 2)
//   standin_portal old          a screenshot service of version 1, without PickColor
// It prints "ready" once it owns the portal's name.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTimer>

#include <cstdio>

namespace {

const QString Path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Screenshot = QStringLiteral("org.freedesktop.portal.Screenshot");

class Portal : public QDBusVirtualObject {
  public:
    explicit Portal(QStringList how) : how_(std::move(how)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        if (message.member() == QLatin1String("Get") && message.arguments().size() == 2 &&
            message.arguments()[0].toString() == Screenshot &&
            message.arguments()[1].toString() == QLatin1String("version")) {
            const uint version = how_.first() == QLatin1String("old") ? 1 : 2;
            bus.send(message.createReply(QVariant::fromValue(QDBusVariant(version))));
            return true;
        }
        if (message.interface() != Screenshot || message.member() != QLatin1String("PickColor") ||
            how_.first() == QLatin1String("old"))
            return false;
        const auto options = qdbus_cast<QVariantMap>(message.arguments().value(1));
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString handle =
            QStringLiteral("%1/request/%2/%3")
                .arg(Path, sender, options.value(QStringLiteral("handle_token")).toString());
        bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
        // The user takes a moment over the compositor's picker.
        QTimer::singleShot(50, [this, bus, handle] { Respond(bus, handle); });
        return true;
    }

  private:
    void Respond(QDBusConnection bus, const QString& handle) {
        QDBusMessage response = QDBusMessage::createSignal(
            handle, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        QVariantMap results;
        uint code = 2;
        if (how_.first() == QLatin1String("pick") && how_.size() == 4) {
            QDBusArgument colour;
            colour.beginStructure();
            colour << how_[1].toDouble() << how_[2].toDouble() << how_[3].toDouble();
            colour.endStructure();
            results.insert(QStringLiteral("color"), QVariant::fromValue(colour));
            code = 0;
        } else if (how_.first() == QLatin1String("cancel")) {
            code = 1;
        }
        response << code << results;
        bus.send(response);
    }

    QStringList how_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList how = app.arguments().mid(1);
    if (how.isEmpty())
        return 2;
    QDBusConnection bus = QDBusConnection::sessionBus();
    Portal portal(how);
    if (!bus.registerVirtualObject(Path, &portal) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
