/*
 * Both kinds of box go into one list in call order, so a test can check what was reported, and in
 * what sequence, without a user to dismiss anything.
 */
#pragma once

#include "platform/qt/MessageBoxes.h"

#include <QStringList>

namespace ccp::test {

// Records every box instead of showing it.
class RecordingMessageBoxes : public MessageBoxes {
  public:
    struct Box {
        QString kind; // "error" or "information"
        QString caption;
        QString text;
    };
    QList<Box> boxes;

    void ShowError(const QString& caption, const QString& text) override {
        boxes.append({"error", caption, text});
    }
    // The parent widget is dropped: a record cannot tell which window asked.
    void ShowInformation(QWidget*, const QString& caption, const QString& text) override {
        boxes.append({"information", caption, text});
    }
    QStringList Texts() const {
        QStringList t;
        for (const auto& b : boxes)
            t << b.text;
        return t;
    }
};

} // namespace ccp::test
