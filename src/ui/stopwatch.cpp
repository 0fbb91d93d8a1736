/*
 * Draws the stopwatch: the elapsed time, a row of three buttons and the laps, newest first. Clicks
 * act on the record's stopwatch at once, and the laps are read after the buttons, so a lap taken
 * or a reset shows in the list within the same frame.
 */
#include "ui/stopwatch.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "clocks/stopwatch.h"
#include "record/record.h"

namespace ui {

namespace {

constexpr float kTimeSize = 64.0f;
constexpr float kButtonHeight = 48.0f;
constexpr float kButtonGap = 10.0f;

// The index counts from 0 and is shown from 1. The right side fills from the edge inwards, so the
// total stands outermost with the split to its left.
void lap_row(kit::Ui& ui, std::size_t index, const model::Lap& lap) {
    kit::FrameStyle style;
    style.fill = kit::rgb(kit::palette::kCard);
    style.inner_margin = kit::Margin::symmetric(12.0f, 8.0f);
    style.outline_width = 1.0f;
    style.outline = kit::rgb(kit::palette::kBorder);
    auto frame = ui.frame(style);
    auto row = ui.row();
    ui.label(fmt::format("#{}", index + 1), {14.0f, kit::rgb(kit::palette::kMuted)});
    auto right = ui.right_to_left();
    ui.label("total " + clocks::stopwatch_text(lap.elapsed_secs), {13.0f, kit::rgb(kit::palette::kMuted)});
    ui.space(12.0f);
    ui.label("+" + clocks::stopwatch_text(lap.split_secs), {15.0f, kit::rgb(kit::palette::kAccent)});
}

}  // namespace

void show_stopwatch(record::VesperlyApp& app, kit::Ui& ui) {
    clocks::Stopwatch& sw = app.stopwatch;
    // A tenth of the free height, at most 120: 800 gives 80, 1500 gives 120.
    ui.space(std::min(0.1f * ui.available().y, 120.0f));
    {
        auto column = ui.column(kit::Align::Center);
        ui.label(clocks::stopwatch_text(sw.stopwatch_elapsed), {kTimeSize, kit::rgb(kit::palette::kText)});
    }
    ui.space(28.0f);
    {
        auto row = ui.row({kit::kInteractiveHeight, 0.0f});
        // Three equal widths after two gaps: 320 gives 100 each. The floor of 0 keeps a very
        // narrow window from yielding a negative width.
        const float width = std::max((ui.available().x - 2.0f * kButtonGap) / 3.0f, 0.0f);
        kit::ButtonStyle exact;
        exact.size = ImVec2(width, kButtonHeight);
        // One identity for both captions, so the keyboard focus stays on the button as it flips.
        if (ui.button(sw.stopwatch_running ? "Pause###start_pause" : "Start###start_pause", exact)) {
            clocks::toggle_stopwatch(sw);
        }
        ui.space(kButtonGap);
        kit::ButtonStyle lap;
        lap.min_size = ImVec2(width, kButtonHeight);
        lap.enabled = clocks::lap_enabled(sw);
        if (ui.button("Lap", lap) && clocks::lap_enabled(sw)) clocks::take_lap(sw);
        ui.space(kButtonGap);
        if (ui.button("Reset", exact)) clocks::reset_stopwatch(sw);
    }
    if (sw.stopwatch_running) ui.animate();  // the hundredths turn in every frame
    ui.space(16.0f);
    if (sw.laps.empty()) return;
    // A copy, so that clicks elsewhere in this frame cannot disturb the rows being drawn.
    const std::vector<model::Lap> laps = sw.laps;
    ui.label("Laps", {15.0f, kit::rgb(kit::palette::kSecondary)});
    ui.space(6.0f);
    // Testing before decrementing lets an unsigned index count down to 0: three laps give 2, 1, 0.
    // The id is the lap's own index, so it stays the same when a newer lap appears above.
    for (std::size_t i = laps.size(); i-- > 0;) {
        auto id = ui.push_id(static_cast<int>(i));
        lap_row(ui, i, laps[i]);
        ui.space(6.0f);
    }
}

}  // namespace ui
