/*
 * Asks the desktop portal over D-Bus for a colour and turns its answer into one PickOutcome. Pick
 * stores the callback, subscribes to the request's Response signal and only then sends the call.
 * Either an error reply or Response leads to Finish, which drops the subscription and queues the
 * callback. The stored callback also marks a pick as under way, and the handle names the one
 * request listened to.
 */
#include "platform/qt/PortalScreenPicker.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ccp {

namespace {

const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString Path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Screenshot = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString Request = QStringLiteral("org.freedesktop.portal.Request");

// A portal that is there answers at once; one that is being started by the
// bus takes a moment more.
constexpr int CheckMilliseconds = 5000;

// Clamping first keeps a value slightly out of range from leaving 0 to 255; 0.5 becomes 127.5 and
// rounds to 128.
int Component(double value) {
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

// The colour of a PickColor answer: "color", three doubles from 0 to 1.
std::optional<QColor> ColourOf(const QVariantMap& results) {
    const auto found = results.find(QStringLiteral("color"));
    if (found == results.end() || !found->canConvert<QDBusArgument>())
        return std::nullopt;
    const auto argument = found->value<QDBusArgument>();
    // The signature is checked before reading, since extracting doubles from an argument of
    // another shape would not give a colour.
    if (argument.currentSignature() != QLatin1String("(ddd)"))
        return std::nullopt;
    double r = 0, g = 0, b = 0;
    argument.beginStructure();
    argument >> r >> g >> b;
    argument.endStructure();
    return QColor(Component(r), Component(g), Component(b));
}

} // namespace

PortalScreenPicker::PortalScreenPicker(const QDBusConnection& bus) : bus_(bus) {}

// Blocks for up to CheckMilliseconds on the first call. That verdict, good or bad, is kept for the
// object's life, with an empty string meaning that a pick can be tried.
QString PortalScreenPicker::Unavailable() {
    if (unavailable_)
        return *unavailable_;
    if (!bus_.isConnected())
        return *(unavailable_ = QStringLiteral("No session bus to ask a desktop portal on"));
    QDBusMessage ask = QDBusMessage::createMethodCall(
        Service, Path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << Screenshot << QStringLiteral("version");
    const QDBusMessage answer = bus_.call(ask, QDBus::Block, CheckMilliseconds);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        const QString error = answer.errorName();
        // These four errors mean that nobody answered on the bus; another error is taken as a
        // portal without the Screenshot interface.
        if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
            error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
            error == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
            return *(unavailable_ = QStringLiteral("No desktop portal runs to pick colours"));
        return *(unavailable_ = QStringLiteral("The desktop portal has no screen picker"));
    }
    const QVariant version = answer.arguments().isEmpty()
                                 ? QVariant()
                                 : answer.arguments().first().value<QDBusVariant>().variant();
    // A missing or unreadable version converts to 0 and so is refused here too.
    if (version.toUInt() < 2)
        return *(unavailable_ = QStringLiteral("The desktop portal cannot pick colours"));
    return *(unavailable_ = QString());
}

void PortalScreenPicker::Pick(QWidget&, Done done) {
    if (done_)
        return;
    done_ = std::move(done);
    // The answer comes as a signal of the request's object, whose path the
    // portal makes from our name on the bus and a token of ours: listened
    // for before asking, it cannot come before we listen.
    const QString token = QStringLiteral("ccp%1").arg(++requests_);
    // The first pick on connection :1.42 drops the colon, turns the dot into an underscore and
    // listens at /org/freedesktop/portal/desktop/request/1_42/ccp1.
    QString sender = bus_.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    Listen(QStringLiteral("%1/request/%2/%3").arg(Path, sender, token));

    QDBusMessage ask =
        QDBusMessage::createMethodCall(Service, Path, Screenshot, QStringLiteral("PickColor"));
    ask << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                // This reply only names the request; the colour comes through Response. If
                // Response has already ended the pick, done_ is empty and the path must not be
                // listened to again.
                const QDBusPendingReply<QDBusObjectPath> reply = *call;
                if (reply.isError()) {
                    Finish({PickOutcome::Kind::Failed,
                            {},
                            QStringLiteral("The desktop portal could not pick a colour")});
                    return;
                }
                // A portal older than handle tokens names its own request.
                if (done_ && reply.value().path() != handle_)
                    Listen(reply.value().path());
            });
}

// Drops the previous subscription first, so that at most one request is heard. An empty handle
// just stops listening.
void PortalScreenPicker::Listen(const QString& handle) {
    if (!handle_.isEmpty())
        bus_.disconnect(Service, handle_, Request, QStringLiteral("Response"), this,
                        SLOT(Response(uint, QVariantMap)));
    handle_ = handle;
    if (!handle_.isEmpty())
        bus_.connect(Service, handle_, Request, QStringLiteral("Response"), this,
                     SLOT(Response(uint, QVariantMap)));
}

void PortalScreenPicker::Response(uint response, const QVariantMap& results) {
    // A signal delivered after the pick has ended finds no callback and is ignored.
    if (!done_)
        return;
    // 0: picked; 1: the user cancelled; anything else: it failed.
    if (response == 1) {
        Finish({PickOutcome::Kind::Cancelled, {}, {}});
        return;
    }
    // An answer of 0 without a readable colour ends as a failure, just as an error code does.
    const std::optional<QColor> colour = response == 0 ? ColourOf(results) : std::nullopt;
    if (!colour) {
        Finish({PickOutcome::Kind::Failed,
                {},
                QStringLiteral("The desktop portal could not pick a colour")});
        return;
    }
    Finish({PickOutcome::Kind::Taken, *colour, {}});
}

// done_ is emptied before the callback runs, so the callback may start another pick. It is set to
// null explicitly because a moved-from std::function has no specified state. With this as the
// timer's context, the callback is dropped if the picker is destroyed first.
void PortalScreenPicker::Finish(const PickOutcome& outcome) {
    Listen({});
    Done done = std::move(done_);
    done_ = nullptr;
    if (done)
        QTimer::singleShot(0, this, [done = std::move(done), outcome] { done(outcome); });
}

} // namespace ccp
