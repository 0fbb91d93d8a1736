/*
 * Runs the accessibility bridge in step with the window's frames: begin_frame() dispatches what
 * came and opens the tree with the requests, and end_frame() hands the finished tree back. Each
 * end_frame() also prepares the bridge's next wait and arms the descriptor watch for it, so the
 * two calls belong in pairs.
 */
#include "shell/screen_reader.h"

#include <algorithm>

namespace shell {

namespace {

// Order counts, and `revents` is left out because it holds poll's results, not what is watched.
bool same(const std::vector<pollfd>& a, const std::vector<pollfd>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const pollfd& x, const pollfd& y) { return x.fd == y.fd && x.events == y.events; });
}

}  // namespace

std::unique_ptr<ScreenReader> ScreenReader::start(std::function<void()> wake) {
    std::unique_ptr<a11y::Bridge> bridge = a11y::Bridge::start({"Vesperly", "Vesperly", ""}, wake);
    if (!bridge) return nullptr;
    return std::make_unique<ScreenReader>(std::move(bridge), std::move(wake));
}

ScreenReader::ScreenReader(std::unique_ptr<a11y::Bridge> bridge, std::function<void()> wake)
    : bridge_(std::move(bridge)), watch_(std::vector<pollfd>{}, std::move(wake)) {
    watch(bridge_->prepare());
}

ScreenReader::~ScreenReader() = default;

ui::kit::Accessibility ScreenReader::begin_frame(std::string_view title, ImVec2 size) {
    bridge_->dispatch();
    return ui::kit::Accessibility(title, size, bridge_->take_requests());
}

std::optional<double> ScreenReader::end_frame(ui::kit::Accessibility& frame, const a11y::Placement& placement,
                                              bool active) {
    bridge_->set_placement(placement);
    bridge_->set_active(active);
    bridge_->update(frame.take_tree());
    const a11y::Bridge::Wait wait = bridge_->prepare();
    watch(wait);
    // Requests are taken only in begin_frame(), so waiting ones ask for another frame at once;
    // otherwise a timeout of 250 ms gives 0.25.
    if (bridge_->has_requests()) return 0.0;
    if (!wait.timeout_ms) return std::nullopt;
    return static_cast<double>(*wait.timeout_ms) / 1000.0;
}

// The watch is told only of another set of descriptors; otherwise it is armed again.
void ScreenReader::watch(const a11y::Bridge::Wait& wait) {
    if (same(wait.fds, watched_)) {
        watch_.rearm();
        return;
    }
    watched_ = wait.fds;
    watch_.watch(watched_);
}

}  // namespace shell
