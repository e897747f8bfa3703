#include "chrome/ErrorReport.h"

#include "base/Errors.h"
#include "chrome/QtText.h"
#include "platform/qt/MessageBoxes.h"

#include <QGuiApplication>

#include <stdexcept>

namespace ccp {

namespace {
QString& Title() {
    static QString title;
    return title;
}
} // namespace

QString ApplicationTitle() {
    return Title();
}

void SetApplicationTitle(const QString& title) {
    Title() = title;
}

QString ErrorReportText(const QString& message) {
    if (!message.isEmpty() && message.back() > QChar('.'))
        return message + '.';
    return message;
}

void ShowException(MessageBoxes& messages, const std::exception& error) {
    // The cursor may still show a wait state set by the handler that failed.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    messages.ShowError(ApplicationTitle(), ErrorReportText(ToQt(ErrorText(error))));
}

} // namespace ccp
