#pragma once

#include <poll.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "a11y/tree.h"

namespace a11y {

// Where the window is on screen, to tell readers the bounds of what they read in screen pixels.
struct Placement {
    int x = 0;  // the window's content's top-left corner on screen, pixels
    int y = 0;
    float pixels_per_point = 1.0f;
    bool operator==(const Placement&) const = default;
};

// The program on the accessibility bus (AT-SPI), through ATK and its bridge: an application with
// the window's frame under it, and beneath that the nodes of the last tree it was given. Readers
// read it at any time between frames; what they ask to be done waits as Requests for the next
// frame. While it exists the program is registered with the accessibility registry; when it goes,
// it is not.
//
// The bridge talks over GLib's main context, which the program's loop runs: prepare() tells which
// descriptors to wait on and for how long at most, dispatch() handles what came, never waiting.
// Only one exists at a time (ATK's root is the process's).
class Bridge {
public:
    struct Identity {
        std::string application = "Vesperly";  // the application's name, as readers list it
        std::string toolkit = "Vesperly";
        std::string version;
    };
    // What to wait on before the next dispatch().
    struct Wait {
        std::vector<pollfd> fds;
        std::optional<int> timeout_ms;  // none: only the descriptors
    };

    // Registers the program on the accessibility bus; none when there is no bus to reach, another
    // bridge exists or the environment turns it off (NO_AT_BRIDGE=1). `wake` is called when a
    // reader asked for something, for the loop to run a frame.
    static std::unique_ptr<Bridge> start(const Identity& identity, std::function<void()> wake);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // The frame's tree: what changed since the last is told to readers.
    void update(Tree tree);
    const Tree& tree() const;
    void set_placement(const Placement& placement);
    // Whether the window has the desktop's focus (it is then the active window for readers).
    void set_active(bool active);
    // What readers asked for since the last call, in order.
    std::vector<Request> take_requests();
    bool has_requests() const;
    // Whether a reader listens for events now (the bridge forwards them only then).
    bool listened() const;

    Wait prepare();
    void dispatch();

    struct Inner;
    explicit Bridge(std::unique_ptr<Inner> inner);

private:
    std::unique_ptr<Inner> inner_;
};

}  // namespace a11y
