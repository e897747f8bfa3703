#pragma once

#include "platform/qt/ScreenPicker.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <optional>

namespace ccp {

// Picking through the desktop portal (org.freedesktop.portal.Screenshot's
// PickColor), where only the compositor sees the screen: it draws its own
// picker and answers with the colour.
class PortalScreenPicker : public QObject, public ScreenPicker {
    Q_OBJECT

  public:
    // `bus`: the session bus the portal is on.
    explicit PortalScreenPicker(const QDBusConnection& bus);

    // Asks the portal once whether it can pick: a Screenshot service of
    // version 2 or later.
    QString Unavailable() override;
    void Pick(QWidget& window, Done done) override;

  private slots:
    void Response(uint response, const QVariantMap& results);

  private:
    void Listen(const QString& handle);
    void Finish(const PickOutcome& outcome);

    QDBusConnection bus_;
    std::optional<QString> unavailable_;
    QString handle_; // the request under way
    Done done_;
    unsigned requests_ = 0;
};

} // namespace ccp
