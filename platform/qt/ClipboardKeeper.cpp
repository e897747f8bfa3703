#include "platform/qt/ClipboardKeeper.h"
#include "platform/qt/WaylandSelection.h"
#include "platform/qt/X11.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>

#ifdef CCP_HAVE_WAYLAND
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;
#endif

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

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

#ifdef CCP_HAVE_WAYLAND
// Starts the keeper on the compositor the program uses, with its standard
// output a pipe, and waits until it says that it holds the clipboard: no
// paste may find the clipboard empty between the program's end and the
// keeper's start. The keeper's process number, or 0 when it could not take
// the clipboard (no data-control protocol) or did not say so within 2 s.
qint64 KeepOnWayland(const QString& text) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        return 0;
    const std::string program = QCoreApplication::applicationFilePath().toStdString();
    const std::string value = text.toStdString();
    std::vector<char*> argv{const_cast<char*>(program.c_str()),
                            const_cast<char*>(ClipboardKeeper::KeeperOption),
                            const_cast<char*>(value.c_str()), nullptr};
    // The keeper chooses its clipboard by the platform it is told, as Qt does.
    static char platform[] = "QT_QPA_PLATFORM=wayland";
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.push_back(*e);
    env.push_back(platform);
    env.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, ready[1], STDOUT_FILENO);
    posix_spawnattr_init(&attributes);
    // Its own session: the terminal the program was started from may close.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t keeper = 0;
    const int spawned =
        posix_spawn(&keeper, program.c_str(), &files, &attributes, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    close(ready[1]);
    char byte = 0;
    pollfd answer{ready[0], POLLIN, 0};
    const bool taken = spawned == 0 && poll(&answer, 1, 2000) == 1 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (spawned != 0)
        return 0;
    if (!taken) {
        (void)waitpid(keeper, nullptr, WNOHANG);
        return 0;
    }
    return keeper;
}
#else
qint64 KeepOnWayland(const QString&) {
    return 0;
}
#endif

} // namespace

qint64 ClipboardKeeper::KeepAfterExit() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !clipboard->ownsClipboard())
        return 0;
    const QString text = clipboard->text();
    if (text.isEmpty())
        return 0;
    if (OnWayland())
        return KeepOnWayland(text);
    if (!X11WithoutClipboardManager())
        return 0;
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments({QString::fromLatin1(KeeperOption), text});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(env);
    qint64 keeper = 0;
    if (!process.startDetached(&keeper))
        return 0;
    // Until the keeper holds it, a paste would find no owner at all.
    QElapsedTimer waited;
    waited.start();
    while (clipboard->ownsClipboard() && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return keeper;
}

int ClipboardKeeper::Serve(int& argc, char** argv, const QString& text) {
#ifdef CCP_HAVE_WAYLAND
    // Windowless on Wayland: Qt would need a focused window to set the clipboard.
    if (qgetenv("QT_QPA_PLATFORM").startsWith("wayland"))
        return ServeWaylandSelection(text.toStdString(), STDOUT_FILENO);
#endif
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
