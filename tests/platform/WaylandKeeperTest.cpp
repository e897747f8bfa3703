// The clipboard keeper on Wayland, against a compositor stand-in of the
// test's own: a server that offers a seat and the standard data-control
// protocol, takes the keeper's clipboard, asks it for the text as a pasting
// client does, and then gives the clipboard to another client.
#include "platform/qt/WaylandSelection.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wayland-server-core.h>
#include <wayland-server-protocol.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// ext-data-control-v1 as its XML describes it, the server's side.
const wl_interface* const none[2] = {nullptr, nullptr};
// Declared first because the message tables point at the interfaces and the interfaces point back
// at the tables.
extern const wl_interface managerInterface, deviceInterface, sourceInterface, offerInterface;
const wl_interface* const sourceType[] = {&sourceInterface};
const wl_interface* const offerType[] = {&offerInterface};
// One entry for each argument of get_data_device: the interface of the new object, then that of
// the seat passed in.
const wl_interface* const deviceTypes[] = {&deviceInterface, &wl_seat_interface};
// A message's place in its table is its number on the wire, so the order must follow the protocol.
// In the signatures n is a new object, o an object, s a string, h a file descriptor, and a
// question mark allows null.
const wl_message managerRequests[] = {
    {"create_data_source", "n", const_cast<const wl_interface**>(sourceType)},
    {"get_data_device", "no", const_cast<const wl_interface**>(deviceTypes)},
    {"destroy", "", const_cast<const wl_interface**>(none)}};
const wl_message deviceRequests[] = {
    {"set_selection", "?o", const_cast<const wl_interface**>(sourceType)},
    {"destroy", "", const_cast<const wl_interface**>(none)},
    {"set_primary_selection", "?o", const_cast<const wl_interface**>(sourceType)}};
const wl_message deviceEvents[] = {
    {"data_offer", "n", const_cast<const wl_interface**>(offerType)},
    {"selection", "?o", const_cast<const wl_interface**>(offerType)},
    {"finished", "", const_cast<const wl_interface**>(none)},
    {"primary_selection", "?o", const_cast<const wl_interface**>(offerType)}};
const wl_message sourceRequests[] = {{"offer", "s", const_cast<const wl_interface**>(none)},
                                     {"destroy", "", const_cast<const wl_interface**>(none)}};
// send carries the wanted type and the descriptor to write the text to; cancelled says that the
// clipboard has passed to someone else.
const wl_message sourceEvents[] = {{"send", "sh", const_cast<const wl_interface**>(none)},
                                   {"cancelled", "", const_cast<const wl_interface**>(none)}};
const wl_message offerRequests[] = {{"receive", "sh", const_cast<const wl_interface**>(none)},
                                    {"destroy", "", const_cast<const wl_interface**>(none)}};
const wl_message offerEvents[] = {{"offer", "s", const_cast<const wl_interface**>(none)}};
// Name and version, then the number of requests with their table, then the same for events. The
// numbers must match the tables, as libwayland cannot measure them.
const wl_interface managerInterface = {
    "ext_data_control_manager_v1", 1, 3, managerRequests, 0, nullptr};
const wl_interface deviceInterface = {
    "ext_data_control_device_v1", 1, 3, deviceRequests, 4, deviceEvents};
const wl_interface sourceInterface = {
    "ext_data_control_source_v1", 1, 2, sourceRequests, 2, sourceEvents};
const wl_interface offerInterface = {
    "ext_data_control_offer_v1", 1, 2, offerRequests, 1, offerEvents};
// Positions in sourceEvents, used when posting an event.
enum : std::uint32_t { SourceSend = 0, SourceCancelled = 1 };

// What the keeper has told the stand-in.
struct Clipboard {
    // Null until the keeper's set_selection arrives; the test posts its paste and its cancellation
    // to this object.
    wl_resource* source = nullptr; // set as the clipboard
    // In the order the keeper offers them, which the test relies on to check the first.
    std::vector<std::string> types;
};

// Shared by the objects whose protocol has a destroy request: the client asks, but the server has
// to free its side.
void Destroy(wl_client*, wl_resource* resource) {
    wl_resource_destroy(resource);
}

// libwayland calls these by request number, treating the struct as a plain table of pointers. The
// members must stand in the order of sourceRequests; the same holds for the structs below.
struct SourceRequests {
    void (*offer)(wl_client*, wl_resource*, const char*);
    void (*destroy)(wl_client*, wl_resource*);
};
const SourceRequests sourceImplementation{
    [](wl_client*, wl_resource* source, const char* type) {
        // The user data is the test's Clipboard, handed from the global to the manager and from
        // there to each source and device.
        static_cast<Clipboard*>(wl_resource_get_user_data(source))->types.push_back(type);
    },
    Destroy};

struct DeviceRequests {
    void (*setSelection)(wl_client*, wl_resource*, wl_resource*);
    void (*destroy)(wl_client*, wl_resource*);
    void (*setPrimarySelection)(wl_client*, wl_resource*, wl_resource*);
};
const DeviceRequests deviceImplementation{
    [](wl_client*, wl_resource* device, wl_resource* source) {
        // Just remembers the source. Taking the clipboard needs no answer, and the primary
        // selection is ignored further down.
        static_cast<Clipboard*>(wl_resource_get_user_data(device))->source = source;
    },
    Destroy, [](wl_client*, wl_resource*, wl_resource*) {}};

struct ManagerRequests {
    void (*createDataSource)(wl_client*, wl_resource*, std::uint32_t);
    void (*getDataDevice)(wl_client*, wl_resource*, std::uint32_t, wl_resource*);
    void (*destroy)(wl_client*, wl_resource*);
};
const ManagerRequests managerImplementation{
    [](wl_client* client, wl_resource* manager, std::uint32_t id) {
        // The client chose the id, and the object must be created under it before later requests
        // can name it.
        wl_resource* source = wl_resource_create(client, &sourceInterface, 1, id);
        wl_resource_set_implementation(source, &sourceImplementation,
                                       wl_resource_get_user_data(manager), nullptr);
    },
    [](wl_client* client, wl_resource* manager, std::uint32_t id, wl_resource*) {
        wl_resource* device = wl_resource_create(client, &deviceInterface, 1, id);
        wl_resource_set_implementation(device, &deviceImplementation,
                                       wl_resource_get_user_data(manager), nullptr);
    },
    Destroy};

// The seat is offered in version 1, which has just these three requests. They do nothing, as no
// input device is ever announced.
struct SeatRequests {
    void (*getPointer)(wl_client*, wl_resource*, std::uint32_t);
    void (*getKeyboard)(wl_client*, wl_resource*, std::uint32_t);
    void (*getTouch)(wl_client*, wl_resource*, std::uint32_t);
};
const SeatRequests seatImplementation{[](wl_client*, wl_resource*, std::uint32_t) {},
                                      [](wl_client*, wl_resource*, std::uint32_t) {},
                                      [](wl_client*, wl_resource*, std::uint32_t) {}};

// Runs the stand-in until `done` says so, or for `most` at the longest.
bool DispatchUntil(wl_display* display, const std::function<bool()>& done,
                   std::chrono::milliseconds most = std::chrono::milliseconds(10000)) {
    // The server runs in the test's own thread, so it answers the keeper only while this loop
    // turns. Events are flushed before each wait of up to 10 ms, or the keeper might never see
    // them, and once more at the end for what the last round produced. False means that time ran
    // out.
    wl_event_loop* loop = wl_display_get_event_loop(display);
    const auto end = std::chrono::steady_clock::now() + most;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        wl_display_flush_clients(display);
        wl_event_loop_dispatch(loop, 10);
    }
    wl_display_flush_clients(display);
    return true;
}

TEST(WaylandKeeperTest, ServesALongTextWholeUntilAnotherClientCopies) {
    // The server puts its socket into XDG_RUNTIME_DIR, so the variable has to be set before the
    // socket is added. The keeper inherits it through the fork.
    ccp::test::TempDir runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    wl_display* display = wl_display_create();
    ASSERT_NE(display, nullptr);
    // The socket exists from here on, so the keeper started later can connect even before the
    // server first dispatches.
    const char* socket = wl_display_add_socket_auto(display);
    ASSERT_NE(socket, nullptr);
    Clipboard clipboard;
    wl_global_create(
        display, &wl_seat_interface, 1, nullptr,
        [](wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
            wl_resource* seat = wl_resource_create(client, &wl_seat_interface, version, id);
            wl_resource_set_implementation(seat, &seatImplementation, nullptr, nullptr);
        });
    // Passes the Clipboard as the global's data, where every object made through the manager finds
    // it.
    wl_global_create(
        display, &managerInterface, 1, &clipboard,
        [](wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
            wl_resource* manager = wl_resource_create(client, &managerInterface, version, id);
            wl_resource_set_implementation(manager, &managerImplementation, data, nullptr);
        });

    // Past a pipe's buffer several times over.
    std::string text;
    // Ten characters at a time, so the loop ends at exactly 307200 bytes, against the 65536 a
    // Linux pipe holds by default.
    while (text.size() < 300 * 1024)
        text += "$00C0737A ";
    // The keeper reports over this pipe that it has taken the clipboard.
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    // The child must leave through _exit: a normal return would run the rest of the tests a second
    // time and the destructors of the parent's objects, the temporary folder among them.
    const pid_t keeper = ::fork();
    if (keeper == 0) {
        ::close(ready[0]);
        ::setenv("WAYLAND_DISPLAY", socket, 1);
        ::_exit(ccp::ServeWaylandSelection(text, ready[1]));
    }
    ::close(ready[1]);
    char byte = 0;
    // Polls without waiting, since the keeper needs the server's answers before it can report. The
    // parent has closed its writing end, so a keeper that dies also wakes the poll; the read then
    // gets nothing and the check fails at once.
    ASSERT_TRUE(DispatchUntil(display, [&] {
        pollfd said{ready[0], POLLIN, 0};
        return ::poll(&said, 1, 0) == 1;
    }));
    EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the keeper says it holds the clipboard";
    ::close(ready[0]);
    ASSERT_NE(clipboard.source, nullptr);
    EXPECT_EQ(clipboard.types.front(), "text/plain;charset=utf-8");

    // A paste: the keeper must not give up when the pipe is full.
    int paste[2];
    ASSERT_EQ(::pipe2(paste, O_CLOEXEC), 0);
    // libwayland sends a duplicate of the descriptor. The test's own writing end is closed
    // afterwards, or the read below would never come to the end of the text.
    wl_resource_post_event(clipboard.source, SourceSend, "text/plain;charset=utf-8", paste[1]);
    wl_display_flush_clients(display);
    ::close(paste[1]);
    std::string pasted;
    // Takes what is there and goes back to dispatching, so server and keeper both keep moving. It
    // is done when read returns 0, once the keeper has closed its end, or fails.
    ASSERT_TRUE(DispatchUntil(display, [&] {
        pollfd more{paste[0], POLLIN, 0};
        if (::poll(&more, 1, 0) != 1)
            return false;
        char buffer[65536];
        const ssize_t n = ::read(paste[0], buffer, sizeof buffer);
        if (n > 0)
            pasted.append(buffer, static_cast<std::size_t>(n));
        return n <= 0;
    }));
    ::close(paste[0]);
    EXPECT_EQ(pasted.size(), text.size());
    // Compared as a bool, so a failure does not print both texts of 300 KB.
    EXPECT_TRUE(pasted == text);

    // Another client copies: the keeper ends, its work done.
    wl_resource_post_event(clipboard.source, SourceCancelled);
    // Checked without blocking, because the loop still has to flush the cancelled event before the
    // keeper can learn of it and end.
    int status = -1;
    EXPECT_TRUE(
        DispatchUntil(display, [&] { return ::waitpid(keeper, &status, WNOHANG) == keeper; }));
    // The exit code is what ServeWaylandSelection returned, and 0 is expected after losing the
    // clipboard to another client.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    wl_display_destroy(display);
}

} // namespace
