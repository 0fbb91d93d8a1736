/*
 * Draws the Timers tab each frame and applies what its cards ask for. The space for the undo bar
 * is settled before the list, which takes the height that is left. Cards start, pause and reset
 * their timer directly, but edits and deletes come back as positions and are carried out once the
 * grid is done, since changing app.timers sooner would shift them. Two requests outlast a frame in
 * app.timers_tab: focus_timer, the card to reveal and focus, and deleted_timer, the one delete
 * that can still be undone.
 */
#include "ui/timers/timers.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "lists/undo.h"
#include "record/record.h"
#include "timers/actions.h"
#include "timers/list.h"
#include "timers/text.h"
#include "timers/text_fold.h"
#include "ui/timers/timer_editor.h"
#include "ui/widgets/card.h"
#include "ui/widgets/undo_bar.h"

namespace ui {

namespace {

constexpr float kLabelSize = 14.0f;
constexpr float kCreatedSize = 12.0f;
constexpr float kCountdownSize = 34.0f;
constexpr float kFilterTextSize = 13.0f;
const ImVec2 kCardButton{110.0f, 38.0f};
// Its width also sets where a card's texts must end.
const ImVec2 kDeleteButton{kit::kInteractiveWidth, kit::kInteractiveHeight};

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

// What the list's cards asked for this frame.
struct ListOutcome {
    std::optional<std::size_t> removed;  // a position in timers
    // Also a position in timers; both hold only until that list changes.
    std::optional<std::size_t> edited;
};

// The row of the card to bring into view and focus (after Add or Save), if it is listed.
int row_to_reveal(record::VesperlyApp& app, const std::vector<std::size_t>& visible, std::size_t per_row) {
    if (!app.timers_tab.focus_timer) return -1;
    for (std::size_t k = 0; k < visible.size(); ++k) {
        // Rows follow the filtered list, not app.timers: the card at k = 5 in 2 columns is in row
        // 2.
        if (app.timers[visible[k]].id == *app.timers_tab.focus_timer) return static_cast<int>(k / per_row);
    }
    // Left set, the request would make the list jump to this card when a later filter lists it
    // again.
    app.timers_tab.focus_timer.reset();  // filtered out: nothing to focus
    return -1;
}

ListOutcome timer_grid(record::VesperlyApp& app, kit::Ui& ui, const std::vector<std::size_t>& visible, float height) {
    ListOutcome out;
    const int columns = widgets::grid_columns(ui);
    const auto per_row = static_cast<std::size_t>(columns);
    // Rounds up so that a part-filled last row counts: 7 cards in 2 columns give 4 rows.
    const int rows = static_cast<int>((visible.size() + per_row - 1) / per_row);
    kit::RowsStyle style;
    // Found before the rows are laid out, because a card's own focus request can only be met once
    // its row is built.
    style.reveal = row_to_reveal(app, visible, per_row);
    // Measured afresh each frame, so rows can shrink as well as grow. It stays 0 when no card is
    // built, and the old height is then kept.
    float tallest = 0.0f;
    auto list = ui.scroll_area("##timer_list", height);
    auto group = ui.group(a11y::Role::List);
    ui.virtual_rows(rows, app.timers_tab.timer_row_height, [&](int r) {
        auto row = ui.row();
        const float width = widgets::card_width(ui.available().x, columns);
        const std::size_t first = static_cast<std::size_t>(r) * per_row;
        for (std::size_t k = first; k < first + per_row && k < visible.size(); ++k) {
            if (k > first) ui.space(widgets::kCardGap);
            const std::size_t position = visible[k];
            model::Timer& timer = app.timers[position];
            const bool focus = app.timers_tab.focus_timer == timer.id;
            // Cleared once its card is reached, so that focus is asked for a single time and the
            // user can move it afterwards.
            if (focus) app.timers_tab.focus_timer.reset();
            // Cards repeat the same captions and ids, so the timer's position keeps their widgets
            // apart.
            auto id = ui.push_id(static_cast<int>(position));
            const CardOutcome outcome = timer_card(ui, timer, width, focus);
            tallest = std::max(tallest, ui.last_rect().GetHeight());
            if (outcome.changed) app.autosave.save_now = true;
            // Only noted: visible holds positions that a delete inside this loop would shift.
            if (outcome.deleted) out.removed = position;
            if (outcome.edit) out.edited = position;
        }
    }, style);
    // Rows are as high as the cards built in this frame: a list that fits shows no scroll bar.
    if (tallest > 0.0f) app.timers_tab.timer_row_height = tallest;
    return out;
}

void search_and_filters(record::VesperlyApp& app, kit::Ui& ui) {
    // With no timers left the controls still show while a filter or search is set, so that it can
    // be cleared. A search of white space alone counts as none.
    const bool controls = !app.timers.empty() || app.timers_tab.timer_filter != model::TimerFilter::All ||
                          !timers::trim_white(app.timers_tab.timer_search).empty();
    // The search box and the filter row are one item of the tab even while they are hidden,
    // so what follows keeps the item spacing below them.
    auto column = ui.column();
    if (!controls) return;
    kit::TextFieldStyle search;
    search.text_size = 15.0f;
    search.fill = kit::rgb(kit::palette::kCard);
    search.padding = ImVec2(12.0f, 8.0f);
    ui.text_field("timer_search", app.timers_tab.timer_search, "Search timers", search);
    ui.space(6.0f);
    show_timer_controls(app, ui);
}

// The deleted timer's bar, while it can come back; true while it shows.
bool undo_shown(record::VesperlyApp& app, double now) {
    // The limit itself is already too late: with until at 12.0 the bar shows at 11.9 and is
    // dropped at 12.0, and the timer with it.
    if (app.timers_tab.deleted_timer && now >= app.timers_tab.deleted_timer->until) app.timers_tab.deleted_timer.reset();
    return app.timers_tab.deleted_timer.has_value();
}

void undo_delete(record::VesperlyApp& app, kit::Ui& ui) {
    // Needs a deleted timer to be present, as it is dereferenced unchecked; show_timers calls this
    // only after undo_shown returned true.
    lists::Deleted<model::Timer>& deleted = *app.timers_tab.deleted_timer;
    const std::string what = fmt::format("\u201C{}\u201D deleted", deleted.item.label);
    if (!widgets::offer_undo(ui, deleted, app.timers, what)) return;
    // The id has to be read before the reset below, which destroys the deleted item.
    app.timers_tab.focus_timer = app.timers_tab.deleted_timer->item.id;
    app.timers_tab.deleted_timer.reset();
    app.autosave.save_now = true;
}

}  // namespace

void show_timer_controls(record::VesperlyApp& app, kit::Ui& ui) {
    auto row = ui.row();
    for (const FilterButton& entry : kFilters) {
        kit::ButtonStyle style;
        style.text_size = kFilterTextSize;
        // Read before the click is handled, so a newly chosen button shows as selected from the
        // next frame, though the list follows the new filter at once.
        style.selected = app.timers_tab.timer_filter == entry.filter;
        // One of four, the chosen one shown: to a screen reader, toggle buttons.
        kit::Describe choice = kit::as(a11y::Role::ToggleButton);
        choice.checked = style.selected;
        ui.describe_next(choice);
        if (ui.button(entry.caption, style)) app.timers_tab.timer_filter = entry.filter;
    }
}

// A countdown's mark for screen readers: its whole minutes left, so that it is told once a minute
// and when it reaches zero.
std::int64_t minutes_mark(std::uint32_t secs) { return (static_cast<std::int64_t>(secs) + 59) / 60; }

CardOutcome timer_card(kit::Ui& ui, model::Timer& timer, float width, bool focus) {
    CardOutcome outcome;
    // To a screen reader the card is a list item named by its label and time left.
    if (ui.accessible()) {
        kit::Describe item;
        // Minutes are rounded up: 120 and 61 seconds both give 2, 60 gives 1, and 0 is reached
        // only when no time is left.
        item.tick = minutes_mark(timer.remaining_secs);
        ui.describe_next(item);
    }
    // The name is put together only when accessibility is on, which spares building the strings
    // for each card otherwise.
    auto group = ui.group(a11y::Role::ListItem, ui.accessible() ? timer.label + ", " +
                                                                      timers::countdown_text(timer.remaining_secs)
                                                                : std::string());
    auto card = ui.frame(widgets::card_frame(), width);
    {
        auto row = ui.row();
        // The texts end where the delete button's column begins.
        const float text_width = std::max(ui.available().x - kDeleteButton.x - kit::kItemSpacing, 0.0f);
        {
            auto column = ui.column();
            ui.label_fit(timer.label, {kLabelSize, kit::rgb(kit::palette::kSecondary)}, text_width);
            ui.label_fit(timers::created_text(timer.created_at), {kCreatedSize, kit::rgb(kit::palette::kSecondary)},
                         text_width);
            ui.space(4.0f);
            const bool finished = timer.state == model::TimerState::Finished;
            kit::TextStyle countdown{kCountdownSize, kit::rgb(finished ? kit::palette::kAccent : kit::palette::kText)};
            // Digits of equal width keep the time from shifting sideways as it counts down.
            countdown.tabular = true;
            if (ui.accessible()) {
                kit::Describe left;
                left.tick = minutes_mark(timer.remaining_secs);
                ui.describe_next(left);
            }
            ui.label(timers::countdown_text(timer.remaining_secs), countdown);
        }
        // Has to come right before the edit area, the card's first control, so that the focus
        // lands there and not on a button.
        if (focus) ui.focus_next();
        ui.describe_next(kit::named("Edit"));
        // last_rect is the column of texts just closed, so the label, created line and time form
        // one clickable area. Drawing anything in between would change that rectangle.
        outcome.edit = ui.link_area(ui.last_rect(), "edit").clicked;
        auto right = ui.right_to_left();
        kit::ButtonStyle close;
        close.size = kDeleteButton;
        ui.describe_next(kit::named("Delete"));
        outcome.deleted = ui.button("X", close);
    }
    if (ui.accessible()) {
        kit::Describe bar;
        bar.tick = minutes_mark(timer.remaining_secs);
        bar.text = timers::countdown_text(timer.remaining_secs);
        ui.describe_next(bar);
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
        // In Dear ImGui labels the text from ### on alone makes the id, so the button keeps its
        // identity, and focus with it, when the caption changes.
        if (ui.button(running ? "Pause###start_pause" : "Start###start_pause", button)) {
            timers::start_or_pause(timer);
            outcome.changed = true;
        }
    }
    return outcome;
}

void show_timers(record::VesperlyApp& app, kit::Ui& ui) {
    ui.space(8.0f);
    search_and_filters(app, ui);
    ui.space(14.0f);

    // Decided once, before the list, so that the height reserved for the bar and the bar itself
    // agree for the whole frame.
    const bool undo = undo_shown(app, ui.time());
    // The list alone scrolls, down to the bottom of the tab or to the undo bar.
    const float height = std::max(ui.available().y - (undo ? widgets::kUndoBarHeight + kit::kItemSpacing : 0.0f), 1.0f);
    ListOutcome list;
    if (app.timers.empty()) {
        widgets::empty_state(ui, "No timers yet", "Tap the + button to create one");
    } else {
        const record::TimersTab& tab = app.timers_tab;
        const std::vector<std::size_t> visible = timers::visible_timers(app.timers, tab.timer_filter, tab.timer_search);
        if (visible.empty()) {
            widgets::empty_state(ui, "No timers match", "Adjust the search or filter");
        } else {
            list = timer_grid(app, ui, visible, height);
        }
    }
    if (undo) undo_delete(app, ui);
    // Handled before a delete, while the position still fits the list. The values are copied into
    // the draft, so the timer may move afterwards.
    if (list.edited && *list.edited < app.timers.size()) open_timer_edit(app, app.timers[*list.edited]);
    if (list.removed && *list.removed < app.timers.size()) {
        // Replaces an earlier deleted timer whose bar still shows; that one can no longer be
        // brought back.
        app.timers_tab.deleted_timer = lists::delete_at(app.timers, *list.removed, ui.time());
        app.autosave.save_now = true;
    }
    // Drawn last, so an editor opened by a click above appears in the same frame, and a timer it
    // adds cannot disturb positions in use.
    if (app.timers_tab.timer_editor != record::Editor::None) show_timer_editor(app, ui);
}

}  // namespace ui
