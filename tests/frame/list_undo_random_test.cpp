// Random walks over the Timers tab: edits, deletes, undos, starts and pauses, scrolling, the clocks
// ticking (timers finishing, a pomodoro running through its phases by itself) and the autosave, in
// any order. Whatever happens, a timer leaves the list only by its X, comes back with Undo while the
// bar shows, and the document always ends up with the list as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "model/timer.h"
#include "pomodoro/records.h"

namespace {

using host::Key;
using testing_support::Harness;
using model::TimerState;

settings::Settings three_timers() {
    settings::Settings s;
    s.active_tab = 1;
    const char* labels[] = {"Tea", "Eggs", "Rice"};
    for (std::uint64_t i = 0; i < 3; ++i) {
        model::Timer t;
        t.id = i + 1;
        t.label = labels[i];
        t.total_secs = t.remaining_secs = static_cast<std::uint32_t>(20 + 40 * i);
        t.created_at = 1736164800;
        s.timers.push_back(t);
    }
    s.next_timer_id = 4;
    // A pomodoro with short phases that starts each next one by itself.
    for (pomodoro::PomodoroConfig& c : s.pomodoro_configs) c = {7, 3, 5, 2};
    s.pomodoro.remaining_secs = 7;
    s.pomodoro_autostart = true;
    return s;
}

std::set<std::uint64_t> ids(const std::vector<model::Timer>& timers) {
    std::set<std::uint64_t> out;
    for (const model::Timer& t : timers) out.insert(t.id);
    return out;
}

class Walk {
public:
    explicit Walk(std::uint32_t seed) : rng_(seed), h_(three_timers(), ImVec2(420.0f, 620.0f)) {
        h_.app().pomodoro.state = pomodoro::PomodoroState::Running;
        for (int i = 0; i < 3; ++i) h_.frame();
    }

    // One random step, then the checks; false once a check failed.
    bool step(int n) {
        const std::set<std::uint64_t> before = ids(h_.app().timers);
        const std::optional<std::uint64_t> deleted_before = deleted();
        std::string what;
        switch (pick(9)) {
            case 0: what = tick(); break;
            case 1:
            case 2: what = delete_one(); break;
            case 3:
            case 4: what = undo(deleted_before); break;
            case 5: what = edit_one(); break;
            case 6: what = start_or_pause_one(); break;
            case 7: what = scroll(); break;
            case 8: what = add_one(); break;
        }
        log_ << n << ": " << what << "\n";
        return check(before);
    }

    std::string log() const { return log_.str(); }
    Harness& h() { return h_; }

    // The document the autosave wrote last holds the list as it is, once the 5 seconds are up.
    bool document_follows() {
        h_.frame(5.5);
        h_.frame();
        if (h_.writes().empty()) return true;
        if (ids(h_.writes().back().timers) == ids(h_.app().timers)) return true;
        ADD_FAILURE() << "the document lost a timer the list has\n" << log();
        return false;
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    std::optional<std::uint64_t> deleted() {
        const auto& d = h_.app().timers_tab.deleted_timer;
        return d ? std::optional<std::uint64_t>(d->item.id) : std::nullopt;
    }

    // Where a point may be clicked: inside the list, above the undo bar and the navigation bar.
    bool clickable(ImVec2 p) {
        if (p.y < 170.0f || p.y > 540.0f) return false;
        if (const auto* undo = h_.item("Undo"); undo != nullptr && p.y > undo->min.y - 24.0f) return false;
        return true;
    }

    // The label of a card on screen, with its X.
    struct Card {
        std::string label;
        ImVec2 label_at;
        ImVec2 x_at;
    };
    std::vector<Card> cards() {
        std::vector<Card> out;
        for (const model::Timer& t : h_.app().timers) {
            const auto* text = h_.items().find_text(t.label);
            if (text == nullptr) continue;
            const ImVec2 at((text->min.x + text->max.x) * 0.5f, (text->min.y + text->max.y) * 0.5f);
            // The X of a card sits in its top row, beside the label, the created line and the time.
            std::optional<ImVec2> x;
            for (std::size_t k = 0; const auto* item = h_.item("X", k); ++k) {
                const ImVec2 c = item->centre();
                if (c.y > at.y && c.y < at.y + 80.0f && (!x || c.y < x->y)) x = c;
            }
            if (x && clickable(at) && clickable(*x)) out.push_back({t.label, at, *x});
        }
        return out;
    }

    std::string tick() {
        const double steps[] = {1.0 / 60.0, 0.3, 1.0, 2.5, 6.5};
        const double dt = steps[pick(5)];
        h_.frame(dt);
        return "tick " + std::to_string(dt);
    }

    std::string delete_one() {
        const std::vector<Card> on_screen = cards();
        if (on_screen.empty()) return tick();
        const Card& c = on_screen[static_cast<std::size_t>(pick(static_cast<int>(on_screen.size())))];
        h_.click_at(c.x_at);
        h_.frame();
        return "delete " + c.label;
    }

    // The pointer goes to Undo, then at any moment of the bar's time (at once, a while later, or
    // as its time runs out) presses and lets go.
    std::string undo(std::optional<std::uint64_t> pending) {
        if (h_.item("Undo") == nullptr || !h_.app().timers_tab.deleted_timer) return tick();
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = h_.item("Undo")->centre();
        h_.frame();
        const double left = h_.app().timers_tab.deleted_timer->until - h_.platform().now;
        const double wait = pick(2) == 0 ? std::uniform_real_distribution<double>(0.0, left)(rng_)
                                         : left - std::uniform_real_distribution<double>(0.001, 0.05)(rng_);
        if (wait > 0.0) h_.frame(wait);
        if (h_.item("Undo") == nullptr) return "undo too late";
        io.MouseDown[0] = true;
        h_.frame();
        io.MouseDown[0] = false;
        h_.frame();
        h_.frame();
        if (pending && !h_.app().timers_tab.deleted_timer && !ids(h_.app().timers).contains(*pending)) {
            ADD_FAILURE() << "Undo hid the bar, and timer " << *pending << " did not come back\n" << log();
            failed_ = true;
        }
        return "undo";
    }

    std::string edit_one() {
        const std::vector<Card> on_screen = cards();
        if (on_screen.empty()) return tick();
        const Card& c = on_screen[static_cast<std::size_t>(pick(static_cast<int>(on_screen.size())))];
        h_.click_at(c.label_at);
        for (int i = 0; i < 3; ++i) h_.frame();
        if (!h_.has("Save")) return "edit " + c.label + " (no editor)";
        if (pick(2) == 0) {
            const ImVec2 m = h_.item("timer_m")->centre();
            h_.click_at(ImVec2(m.x, m.y + 34.0f * static_cast<float>(1 + pick(2))));
        }
        std::string how;
        switch (pick(4)) {
            case 0: h_.click("Save"); how = "save"; break;
            case 1: h_.click("Cancel"); how = "cancel"; break;
            case 2: h_.press(Key::Escape); how = "escape"; break;
            case 3:
                if (h_.has("Restart")) h_.click("Restart");
                h_.click("Save");
                how = "restart";
                break;
        }
        h_.frame();
        return "edit " + c.label + " " + how;
    }

    std::string start_or_pause_one() {
        for (const char* caption : {"Start", "Pause"}) {
            for (std::size_t k = 0; const auto* item = h_.item(caption, k); ++k) {
                if (!clickable(item->centre()) || pick(2) == 0) continue;
                h_.click_at(item->centre());
                return caption;
            }
        }
        return tick();
    }

    std::string scroll() {
        const float wheel = pick(2) == 0 ? -3.0f : 3.0f;
        h_.scroll_at(ImVec2(200.0f, 400.0f), wheel);
        h_.frame();
        return wheel < 0 ? "scroll down" : "scroll up";
    }

    std::string add_one() {
        if (h_.app().timers.size() >= 5) return tick();
        h_.press(Key::N, {.ctrl = true});
        h_.frame();
        if (!h_.has("Add")) return "add (no editor)";
        h_.type("New " + std::to_string(++added_));
        h_.click("Add");
        h_.frame();
        return "add";
    }

    // A timer leaves the list only by its X: it is the one the bar can bring back.
    bool check(const std::set<std::uint64_t>& before) {
        if (failed_) return false;
        const std::set<std::uint64_t> after = ids(h_.app().timers);
        for (const std::uint64_t id : before) {
            if (after.contains(id)) continue;
            if (deleted() == id) continue;
            ADD_FAILURE() << "timer " << id << " left the list and the undo bar does not hold it\n" << log();
            return false;
        }
        return true;
    }

    std::mt19937 rng_;
    Harness h_;
    std::ostringstream log_;
    int added_ = 0;
    bool failed_ = false;
};

TEST(ListUndoRandom, ATimerLeavesOnlyByItsXAndUndoAlwaysBringsItBack) {
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        Walk walk(seed);
        bool ok = true;
        for (int n = 0; n < 150 && ok; ++n) {
            ok = walk.step(n);
            if (ok && n % 25 == 24) ok = walk.document_follows();
        }
        if (ok) walk.document_follows();
    }
}

}  // namespace
