/*
 * Draws the timer list with its search box, filter row, cards and creation dialog, and turns the
 * dialog's fields into a timer. Each frame show_timers runs the controls first, so a new filter or
 * search applies to that frame's cards, then the grid, then a pending delete, then the dialog.
 * Cards change their own timer in place but only report a delete, because the grid walks positions
 * in app.timers that an erase would shift.
 */
#include "ui/timers.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "record/record.h"
#include "timers/actions.h"
#include "timers/list.h"
#include "timers/text.h"
#include "timers/text_fold.h"
#include "ui/widgets/card.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/time_wheels.h"

namespace ui {

namespace {

constexpr float kLabelSize = 14.0f;
constexpr float kCreatedSize = 12.0f;
constexpr float kCountdownSize = 34.0f;
constexpr float kFilterTextSize = 13.0f;
// Reset and Start/Pause share this size, so the pair stays even whichever caption shows.
const ImVec2 kCardButton{110.0f, 38.0f};
constexpr float kEditorWidth = 280.0f;

struct FilterButton {
    const char* caption;
    model::TimerFilter filter;
};
constexpr std::array<FilterButton, 4> kFilters{{
    {"All", model::TimerFilter::All},
    {"Active", model::TimerFilter::Active},
    {"Idle", model::TimerFilter::Idle},
    {"Finished", model::TimerFilter::Finished},
}};

// Whole seconds since 1970 of the wall clock, 0 before that.
std::int64_t unix_now() {
    // duration_cast drops the fraction, so 99.9 seconds become 99.
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::max<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count(), 0);
}

void timer_grid(record::VesperlyApp& app, kit::Ui& ui, const std::vector<std::size_t>& visible,
                std::optional<std::size_t>& removed) {
    const int columns = widgets::grid_columns(ui);
    const std::size_t per_row = static_cast<std::size_t>(columns);
    // Rounds up so that a part-filled last row counts: 5 cards in 2 columns give (5 + 1) / 2 = 3
    // rows.
    const int rows = static_cast<int>((visible.size() + per_row - 1) / per_row);
    auto list = ui.scroll_area("##timer_list", std::max(ui.available().y, 0.0f));
    ui.virtual_rows(rows, app.timer_row_height, [&](int r) {
        auto row = ui.row();
        const float width = widgets::card_width(ui.available().x, columns);
        const std::size_t first = static_cast<std::size_t>(r) * per_row;
        // The second test ends a short last row: with 5 cards in 2 columns, row 2 starts at k = 4
        // and stops at 5.
        for (std::size_t k = first; k < first + per_row && k < visible.size(); ++k) {
            if (k > first) ui.space(widgets::kCardGap);
            const std::size_t position = visible[k];
            // Cards repeat the same button captions, so the timer's position keeps their widget
            // ids apart.
            auto id = ui.push_id(static_cast<int>(position));
            const CardOutcome outcome = timer_card(ui, app.timers[position], width);
            // Holds the tallest card measured so far, which is the row height handed to
            // virtual_rows in the next frame.
            app.timer_row_height = std::max(app.timer_row_height, ui.last_rect().GetHeight());
            if (outcome.changed) app.save_now = true;
            // Only noted here, since the loop still relies on the present positions; show_timers
            // erases the timer after the grid.
            if (outcome.deleted) removed = position;
        }
    });
}

void new_timer_editor(record::VesperlyApp& app, kit::Ui& ui) {
    bool open = true;
    bool add = false;
    bool close = false;
    {
        auto window = ui.dialog("New timer", &open);
        ui.min_content_width(kEditorWidth);
        kit::TextFieldStyle field;
        field.text_size = 16.0f;
        field.fill = kit::rgb(kit::palette::kCard);
        field.padding = ImVec2(12.0f, 10.0f);
        // A true result from the field counts as Add, without a click on the button.
        if (ui.text_field("new_timer_label", app.new_timer_label, "Label (optional)", field)) add = close = true;
        ui.space(8.0f);
        widgets::time_wheels(ui, "timer", app.new_timer_hours, app.new_timer_minutes, &app.new_timer_seconds);
        ui.space(12.0f);
        const widgets::DialogChoice choice = widgets::dialog_buttons(ui);
        if (choice.cancel) close = true;
        if (choice.add) add = close = true;
    }
    // The dialog closes whatever add_timer returns; after a zero duration the fields keep their
    // values.
    if (add) add_timer(app, unix_now());
    if (!open || close) app.open_dialog = record::kNoDialog;
}

}  // namespace

bool add_timer(record::VesperlyApp& app, std::int64_t created_at) {
    // Summed in 64 bits so that large fields cannot wrap before the clamp below. The default
    // 0:05:00 gives 300.
    const std::uint64_t total = std::uint64_t{app.new_timer_hours} * 3600 + std::uint64_t{app.new_timer_minutes} * 60 +
                                app.new_timer_seconds;
    if (total == 0) return false;
    const auto secs = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, UINT32_MAX));
    model::Timer timer;
    timer.id = app.next_timer_id;
    const std::string_view trimmed = timers::trim_white(app.new_timer_label);
    // A blank label falls back to the duration's text. The timer gets its own copy, so clearing
    // the field below leaves it intact.
    timer.label = trimmed.empty() ? timers::format_short(secs) : std::string(trimmed);
    timer.total_secs = secs;
    timer.remaining_secs = secs;
    timer.state = model::TimerState::Idle;
    timer.created_at = created_at;
    app.timers.push_back(std::move(timer));
    // Advanced only once a timer has taken the id; deleting a timer in this tab does not give its
    // id back.
    ++app.next_timer_id;
    app.save_now = true;
    app.new_timer_label.clear();
    app.new_timer_hours = 0;
    app.new_timer_minutes = 5;
    app.new_timer_seconds = 0;
    return true;
}

void show_timer_controls(record::VesperlyApp& app, kit::Ui& ui) {
    auto row = ui.row();
    for (const FilterButton& entry : kFilters) {
        kit::ButtonStyle style;
        style.text_size = kFilterTextSize;
        // Read before the click is handled, so a newly chosen button shows as selected from the
        // next frame.
        style.selected = app.timer_filter == entry.filter;
        if (ui.button(entry.caption, style)) app.timer_filter = entry.filter;
    }
}

CardOutcome timer_card(kit::Ui& ui, model::Timer& timer, float width) {
    CardOutcome outcome;
    auto card = ui.frame(widgets::card_frame(), width);
    {
        auto row = ui.row();
        {
            auto column = ui.column();
            ui.label(timer.label, {kLabelSize, kit::rgb(kit::palette::kSecondary)});
            ui.label(timers::created_text(timer.created_at), {kCreatedSize, kit::rgb(kit::palette::kMuted)});
            ui.space(4.0f);
            const bool finished = timer.state == model::TimerState::Finished;
            ui.label(timers::countdown_text(timer.remaining_secs),
                     {kCountdownSize, kit::rgb(finished ? kit::palette::kAccent : kit::palette::kText)});
        }
        auto right = ui.right_to_left();
        outcome.deleted = ui.button("X");
    }
    ui.progress_bar(timers::timer_progress(timer), kit::rgb(kit::palette::kAccent));
    ui.space(8.0f);
    {
        auto row = ui.row();
        kit::ButtonStyle button;
        button.size = kCardButton;
        if (ui.button("Reset", button)) {
            // The countdown and the bar are already drawn by now, so a reset shows in them from
            // the next frame.
            timers::reset(timer);
            outcome.changed = true;
        }
        auto right = ui.right_to_left();
        // Read after Reset was handled, so the caption fits the state the timer is in now.
        const bool running = timer.state == model::TimerState::Running;
        // In Dear ImGui labels the text from ### on alone makes the id, so the button stays the
        // same widget when its caption changes.
        if (ui.button(running ? "Pause###start_pause" : "Start###start_pause", button)) {
            timers::start_or_pause(timer);
            outcome.changed = true;
        }
    }
    return outcome;
}

void show_timers(record::VesperlyApp& app, kit::Ui& ui) {
    ui.space(8.0f);
    // With no timers left the controls still show while a filter or search is set, so that it can
    // be cleared. A search of white space alone counts as none.
    const bool controls = !app.timers.empty() || app.timer_filter != model::TimerFilter::All ||
                          !timers::trim_white(app.timer_search).empty();
    {
        // The search box and the filter row are one item of the tab even while they are hidden,
        // so what follows keeps the item spacing below them.
        auto column = ui.column();
        if (controls) {
            kit::TextFieldStyle search;
            search.text_size = 15.0f;
            search.fill = kit::rgb(kit::palette::kCard);
            search.padding = ImVec2(12.0f, 8.0f);
            ui.text_field("timer_search", app.timer_search, "Search timers", search);
            ui.space(6.0f);
            show_timer_controls(app, ui);
        }
    }
    ui.space(14.0f);

    std::optional<std::size_t> removed;
    if (app.timers.empty()) {
        widgets::empty_state(ui, "No timers yet", "Tap the + button to create one");
    } else {
        // Positions in app.timers, which hold only until that list next changes.
        const std::vector<std::size_t> visible = timers::visible_timers(app.timers, app.timer_filter, app.timer_search);
        if (visible.empty()) {
            widgets::empty_state(ui, "No timers match", "Adjust the search or filter");
        } else {
            timer_grid(app, ui, visible, removed);
        }
    }
    if (removed.has_value() && *removed < app.timers.size()) {
        app.timers.erase(app.timers.begin() + static_cast<std::ptrdiff_t>(*removed));
        app.save_now = true;
    }
    // Comes after the grid because Add appends to app.timers; the new card is drawn in the next
    // frame.
    if (app.open_dialog == record::kNewTimerDialog) new_timer_editor(app, ui);
}

}  // namespace ui
