// A small window's worth of accessible nodes on the accessibility bus, without a window: the
// bridge's test drives it with a reader. It prints "ready" once registered and a line for each
// request it takes; it reads commands on standard input ("count" starts a countdown that runs fifty
// times faster than the clock, "quit" ends it, as does the end of the input).
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "a11y/bridge.h"
#include "a11y/tree_builder.h"

namespace {

using a11y::Node;
using a11y::Role;
using a11y::State;

// The whole state behind the tree: tree_of builds the nodes from it, apply changes it for a
// reader's request, and main counts it down.
struct Probe {
    int tab = 0;
    bool running = false;
    std::string search;
    double volume = 0.5;
    // Counted from 1 in the order tab 0, tab 1, Start, search, volume, card. The indexes passed to
    // control in tree_of and the array in apply must keep that order.
    int focused = 3;     // which of the focusable nodes below has the focus
    int remaining = 0;   // seconds of the countdown
    // Independent of `running`: the Start button toggles only that one, while the "count" command
    // sets this.
    bool counting = false;
};

// Fixed ids let a node keep its identity from one rebuilt tree to the next, and let apply tell
// which node a request means.
constexpr a11y::NodeId kFrame = 100, kTabs = 101, kTab0 = 102, kTab1 = 103, kStart = 104, kSearch = 105,
                       kVolume = 106, kList = 107, kCard = 108, kLeft = 109, kDialog = 110;

Node node(a11y::NodeId id, Role role, std::string name, float y) {
    Node n;
    n.id = id;
    n.role = role;
    n.name = std::move(name);
    n.states = State::Enabled | State::Showing;
    n.bounds = {10, y, 200, 40};
    return n;
}

// A node that can take the focus, activatable unless the caller clears that, as the search and
// volume nodes do. `index` is compared with Probe::focused.
Node control(a11y::NodeId id, Role role, std::string name, float y, int index, const Probe& p) {
    Node n = node(id, role, std::move(name), y);
    n.activatable = true;
    n.states.set(State::Focusable).set(State::Focused, p.focused == index);
    return n;
}

// Builds the complete tree anew from the state on each call, so a change needs no separate update
// of single nodes.
a11y::Tree tree_of(const Probe& p) {
    Node frame = node(kFrame, Role::Frame, "VESPERLY", 0);
    frame.bounds = {0, 0, 420, 820};
    a11y::TreeBuilder b(frame);
    b.open(node(kTabs, Role::PageTabList, "", 760));
    for (int i = 0; i < 2; ++i) {
        Node tab = control(i == 0 ? kTab0 : kTab1, Role::PageTab, i == 0 ? "Pomodoro" : "Timers", 760, i + 1, p);
        tab.states.set(State::Selectable).set(State::Selected, p.tab == i);
        b.add(tab);
    }
    b.close();
    b.add(control(kStart, Role::PushButton, p.running ? "Pause" : "Start", 100, 3, p));
    Node search = control(kSearch, Role::Entry, "", 150, 4, p);
    search.activatable = false;
    search.description = "Search timers";
    search.text = p.search;
    search.states.set(State::Editable);
    b.add(search);
    Node volume = control(kVolume, Role::Slider, "Volume", 200, 5, p);
    volume.activatable = false;
    volume.range = a11y::Range{p.volume, 0.0, 1.0, 0.05};
    b.add(volume);
    b.open(node(kList, Role::List, "", 250));
    // The match is case-sensitive: "ea" keeps the card, "tea" removes it. If the card had the
    // focus, no node has it until the card returns or the focus moves.
    if (p.search.empty() || std::string("Tea").find(p.search) != std::string::npos) {
        b.add(control(kCard, Role::ListItem, "Tea, 5 min", 250, 6, p));
    }
    b.close();
    Node left = node(kLeft, Role::ProgressBar, "Time left", 300);
    left.range = a11y::Range{static_cast<double>(p.remaining), 0, 600, 0};
    // Minutes, tens and units are written apart to keep the zero: 125 gives 2, 0 and 5, so "2:05".
    // The units can come from the whole number because 60 is a multiple of 10.
    left.text = std::to_string(p.remaining / 60) + ":" + std::to_string(p.remaining % 60 / 10) +
                std::to_string(p.remaining % 10);
    // Minutes rounded up: 125 gives 3, 120 gives 2 and 0 gives 0, so it changes once a minute, not
    // at each second.
    left.tick = (p.remaining + 59) / 60;
    b.add(left);
    // The dialog comes and goes with the Start button, which lets a reader see a node appear and
    // vanish.
    if (p.running) {
        Node dialog = node(kDialog, Role::Dialog, "Running", 400);
        dialog.states.set(State::Modal);
        b.add(dialog);
    }
    return b.take();
}

// Changes only the state; the reader sees the effect at the next update in main. The line is
// printed even when the id matches no node handled here.
void apply(Probe& p, const a11y::Request& r) {
    switch (r.kind) {
        case a11y::Request::Kind::Activate:
            if (r.id == kStart) p.running = !p.running;
            if (r.id == kTab0 || r.id == kTab1) p.tab = r.id == kTab0 ? 0 : 1;
            std::printf("activated %llu\n", static_cast<unsigned long long>(r.id));
            break;
        case a11y::Request::Kind::SetText:
            if (r.id == kSearch) p.search = r.text;
            std::printf("text %s\n", r.text.c_str());
            break;
        case a11y::Request::Kind::SetValue:
            if (r.id == kVolume) p.volume = r.value;
            std::printf("value %.2f\n", r.value);
            break;
        case a11y::Request::Kind::Focus: {
            const a11y::NodeId order[] = {kTab0, kTab1, kStart, kSearch, kVolume, kCard};
            for (int i = 0; i < 6; ++i) {
                if (order[i] == r.id) p.focused = i + 1;
            }
            std::printf("focus %llu\n", static_cast<unsigned long long>(r.id));
            break;
        }
    }
    // Output to a pipe is buffered in blocks, so without the flush the test would wait for a line
    // already printed.
    std::fflush(stdout);
}

}  // namespace

int main() {
    auto bridge = a11y::Bridge::start({"Vesperly", "Vesperly", "0"}, [] {});
    if (!bridge) {
        std::printf("no bridge\n");
        return 1;
    }
    Probe probe;
    bridge->set_placement({100, 50, 2.0f});
    bridge->update(tree_of(probe));
    bridge->set_active(true);
    // Printed after the first tree is handed over, so whoever waits for it does not look too
    // early.
    std::printf("ready\n");
    std::fflush(stdout);
    using Clock = std::chrono::steady_clock;
    // Already due, so the first "count" steps from 125 to 124 in the same round.
    Clock::time_point next_second = Clock::now();
    std::string line;
    bool input = true;
    while (input) {
        a11y::Bridge::Wait wait = bridge->prepare();
        // Added last, so that back() finds it after the poll however many descriptors the bridge
        // asked for.
        wait.fds.push_back(pollfd{STDIN_FILENO, POLLIN, 0});
        int timeout = wait.timeout_ms.value_or(-1);
        // A timeout of -1 waits without end and must be replaced, not compared: min(-1, 20) would
        // stay -1 and stall the countdown.
        if (probe.counting) timeout = timeout < 0 ? 20 : std::min(timeout, 20);
        ::poll(wait.fds.data(), wait.fds.size(), timeout);
        bridge->dispatch();
        // A closed pipe may report POLLHUP without POLLIN; the read then returns 0 and the loop
        // ends.
        if ((wait.fds.back().revents & (POLLIN | POLLHUP)) != 0) {
            char buffer[256];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) break;
            line.append(buffer, static_cast<std::size_t>(got));
            // A read may bring part of a line or several lines. Whole ones are run and erased, and
            // an unfinished tail waits in `line` for the next read.
            for (std::size_t end; (end = line.find('\n')) != std::string::npos; line.erase(0, end + 1)) {
                const std::string command = line.substr(0, end);
                // Unlike the end of input, which breaks out at once, "quit" lets this round finish
                // its requests and update.
                if (command == "quit") input = false;
                if (command == "count") {
                    probe.remaining = 125;
                    probe.counting = true;
                }
            }
        }
        if (probe.counting && Clock::now() >= next_second) {
            // Counted from now, not from the last due time, so a late round delays the countdown
            // instead of making it skip.
            next_second = Clock::now() + std::chrono::milliseconds(20);
            // At 0 the counting stops, and the poll goes back to the bridge's own timeout.
            probe.counting = --probe.remaining > 0;
        }
        // Requests are applied before the update, so the tree sent in this round already shows
        // them.
        for (const a11y::Request& r : bridge->take_requests()) apply(probe, r);
        bridge->update(tree_of(probe));
    }
    return 0;
}
