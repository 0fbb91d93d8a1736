#pragma once

#include <optional>
#include <string>
#include <vector>

#include "desktop/app_id.h"
#include "desktop/instance_door.h"

namespace shell {

// The native window the program asks for.
struct WindowOptions {
    std::string app_name = "VESPERLY";  // also the title and the X11 window class
    std::string wayland_app_id = desktop::kAppId;  // the name of the desktop entry
    int width = 420;
    int height = 820;
    int min_width = 360;
    int min_height = 600;
    // The session bus took the connection but did not answer: SDL is kept away from it, or its
    // own D-Bus set-up would wait for it before any window opens.
    bool keep_off_session_bus = false;
};

// A run that an earlier run of the program in this process handed over to, as it executed the
// program anew without its window (once the window closed, or when the X server went away).
struct HandedOver {
    std::string text;      // the hand-over (settings::HandOver), as the earlier run wrote it
    std::vector<int> fds;  // the descriptors that came with it, but the instance lock's
};

// How the program starts.
struct Start {
    bool background = false;  // no window until something rings or the user opens it
    int listening_fd = -1;    // the instance lock's socket: later starts ask through it
    std::vector<int> lock_fds;  // every descriptor that holds the lock, for a run that takes over
    // What the start is for beyond the window (the desktop entry's "New timer", "Start focus").
    std::optional<desktop::Command> first_command;
    std::optional<HandedOver> handed_over;
};

// The program's life: the record, the desktop side and the window (from the start unless in the
// background), until a quit: Ctrl+Q, the tray's "Quit", SIGTERM or SIGHUP, or a close of the window
// with nothing pending. Returns the description of the failure when the first window could not be
// made.
std::optional<std::string> run_program(const WindowOptions& options, const Start& start);

}  // namespace shell
