#pragma once

#include <QString>

#include <exception>
#include <stdexcept>
#include <utility>

namespace ccp {

class MessageBoxes;

// The application's title: the caption of the error reports. Kept here, not
// as Qt's application display name, which Qt would append to the title of
// every window and dialog ("Export Colors To... — ...").
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// The text of the standard error report: the error's text, with a full stop
// appended when its last character sorts after ".".
QString ErrorReportText(const QString& message);

// Shows the standard error report for `error`: a modal box with its text,
// captioned with the application title, error icon, one OK button.
void ShowException(MessageBoxes& messages, const std::exception& error);

// Runs a handler so that no exception leaves it into Qt's frames: a failure
// ends the handler and is shown by the standard error report.
template <class Handler> void Guard(MessageBoxes& messages, Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        ShowException(messages, e);
    } catch (...) {
        ShowException(messages, std::runtime_error("Unknown error"));
    }
}

} // namespace ccp
