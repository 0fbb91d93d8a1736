/*
 * Ties the accessible objects to ATK's bridge and lets a loop that is not GLib's drive the default
 * main context. Trees, placement and activity go in through Bridge to the Objects held by Inner,
 * and readers' requests come out of take_requests(). Around each wait, prepare() gives the
 * descriptors and timeout, and dispatch() then runs what is ready without blocking.
 */
#include "a11y/bridge.h"

#include <atk-bridge.h>
#include <atk/atk.h>

#include "a11y/bridge/objects.h"
#include "a11y/bridge/util.h"

namespace a11y {

namespace {

// Handles at most this many ready sources in one dispatch(), so that a flood from the bus cannot
// hold the frame; what is left waits for the next.
constexpr int kMostDispatches = 32;

}  // namespace

struct Bridge::Inner {
    Inner(const std::string& application, std::function<void()> wake) : objects(application, std::move(wake)) {}
    bridge::Objects objects;
    std::vector<GPollFD> polled;
};

std::unique_ptr<Bridge> Bridge::start(const Identity& identity, std::function<void()> wake) {
    if (bridge::util_installed()) return nullptr;
    auto inner = std::make_unique<Inner>(identity.application, std::move(wake));
    // The root goes in first because the adaptor asks ATK for it while starting. On failure the
    // util is taken out again before `inner`, which owns that root, is destroyed.
    bridge::install_util(inner->objects.root(), identity.toolkit, identity.version);
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
        bridge::uninstall_util();
        return nullptr;
    }
    return std::make_unique<Bridge>(std::move(inner));
}

Bridge::Bridge(std::unique_ptr<Inner> inner) : inner_(std::move(inner)) {}

// Inner is destroyed only after this body, so the objects still exist while the adaptor and the
// util are taken down.
Bridge::~Bridge() {
    atk_bridge_adaptor_cleanup();
    bridge::uninstall_util();
    // What the bridge left in the main context (its connection's sources are gone with it) runs
    // out now, not in some later program's loop.
    for (int i = 0; i < kMostDispatches && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

void Bridge::update(Tree tree) { inner_->objects.update(std::move(tree)); }

const Tree& Bridge::tree() const { return inner_->objects.tree(); }

void Bridge::set_placement(const Placement& placement) { inner_->objects.set_placement(placement); }

void Bridge::set_active(bool active) { inner_->objects.set_active(active); }

std::vector<Request> Bridge::take_requests() { return inner_->objects.take_requests(); }

bool Bridge::has_requests() const { return inner_->objects.has_requests(); }

bool Bridge::listened() const { return bridge::event_listeners() > 0; }

Bridge::Wait Bridge::prepare() {
    Wait wait;
    GMainContext* context = g_main_context_default();
    // Fails when another thread owns the context; the caller then gets a Wait with nothing filled
    // in.
    if (g_main_context_acquire(context) == FALSE) return wait;
    gint priority = 0;
    const bool ready = g_main_context_prepare(context, &priority) != FALSE;
    std::vector<GPollFD>& polled = inner_->polled;
    if (polled.size() < 8) polled.resize(8);
    gint timeout = -1;
    gint n = g_main_context_query(context, priority, &timeout, polled.data(), static_cast<gint>(polled.size()));
    // The query returns how many entries it needs, even beyond the array: with room for 8 and 11
    // needed, the array grows to 11 and is filled by a second query.
    if (static_cast<std::size_t>(n) > polled.size()) {
        polled.resize(static_cast<std::size_t>(n));
        n = g_main_context_query(context, priority, &timeout, polled.data(), n);
    }
    g_main_context_release(context);
    for (gint i = 0; i < n; ++i) {
        const GPollFD& p = polled[static_cast<std::size_t>(i)];
        wait.fds.push_back(pollfd{p.fd, static_cast<short>(p.events), 0});
    }
    if (ready) {
        wait.timeout_ms = 0;
    } else if (timeout >= 0) {
        wait.timeout_ms = timeout;
    }
    return wait;
}

void Bridge::dispatch() {
    for (int i = 0; i < kMostDispatches && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

}  // namespace a11y
