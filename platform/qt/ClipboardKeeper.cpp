#include "platform/qt/ClipboardKeeper.h"
#include "platform/qt/X11.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>

namespace ccp {

namespace {

#ifdef CCP_HAVE_XCB
// Whether the program is on X11 and no clipboard manager runs there: none
// owns the CLIPBOARD_MANAGER selection.
bool X11WithoutClipboardManager() {
    xcb_connection_t* c = x11::Connection();
    if (!c)
        return false;
    const xcb_atom_t manager = x11::Atom(c, "CLIPBOARD_MANAGER");
    if (manager == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, manager), nullptr), &std::free);
    return owner && owner->owner == XCB_NONE;
}
#else
bool X11WithoutClipboardManager() {
    return false;
}
#endif

} // namespace

qint64 ClipboardKeeper::KeepAfterExit() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !clipboard->ownsClipboard() || !X11WithoutClipboardManager())
        return 0;
    const QString text = clipboard->text();
    qint64 keeper = 0;
    if (text.isEmpty() ||
        !QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                 {QString::fromLatin1(KeeperOption), text}, QString(), &keeper))
        return 0;
    // Until the keeper holds it, a paste would find no owner at all.
    QElapsedTimer waited;
    waited.start();
    while (clipboard->ownsClipboard() && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return keeper;
}

int ClipboardKeeper::Serve(int& argc, char** argv, const QString& text) {
    QGuiApplication app(argc, argv);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    // Another program's copy takes the clipboard from us: nothing is left to
    // serve.
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    return app.exec();
}

} // namespace ccp
