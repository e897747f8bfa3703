// The keeper of the copied colour, on a real X server: after the program's
// end the literal can still be pasted, until another program copies.
#include "platform/qt/ClipboardKeeper.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Whether the process runs: an ended one nobody has reaped yet (a container's
// first process may reap nothing) counts as ended.
bool Alive(qint64 pid) {
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto end = line.rfind(')');
    return end == std::string::npos || end + 2 >= line.size() || line[end + 2] != 'Z';
}

// xclip on the clipboard with `options`, given `input`: what it printed.
std::string XClip(const QStringList& options, const std::string& input) {
    QProcess xclip;
    xclip.start("xclip", QStringList{"-selection", "clipboard"} + options);
    if (!xclip.waitForStarted(5000))
        return "no xclip";
    xclip.write(input.data(), static_cast<qint64>(input.size()));
    xclip.closeWriteChannel();
    // Copying, it stays behind as the owner; it prints nothing.
    std::string out;
    QElapsedTimer waited;
    waited.start();
    while (xclip.state() != QProcess::NotRunning && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        xclip.waitForFinished(20);
    }
    out += xclip.readAllStandardOutput().toStdString();
    return out;
}

// The text another client of the display gets when it pastes.
QString Paste() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard->text();
}

// A long text is served whole, and it never shows in the keeper's command
// line, which every user of the machine may read.
TEST(ClipboardKeeperTest, ALongTextIsKeptWholeAndOutOfSight) {
    std::string text; // past a pipe's buffer, within what a command line may hold
    while (text.size() < 100 * 1024)
        text += "$0000FFFF ";
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    const qint64 keeper = ccp::ClipboardKeeper::KeepAfterExit();
    ASSERT_TRUE(Alive(keeper));
    std::ifstream file("/proc/" + std::to_string(keeper) + "/cmdline", std::ios::binary);
    const std::string commandLine{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(commandLine.find("$0000FFFF"), std::string::npos);
    const std::string pasted = XClip({"-o"}, "");
    EXPECT_EQ(pasted.size(), text.size());
    EXPECT_TRUE(pasted == text);
    ::kill(static_cast<pid_t>(keeper), SIGTERM);
}

TEST(ClipboardKeeperTest, TheCopiedLiteralOutlivesTheProgramUntilSomethingElseIsCopied) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("$00000080");
    ASSERT_TRUE(clipboard->ownsClipboard());
    const qint64 keeper = ccp::ClipboardKeeper::KeepAfterExit();
    ASSERT_TRUE(Alive(keeper));
    EXPECT_FALSE(clipboard->ownsClipboard()) << "the keeper holds it before the program ends";
    EXPECT_EQ(Paste(), "$00000080");

    // Another program copies: one started now, as a user's next copy comes
    // with the server's time of now (this process's last event may be older
    // than the keeper's copy, and the server would ignore its claim).
    ASSERT_EQ(XClip({"-i"}, "something else"), "");
    QElapsedTimer waited;
    waited.start();
    // A sanitized keeper takes its time over its leak check as it ends.
    while (Alive(keeper) && waited.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    EXPECT_FALSE(Alive(keeper)) << "the keeper ends once another copy takes the clipboard";
    // What is pasted now is the other program's.
    waited.restart();
    while (Paste() != "something else" && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(Paste(), "something else");
}

// With a clipboard manager on the display, Qt hands it the clipboard as the
// program ends: no keeper is started.
TEST(ClipboardKeeperTest, AClipboardManagerIsLeftToDoItsJob) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const char* name = "CLIPBOARD_MANAGER";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    ASSERT_TRUE(atom);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t manager = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, manager, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c, manager, atom->atom, XCB_CURRENT_TIME);
    xcb_flush(c);

    QGuiApplication::clipboard()->setText("$00FF0000");
    EXPECT_EQ(ccp::ClipboardKeeper::KeepAfterExit(), 0);
    EXPECT_TRUE(QGuiApplication::clipboard()->ownsClipboard());
    xcb_destroy_window(c, manager);
    xcb_flush(c);
}

} // namespace

// A test program on an X server of its own; started again as the keeper.
int main(int argc, char** argv) {
    if (ccp::ClipboardKeeper::Started(argc, argv)) {
        int keeperArgc = 1;
        return ccp::ClipboardKeeper::Serve(keeperArgc, argv);
    }
    qputenv("QT_QPA_PLATFORM", "xcb"); // the keeper is an X11 matter: xvfb-run gives a display
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
