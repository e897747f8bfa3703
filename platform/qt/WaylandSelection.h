#pragma once

#include <string>

namespace ccp {

// The clipboard of a Wayland session served by a program without a window.
// A Wayland client may set the clipboard only while one of its windows has the
// keyboard focus, unless the compositor offers a data-control protocol (the
// standard ext-data-control-v1 or wlroots' wlr-data-control-unstable-v1), made
// for clipboard managers: through it any client sets the clipboard at any time.
// Only where the build has libwayland-client (CCP_HAVE_WAYLAND).
//
// Connects to the compositor named by the environment (WAYLAND_DISPLAY), sets
// the clipboard to `text`, writes one byte to `readyFd` once the compositor
// has taken it and closes `readyFd`, then serves the text to every paste until
// another client sets the clipboard. Returns 0 then; 1 when there is no
// compositor, 2 when it offers no data-control protocol or no seat (readyFd is
// closed without a byte), 3 when the connection fails on the way.
int ServeWaylandSelection(const std::string& text, int readyFd);

} // namespace ccp
