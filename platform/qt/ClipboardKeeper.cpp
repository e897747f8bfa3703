#include "platform/qt/ClipboardKeeper.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>

#ifdef CCP_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace ccp {

namespace {

#ifdef CCP_HAVE_XCB
// Whether a clipboard manager runs on the program's X display: it owns the
// CLIPBOARD_MANAGER selection. False when the program is not on X11.
bool X11WithoutClipboardManager() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    const char* name = "CLIPBOARD_MANAGER";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    if (!atom)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr),
        &std::free);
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
