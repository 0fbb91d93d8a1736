#include "ui/stopwatch/stopwatch.h"

#include <algorithm>

#include <fmt/format.h>

#include "record/record.h"
#include "stopwatch/stopwatch.h"

namespace ui {

namespace {

constexpr float kTimeSize = 64.0f;
constexpr float kButtonHeight = 48.0f;
constexpr float kButtonGap = 10.0f;
constexpr float kLapRowHeight = 8.0f + kit::kInteractiveHeight + 8.0f;
constexpr float kLapGap = 6.0f + kit::kItemSpacing;

// Text whose digits keep their places as they change.
kit::TextStyle digits(float size, std::uint32_t colour) {
    kit::TextStyle style{size, kit::rgb(colour)};
    style.tabular = true;
    return style;
}

void lap_row(kit::Ui& ui, std::size_t index, const model::Lap& lap) {
    kit::FrameStyle style;
    style.fill = kit::rgb(kit::palette::kCard);
    style.inner_margin = kit::Margin::symmetric(12.0f, 8.0f);
    style.outline_width = 1.0f;
    style.outline = kit::rgb(kit::palette::kBorder);
    auto frame = ui.frame(style);
    auto row = ui.row();
    ui.label(fmt::format("#{}", index + 1), digits(14.0f, kit::palette::kSecondary));
    auto right = ui.right_to_left();
    ui.label("total " + stopwatch::stopwatch_text(lap.elapsed_secs), digits(13.0f, kit::palette::kSecondary));
    ui.space(12.0f);
    ui.label("+" + stopwatch::stopwatch_text(lap.split_secs), digits(15.0f, kit::palette::kAccent));
}

void buttons(stopwatch::Stopwatch& sw, kit::Ui& ui) {
    auto row = ui.row({kit::kInteractiveHeight, 0.0f});
    const float width = std::max((ui.available().x - 2.0f * kButtonGap) / 3.0f, 0.0f);
    kit::ButtonStyle exact;
    exact.size = ImVec2(width, kButtonHeight);
    // One identity for both captions, so the keyboard focus stays on the button as it flips.
    if (ui.button(sw.stopwatch_running ? "Pause###start_pause" : "Start###start_pause", exact)) {
        stopwatch::toggle_stopwatch(sw);
    }
    ui.space(kButtonGap);
    kit::ButtonStyle lap;
    lap.min_size = ImVec2(width, kButtonHeight);
    lap.enabled = stopwatch::lap_enabled(sw);
    if (ui.button("Lap", lap) && stopwatch::lap_enabled(sw)) stopwatch::take_lap(sw);
    ui.space(kButtonGap);
    if (ui.button("Reset", exact)) stopwatch::reset_stopwatch(sw);
}

// The laps, newest on top, in a list that alone scrolls: the time and the buttons above keep
// their places however many laps there are. Only the rows on screen are built. The buttons are
// above, so no click of this frame changes the list while its rows are drawn.
void laps(const stopwatch::Stopwatch& sw, kit::Ui& ui) {
    if (sw.laps.empty()) return;
    ui.label("Laps", {15.0f, kit::rgb(kit::palette::kSecondary)});
    ui.space(6.0f);
    const std::size_t count = sw.laps.size();
    kit::RowsStyle style;
    style.spacing = kLapGap;
    auto list = ui.scroll_area("##laps");
    ui.virtual_rows(static_cast<int>(count), kLapRowHeight, [&](int r) {
        const std::size_t i = count - 1 - static_cast<std::size_t>(r);
        lap_row(ui, i, sw.laps[i]);
    }, style);
}

}  // namespace

void show_stopwatch(record::VesperlyApp& app, kit::Ui& ui) {
    stopwatch::Stopwatch& sw = app.run.stopwatch;
    ui.space(std::min(0.1f * ui.available().y, 120.0f));
    {
        auto column = ui.column(kit::Align::Center);
        // Read at any time; told to a screen reader once a minute, not with every hundredth.
        if (ui.accessible()) {
            kit::Describe time;
            time.tick = static_cast<std::int64_t>(sw.stopwatch_elapsed / 60.0);
            ui.describe_next(time);
        }
        ui.label(stopwatch::stopwatch_text(sw.stopwatch_elapsed), digits(kTimeSize, kit::palette::kText));
    }
    ui.space(28.0f);
    buttons(sw, ui);
    if (sw.stopwatch_running) ui.animate();  // the hundredths turn in every frame
    ui.space(16.0f);
    laps(sw, ui);
}

void apply_stopwatch_key(record::VesperlyApp& app, kit::Ui&, host::Key key) {
    stopwatch::Stopwatch& sw = app.run.stopwatch;
    switch (key) {
        case host::Key::Space: stopwatch::toggle_stopwatch(sw); break;
        case host::Key::L:
            if (stopwatch::lap_enabled(sw)) stopwatch::take_lap(sw);
            break;
        case host::Key::R: stopwatch::reset_stopwatch(sw); break;
        default: break;
    }
}

}  // namespace ui
