#include "platform/qt/WaylandSelection.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ccp {

namespace {

// The data-control protocols, described here as wayland-scanner would from
// their XML: the standard one and wlroots' older one have the same requests
// and events in the same order, and differ in their names and in the version
// that brought the primary selection.
struct DataControl {
    const char* managerName;
    int managerVersion;
    wl_interface manager, device, source, offer;
    const wl_interface* sourceType[1];
    const wl_interface* offerType[1];
    const wl_interface* deviceTypes[2];
    const wl_interface* none[2] = {nullptr, nullptr};
    wl_message managerRequests[3], deviceRequests[3], deviceEvents[4], sourceRequests[2],
        sourceEvents[2], offerRequests[2], offerEvents[1];

    DataControl(const char* manager_, int version, const char* device_, const char* source_,
                const char* offer_, const char* primarySince)
        : managerName(manager_), managerVersion(version), sourceType{&source}, offerType{&offer},
          deviceTypes{&device, &wl_seat_interface} {
        primary_ = std::string(primarySince) + "?o";
        managerRequests[0] = {"create_data_source", "n", sourceType};
        managerRequests[1] = {"get_data_device", "no", deviceTypes};
        managerRequests[2] = {"destroy", "", none};
        deviceRequests[0] = {"set_selection", "?o", sourceType};
        deviceRequests[1] = {"destroy", "", none};
        deviceRequests[2] = {"set_primary_selection", primary_.c_str(), sourceType};
        deviceEvents[0] = {"data_offer", "n", offerType};
        deviceEvents[1] = {"selection", "?o", offerType};
        deviceEvents[2] = {"finished", "", none};
        deviceEvents[3] = {"primary_selection", primary_.c_str(), offerType};
        sourceRequests[0] = {"offer", "s", none};
        sourceRequests[1] = {"destroy", "", none};
        sourceEvents[0] = {"send", "sh", none};
        sourceEvents[1] = {"cancelled", "", none};
        offerRequests[0] = {"receive", "sh", none};
        offerRequests[1] = {"destroy", "", none};
        offerEvents[0] = {"offer", "s", none};
        this->manager = {manager_, version, 3, managerRequests, 0, nullptr};
        this->device = {device_, version, 3, deviceRequests, 4, deviceEvents};
        this->source = {source_, version, 2, sourceRequests, 2, sourceEvents};
        this->offer = {offer_, version, 2, offerRequests, 1, offerEvents};
    }
    DataControl(const DataControl&) = delete;
    DataControl& operator=(const DataControl&) = delete;

  private:
    std::string primary_;
};

const DataControl& Standard() {
    static const DataControl p("ext_data_control_manager_v1", 1, "ext_data_control_device_v1",
                               "ext_data_control_source_v1", "ext_data_control_offer_v1", "");
    return p;
}

const DataControl& Wlroots() {
    static const DataControl p("zwlr_data_control_manager_v1", 2, "zwlr_data_control_device_v1",
                               "zwlr_data_control_source_v1", "zwlr_data_control_offer_v1", "2");
    return p;
}

// Request numbers, the same in both protocols.
enum : std::uint32_t {
    CreateDataSource = 0,
    GetDataDevice = 1,
    SetSelection = 0,
    Offer = 0,
    OfferDestroy = 1
};

// The text types a paste may ask for: Wayland's own, and the X11 names that
// XWayland and older clients use.
constexpr const char* TextTypes[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING",
                                     "TEXT"};

struct Keeper {
    const std::string& text;
    std::vector<wl_proxy*> offers{}; // what the clipboards hold now, unused
    const DataControl* protocol = nullptr;
    std::uint32_t managerId = 0, seatId = 0;
    bool standard = false;
    enum { Serving, Replaced, Failed } state = Serving;
};

void Global(void* data, wl_registry*, std::uint32_t id, const char* interface, std::uint32_t) {
    auto& k = *static_cast<Keeper*>(data);
    if (std::strcmp(interface, "wl_seat") == 0 && !k.seatId) {
        k.seatId = id;
    } else if (std::strcmp(interface, Standard().managerName) == 0) {
        k.protocol = &Standard();
        k.managerId = id;
        k.standard = true;
    } else if (std::strcmp(interface, Wlroots().managerName) == 0 && !k.standard) {
        k.protocol = &Wlroots();
        k.managerId = id;
    }
}

void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener RegistryListener{Global, GlobalRemove};

// Writes what it can of `text` from `at` without waiting; false on an error
// (the client has closed its end).
bool WriteWhatFits(int fd, const std::string& text, std::size_t& at) {
    while (at < text.size()) {
        const ssize_t n = write(fd, text.data() + at, text.size() - at);
        if (n < 0)
            return errno == EAGAIN || errno == EINTR;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

// A paste: the text goes into the pipe the pasting client gave, all of it.
// What fits the pipe's buffer (a colour literal, many times over) is written
// at once; the rest by a child of its own that waits on the reader, so that a
// client that reads slowly, or never, cannot hold the keeper up, and the
// paste is whole even when the keeper ends first.
void Send(void* data, wl_proxy*, const char*, std::int32_t fd) {
    const auto& k = *static_cast<Keeper*>(data);
    (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::size_t at = 0;
    if (WriteWhatFits(fd, k.text, at) && at < k.text.size() && fork() == 0) {
        (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        while (at < k.text.size()) {
            const ssize_t n = write(fd, k.text.data() + at, k.text.size() - at);
            if (n < 0 && errno != EINTR)
                _exit(1);
            at += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        _exit(0);
    }
    close(fd);
}

void Cancelled(void* data, wl_proxy*) {
    static_cast<Keeper*>(data)->state = Keeper::Replaced;
}

struct SourceListener {
    void (*send)(void*, wl_proxy*, const char*, std::int32_t);
    void (*cancelled)(void*, wl_proxy*);
};
const SourceListener SourceEvents{Send, Cancelled};

void DestroyOffer(wl_proxy* offer) {
    wl_proxy_marshal_flags(offer, OfferDestroy, nullptr, wl_proxy_get_version(offer),
                           WL_MARSHAL_FLAG_DESTROY);
}

// What the clipboards hold is of no interest. An offer is let go once a
// clipboard holds something else, after the events that describe it: let go
// at once, its proxy would outlive the events still on their way to it.
void DataOffer(void* data, wl_proxy*, wl_proxy* offer) {
    static_cast<Keeper*>(data)->offers.push_back(offer);
}
void Selection(void* data, wl_proxy*, wl_proxy* held) {
    auto& offers = static_cast<Keeper*>(data)->offers;
    std::erase_if(offers, [held](wl_proxy* offer) {
        if (offer == held)
            return false;
        DestroyOffer(offer);
        return true;
    });
}
void Finished(void* data, wl_proxy*) {
    static_cast<Keeper*>(data)->state = Keeper::Failed;
}

struct DeviceListener {
    void (*dataOffer)(void*, wl_proxy*, wl_proxy*);
    void (*selection)(void*, wl_proxy*, wl_proxy*);
    void (*finished)(void*, wl_proxy*);
    void (*primarySelection)(void*, wl_proxy*, wl_proxy*);
};
const DeviceListener DeviceEvents{DataOffer, Selection, Finished, Selection};

// Says whether the clipboard is taken, once, and leaves /dev/null in the
// descriptor's place, so that nothing written later lands in the pipe.
void Ready(int& fd, bool taken) {
    if (fd < 0)
        return;
    if (taken)
        (void)!write(fd, "1", 1);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, fd);
        close(null);
    } else {
        close(fd);
    }
    fd = -1;
}

} // namespace

int ServeWaylandSelection(const std::string& text, int readyFd) {
    // A pasting client that closes its end early is no reason to end; the
    // children that finish long pastes are nobody's to wait for.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGCHLD, SIG_IGN);
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        Ready(readyFd, false);
        return 1;
    }
    Keeper k{text};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &k);
    if (wl_display_roundtrip(display) < 0 || !k.protocol || !k.seatId) {
        Ready(readyFd, false);
        wl_registry_destroy(registry);
        wl_display_disconnect(display);
        return k.protocol && k.seatId ? 3 : 2;
    }
    const DataControl& p = *k.protocol;
    auto* seat =
        static_cast<wl_proxy*>(wl_registry_bind(registry, k.seatId, &wl_seat_interface, 1));
    auto* manager = static_cast<wl_proxy*>(wl_registry_bind(registry, k.managerId, &p.manager, 1));
    wl_proxy* source = wl_proxy_marshal_flags(manager, CreateDataSource, &p.source, 1, 0, nullptr);
    wl_proxy_add_listener(
        source, reinterpret_cast<void (**)()>(const_cast<SourceListener*>(&SourceEvents)), &k);
    for (const char* type : TextTypes)
        wl_proxy_marshal_flags(source, Offer, nullptr, 1, 0, type);
    wl_proxy* device =
        wl_proxy_marshal_flags(manager, GetDataDevice, &p.device, 1, 0, nullptr, seat);
    wl_proxy_add_listener(
        device, reinterpret_cast<void (**)()>(const_cast<DeviceListener*>(&DeviceEvents)), &k);
    wl_proxy_marshal_flags(device, SetSelection, nullptr, 1, 0, source);
    int status = 3;
    if (wl_display_roundtrip(display) >= 0) {
        Ready(readyFd, k.state == Keeper::Serving);
        while (k.state == Keeper::Serving && wl_display_dispatch(display) >= 0) {
        }
        if (k.state == Keeper::Replaced)
            status = 0;
    }
    Ready(readyFd, false);
    // The compositor lets go of everything with the connection; the client's
    // side of each object is freed here.
    (void)wl_display_dispatch_pending(display);
    for (wl_proxy* offer : k.offers)
        DestroyOffer(offer);
    for (wl_proxy* proxy : {device, source, manager, seat})
        wl_proxy_destroy(proxy);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return status;
}

} // namespace ccp
