#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "a11y/bridge.h"
#include "desktop/fd_watch.h"
#include "ui/kit/accessible.h"

namespace shell {

// The window as screen readers read it, for as long as one is connected and the window is open:
// the program on the accessibility bus (a11y::Bridge), each frame's tree handed to it, and what
// readers ask handed to the next frame. The bridge's descriptors are watched from a thread of
// their own (desktop::FdWatch): what comes wakes the window's loop, which runs the bridge in its
// next frame; nothing wakes it while nothing comes.
class ScreenReader {
public:
    // Registers the window on the accessibility bus; none when the bus cannot be reached.
    // `wake` wakes the window's loop (from any thread).
    static std::unique_ptr<ScreenReader> start(std::function<void()> wake);
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // Handles what readers sent and starts the frame's tree with what they asked for.
    ui::kit::Accessibility begin_frame(std::string_view title, ImVec2 size);
    // Hands the frame's tree over (readers are told what changed); the time until the bridge
    // next needs to run (seconds), if it does.
    std::optional<double> end_frame(ui::kit::Accessibility& frame, const a11y::Placement& placement, bool active);

    explicit ScreenReader(std::unique_ptr<a11y::Bridge> bridge, std::function<void()> wake);

private:
    void watch(const a11y::Bridge::Wait& wait);

    std::unique_ptr<a11y::Bridge> bridge_;
    std::vector<pollfd> watched_;
    desktop::FdWatch watch_;
};

}  // namespace shell
