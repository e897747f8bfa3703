#include "platform/qt/ClipboardKeeper.h"
#include "platform/qt/WaylandSelection.h"
#include "platform/qt/X11.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#if defined(CCP_HAVE_WAYLAND) || defined(CCP_HAVE_XCB)
#define CCP_HAVE_KEEPER
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;
#endif

#include <cstring>
#include <string>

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

#ifdef CCP_HAVE_KEEPER
// Starts the keeper on `platform` ("xcb", "wayland": it chooses its clipboard
// by the platform it is told, as Qt does), in a session of its own, since the
// terminal the program was started from may close. The text goes through a
// pipe: a command line is open to every user in /proc, and holds no more than
// 128 KiB. `ready`, when given, receives the read end of a pipe on the
// keeper's standard output. The keeper's process number, or 0.
pid_t StartKeeper(const std::string& text, const char* platform, int* ready) {
    int input[2], output[2] = {-1, -1};
    if (pipe2(input, O_CLOEXEC) != 0)
        return 0;
    if (ready && pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return 0;
    }
    const std::string program = QCoreApplication::applicationFilePath().toStdString();
    std::vector<char*> argv{const_cast<char*>(program.c_str()),
                            const_cast<char*>(ClipboardKeeper::KeeperOption), nullptr};
    const std::string platformVariable = std::string("QT_QPA_PLATFORM=") + platform;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.push_back(*e);
    env.push_back(const_cast<char*>(platformVariable.c_str()));
    env.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, input[0], STDIN_FILENO);
    if (ready)
        posix_spawn_file_actions_adddup2(&files, output[1], STDOUT_FILENO);
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t keeper = 0;
    const int spawned =
        posix_spawn(&keeper, program.c_str(), &files, &attributes, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    close(input[0]);
    if (ready) {
        close(output[1]);
        *ready = output[0];
    }
    // The keeper reads it all before anything else, so the write waits only
    // for its start. One that has ended already says EPIPE, not a signal.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    bool written = spawned == 0;
    for (std::size_t at = 0; written && at < text.size();) {
        const ssize_t n = write(input[1], text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        at += written ? static_cast<std::size_t>(n) : 0;
    }
    close(input[1]);
    sigaction(SIGPIPE, &old, nullptr);
    if (spawned != 0)
        return 0;
    if (!written) {
        kill(keeper, SIGTERM);
        (void)waitpid(keeper, nullptr, 0);
        return 0;
    }
    return keeper;
}
#endif

#ifdef CCP_HAVE_WAYLAND
// Starts the keeper on the compositor the program uses and waits until it
// says that it holds the clipboard: no paste may find the clipboard empty
// between the program's end and the keeper's start. The keeper's process
// number, or 0 when it could not take the clipboard (no data-control
// protocol) or did not say so within 2 s.
qint64 KeepOnWayland(const QString& text) {
    int ready = -1;
    const pid_t keeper = StartKeeper(text.toStdString(), "wayland", &ready);
    if (!keeper)
        return 0;
    char byte = 0;
    pollfd answer{ready, POLLIN, 0};
    const bool taken = poll(&answer, 1, 2000) == 1 && read(ready, &byte, 1) == 1;
    close(ready);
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
#ifdef CCP_HAVE_KEEPER
    const qint64 keeper = StartKeeper(text.toStdString(), "xcb", nullptr);
    if (!keeper)
        return 0;
#else
    const qint64 keeper = 0;
#endif
    // Until the keeper holds it, a paste would find no owner at all.
    QElapsedTimer waited;
    waited.start();
    while (clipboard->ownsClipboard() && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return keeper;
}

bool ClipboardKeeper::Started(int argc, char** argv) {
    return argc == 2 && std::strcmp(argv[1], KeeperOption) == 0;
}

int ClipboardKeeper::Serve(int& argc, char** argv) {
    std::string bytes;
#ifdef CCP_HAVE_KEEPER
    // All of it, before anything else: the program waits on the pipe.
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return 1;
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (const int null = open("/dev/null", O_RDONLY | O_CLOEXEC); null >= 0) {
        dup2(null, STDIN_FILENO);
        close(null);
    }
#endif
    if (bytes.empty())
        return 1;
#ifdef CCP_HAVE_WAYLAND
    // Windowless on Wayland: Qt would need a focused window to set the clipboard.
    if (qgetenv("QT_QPA_PLATFORM").startsWith("wayland"))
        return ServeWaylandSelection(bytes, STDOUT_FILENO);
#endif
    QGuiApplication app(argc, argv);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QString::fromUtf8(bytes));
    // Another program's copy takes the clipboard from us: nothing is left to
    // serve.
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    return app.exec();
}

} // namespace ccp
