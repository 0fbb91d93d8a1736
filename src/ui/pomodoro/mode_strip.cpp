/*
 * Draws the activity switcher and turns a click on it into one SelectActivity action. The position
 * of the current activity is worked out once, and the arrows and dots are all drawn from it. A
 * click only records an index in `chosen`; the action is sent after the row has closed, so the
 * strip doesn't change halfway through its own drawing. The helpers in `strip` hold the arithmetic
 * and depend on nothing but their arguments.
 */
#include "ui/pomodoro/mode_strip.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "record/cycle_actions.h"
#include "record/record.h"

namespace ui {

namespace strip {

std::size_t current_position(const pomodoro::Chain& chain, pomodoro::Activity activity) {
    const auto found = std::find(chain.begin(), chain.end(), activity);
    return found == chain.end() ? 0 : static_cast<std::size_t>(found - chain.begin());
}

float dot_x(float x0, float x1, std::size_t j, std::size_t n) {
    // A single dot has no spacing, and the test keeps n - 1 from being zero or wrapping. Four dots
    // from 16 to 316 stand 100 apart, so dot 2 is at 216.
    const float s = n >= 2 ? (x1 - x0) / static_cast<float>(n - 1) : 0.0f;
    return x0 + static_cast<float>(j) * s;
}

}  // namespace strip

namespace {

constexpr float kArrowText = 24.0f;
const ImVec2 kArrowMin{48.0f, 40.0f};
constexpr float kTrackHeight = 40.0f;
constexpr float kTrackInset = 16.0f;
constexpr float kTarget = 32.0f;

bool arrow(kit::Ui& ui, const char* caption, bool enabled) {
    kit::ButtonStyle style;
    style.text_size = kArrowText;
    style.min_size = kArrowMin;
    style.enabled = enabled;
    return ui.button(caption, style);
}

}  // namespace

void mode_strip(record::VesperlyApp& app, kit::Ui& ui) {
    const pomodoro::Chain chain = app.pomodoro_chain;
    const std::size_t n = chain.size();
    const std::size_t pos = strip::current_position(chain, app.pomodoro.activity);
    // Stays empty in a frame without a click; a later hit in the row replaces an earlier one.
    std::optional<std::size_t> chosen;
    {
        auto row = ui.row({kit::kInteractiveHeight, 0.0f});
        ui.describe_next(kit::named("Previous activity"));
        if (arrow(ui, "\u2039", pos > 0)) chosen = pos - 1;

        // Holds back the next arrow's minimum width, so 300 points left give a track of 252; the
        // track never gets narrower than 60.
        const ImRect track = ui.allocate(ImVec2(std::max(ui.available().x - kArrowMin.x, 60.0f), kTrackHeight));
        const float x0 = track.Min.x + kTrackInset;
        const float x1 = track.Max.x - kTrackInset;
        const float y = track.GetCenter().y;
        ImDrawList& painter = ui.painter();
        if (n > 1) painter.AddLine(ImVec2(x0, y), ImVec2(x1, y), kit::rgb(kit::palette::kBorder), 2.0f);
        for (std::size_t j = 0; j < n; ++j) {
            const ImVec2 centre(strip::dot_x(x0, x1, j, n), y);
            const bool current = j == pos;
            const float radius = current ? 7.0f : 5.0f;
            painter.AddCircleFilled(centre, radius, kit::rgb(current ? kit::palette::kAccent : kit::palette::kOpen));
            painter.AddCircle(centre, radius, kit::rgb(kit::palette::kBorder), 0, 1.0f);

            char id[24];
            // format_to_n writes no terminating zero, so the id's length is taken from the end it
            // returns. The index makes each dot's id distinct within the row.
            const auto end = fmt::format_to_n(id, sizeof id - 1, "dot##{}", j).out;
            const ImRect target(centre.x - kTarget * 0.5f, centre.y - kTarget * 0.5f, centre.x + kTarget * 0.5f,
                                centre.y + kTarget * 0.5f);
            if (ui.accessible()) {
                kit::Describe dot = kit::as(a11y::Role::ToggleButton, pomodoro::display_name(chain[j]));
                dot.checked = current;
                ui.describe_next(dot);
            }
            if (ui.interact(target, std::string_view(id, static_cast<std::size_t>(end - id))).clicked) chosen = j;
        }

        ui.describe_next(kit::named("Next activity"));
        if (arrow(ui, "\u203A", pos + 1 < n)) chosen = pos + 1;
    }
    // The range check guards the lookup in the chain, whatever index was recorded.
    if (chosen && *chosen < n) {
        record::act(app, {record::CycleAction::Kind::SelectActivity, chain[*chosen]}, ui.platform().wall_time());
    }
}

}  // namespace ui
