/*
 * Shows errors and information in modal boxes through one helper, which returns only after the box
 * closes and then reactivates the owner.
 */
#include "platform/qt/QtMessageBoxes.h"

#include "platform/qt/WindowSystem.h"

#include <QApplication>
#include <QMessageBox>

namespace ccp {

namespace {

void Show(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    // Without this Qt guesses the format, and text that looks like markup would be rendered
    // instead of shown.
    box.setTextFormat(Qt::PlainText);
    KeepTitleEmpty(box);
    if (owner)
        KeepOffTaskbar(box);
    box.exec();
    if (owner)
        owner->activateWindow();
}

} // namespace

void QtMessageBoxes::ShowError(const QString& caption, const QString& text) {
    Show(QApplication::activeWindow(), QMessageBox::Critical, caption, text);
}

void QtMessageBoxes::ShowInformation(QWidget* owner, const QString& caption, const QString& text) {
    Show(owner, QMessageBox::Information, caption, text);
}

} // namespace ccp
