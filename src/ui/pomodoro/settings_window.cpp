/*
 * Lays out the pomodoro settings and turns what the user does in one frame into changes to the
 * record. start_edits copies the current values into an Edits, the section functions draw controls
 * that write to it, and apply puts it back once the layout is finished. This happens in every
 * frame, clicked or not, so a field that apply writes has to be filled by start_edits first, or
 * its default would overwrite the user's setting. The scene and its animation bypass the Edits and
 * are set in the record directly.
 */
#include "ui/pomodoro/settings_window.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "pomodoro/engine.h"
#include "record/cycle_actions.h"
#include "record/record.h"
#include "ui/widgets/stepper_row.h"
#include "ui/widgets/toggle_row.h"

namespace ui {

namespace settings_window {

namespace {

constexpr float kMinWidth = 300.0f;
constexpr float kMinScrollHeight = 200.0f;
constexpr float kSceneTextSize = 15.0f;
const ImVec2 kChainButtonMin{44.0f, 44.0f};

bool in_chain(const pomodoro::Chain& chain, pomodoro::Activity a) {
    return std::find(chain.begin(), chain.end(), a) != chain.end();
}

// Brings a volume into 0..1: 1.3 becomes 1 and -0.2 becomes 0. Testing v > 0 also turns a NaN into
// 0, because that comparison is false for it.
float clamp_volume(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }

void caption(kit::Ui& ui, std::string_view text) { ui.label(text, {kit::kBodySize, kit::rgb(kit::palette::kMuted)}); }

// Lays out buttons left to right, starting a new row when the next one would not fit.
class WrappingRow {
public:
    // The free width is read once, before any row is open, and serves all the rows that follow.
    explicit WrappingRow(kit::Ui& ui) : ui_(ui), width_(ui.available().x) {}

    // Works out the button's width before drawing it and adds it to the width used so far. With
    // 300 free, a spacing of 8 and buttons 120 wide, the first two bring used_ to 120 and 248; the
    // third would need 376, so it opens a new row and used_ goes back to 120. A button wider than
    // the free width is still drawn, on a row it starts.
    bool button(std::string_view text, const kit::ButtonStyle& style) {
        const ImVec2 label = ui_.text_size(text, style.text_size, kit::Family::Medium);
        const float w = std::max(label.x + style.padding.x * 2.0f, kit::kInteractiveWidth);
        const float needed = used_ > 0.0f ? used_ + kit::kItemSpacing + w : w;
        if (!row_ || (used_ > 0.0f && needed > width_)) {
            // The old row has to close first: emplace alone would call ui_.row() while the old
            // scope is still open, nesting the new row inside it.
            row_.reset();
            row_.emplace(ui_.row());
            used_ = w;
        } else {
            used_ = needed;
        }
        return ui_.button(text, style);
    }

private:
    kit::Ui& ui_;
    float width_;
    float used_ = 0.0f;
    std::optional<kit::Scope> row_;
};

// Pomodoro or Flowtime, as two buttons of which the current one is selected.
void focus_style(kit::Ui& ui, Edits& e) {
    caption(ui, "Focus style");
    WrappingRow row(ui);
    for (const pomodoro::FocusStyle style : {pomodoro::FocusStyle::Pomodoro, pomodoro::FocusStyle::Flowtime}) {
        const bool current = e.focus_style == style;
        kit::ButtonStyle look;
        look.text_size = kSceneTextSize;
        look.selectable = true;
        look.selected = current;
        if (!current) look.text_color = kit::rgb(kit::palette::kSecondary);
        if (row.button(pomodoro::display_name(style), look)) e.focus_style = style;
    }
}

// A flow has no set length and earns its breaks: only the rounds are the user's to set. The
// durations are the edited activity's own: the caption names it.
void durations(kit::Ui& ui, Edits& e) {
    caption(ui, fmt::format("Durations for {}", pomodoro::display_name(e.edited)));
    // In Flowtime no control touches the minute fields, so they reach apply as start_edits filled
    // them. The test reads the edited style, so a click on the focus style above swaps steppers
    // for text in the same frame.
    if (e.focus_style == pomodoro::FocusStyle::Flowtime) {
        ui.label_wrapped("Work counts up until you end it with Skip. A break lasts a fifth of the time worked, "
                         "a long break a third.",
                         {kit::kBodySize, kit::rgb(kit::palette::kMuted)});
        ui.space(4.0f);
    } else {
        widgets::stepper_row(ui, "Work", e.work_minutes, 1, 180, 5, "min");
        widgets::stepper_row(ui, "Break", e.break_minutes, 1, 60, 1, "min");
        widgets::stepper_row(ui, "Long", e.long_minutes, 1, 120, 5, "min");
    }
    widgets::stepper_row(ui, "Rounds", e.rounds, 2, 8, 1, "");
}

// While a work phase runs: other players paused, other programs' notifications held back where
// this desktop can (the switch says when it cannot, once the desktop side has looked).
void focus_aids(const record::VesperlyApp& app, kit::Ui& ui, Edits& e) {
    widgets::toggle_row(ui, "Pause other players", e.pause_players);
    widgets::toggle_row(ui, "Quiet during work", e.quiet_notifications);
    if (e.quiet_notifications && app.run.focus.quiet_available == false) {
        ui.label("Not available on this desktop", {kit::kBodySize, kit::rgb(kit::palette::kMuted)});
    }
}

// The focus sounds (music, chimes, scene sounds) with their Mute, and the alarms' own volume,
// which Mute leaves alone.
void sound(kit::Ui& ui, Edits& e) {
    caption(ui, "Volume");
    ui.slider("Volume##slider", e.volume, 0.0f, 1.0f);
    widgets::toggle_row(ui, "Mute", e.muted);
    caption(ui, "Alarm volume");
    ui.slider("Alarm volume##slider", e.alarm_volume, 0.0f, 1.0f);
}

void background(kit::Ui& ui, Edits& e) {
    widgets::toggle_row(ui, "Run in the background", e.run_in_background);
    widgets::toggle_row(ui, "Start at login", e.start_at_login);
}

// A choice of one among a row of selectable buttons, the current one selected in the main text
// colour; a click sets it at once (later buttons of the row already show the new choice).
template <typename Value, std::size_t N>
void choice_row(kit::Ui& ui, std::string_view title, const std::array<Value, N>& values, Value& current) {
    caption(ui, title);
    WrappingRow row(ui);
    for (const Value value : values) {
        const bool chosen = current == value;
        kit::ButtonStyle style;
        style.text_size = kSceneTextSize;
        style.selectable = true;
        style.selected = chosen;
        if (!chosen) style.text_color = kit::rgb(kit::palette::kSecondary);
        if (row.button(pomodoro::display_name(value), style)) current = value;
    }
}

// Both choices write to the record as they are clicked; apply does not assign these two fields.
void scenes(record::VesperlyApp& app, kit::Ui& ui) {
    choice_row(ui, "Scene", pomodoro::kAllScenes, app.pomodoro.scene);
    ui.space(6.0f);
    choice_row(ui, "Animate the scene", pomodoro::kAllSceneAnimations, app.scene_animation);
}

void chain_rows(const pomodoro::Chain& chain, kit::Ui& ui, Edits& e) {
    caption(ui, "Chain");
    const std::size_t n = chain.size();
    for (std::size_t j = 0; j < n; ++j) {
        // The buttons have the same captions in each row, so the row's index goes into their ids
        // to tell them apart.
        auto id = ui.push_id(static_cast<int>(j));
        auto row = ui.row();
        ui.label(fmt::format("{}. {}", j + 1, pomodoro::display_name(chain[j])));
        // Filled from the right: the calls X, down, up read as up, down, X on screen.
        auto buttons = ui.right_to_left();
        kit::ButtonStyle style;
        style.min_size = kChainButtonMin;
        // The last activity left cannot be removed, so the chain does not become empty from here.
        style.enabled = n > 1;
        const bool reader = ui.accessible();
        const std::string name = reader ? pomodoro::display_name(chain[j]) : "";
        if (reader) ui.describe_next(kit::named("Remove " + name));
        // A click only notes the row's index. The chain itself changes in apply, once the rows are
        // drawn.
        if (ui.button("X", style)) e.remove = j;
        // The ends have nowhere to go: in a chain of three, row 0 cannot move up and row 2 cannot
        // move down.
        style.enabled = j + 1 < n;
        if (reader) ui.describe_next(kit::named("Move " + name + " down"));
        if (ui.button("\u2193", style)) e.move_down = j;
        style.enabled = j > 0;
        if (reader) ui.describe_next(kit::named("Move " + name + " up"));
        if (ui.button("\u2191", style)) e.move_up = j;
    }
}

void additions(const pomodoro::Chain& chain, kit::Ui& ui, Edits& e) {
    // With no activity left to add, the caption and its spacing are left out as well.
    const bool complete = std::all_of(pomodoro::kAllActivities.begin(), pomodoro::kAllActivities.end(),
                                      [&](pomodoro::Activity a) { return in_chain(chain, a); });
    if (complete) return;
    ui.space(4.0f);
    caption(ui, "Add mode");
    WrappingRow row(ui);
    for (const pomodoro::Activity a : pomodoro::kAllActivities) {
        if (in_chain(chain, a)) continue;
        if (row.button(pomodoro::display_name(a), {})) e.add = a;
    }
}

}  // namespace

// Seconds become whole minutes for the steppers, 1500 as 25, and apply multiplies them back. The
// chain requests stay empty until a button sets them.
Edits start_edits(const record::VesperlyApp& app, pomodoro::Activity edited, const pomodoro::PomodoroConfig& config) {
    Edits e;
    e.edited = edited;
    e.work_minutes = config.work_secs / 60;
    e.break_minutes = config.short_break_secs / 60;
    e.long_minutes = config.long_break_secs / 60;
    e.rounds = config.rounds_before_long;
    e.focus_style = app.focus_style;
    e.autostart = app.pomodoro_autostart;
    e.pause_players = app.pause_players;
    e.quiet_notifications = app.quiet_notifications;
    e.volume = app.audio_volume;
    e.muted = app.audio_muted;
    e.alarm_volume = app.alarm_volume;
    e.run_in_background = app.run_in_background;
    e.start_at_login = app.run.start_at_login;
    return e;
}

void apply(record::VesperlyApp& app, const Edits& e, clocks::WallTime now) {
    pomodoro::Chain& chain = app.pomodoro_chain;
    // Requiring an index above 0 also keeps the unsigned `- 1` below from wrapping round. Moving
    // up index 1 of A, B, C gives B, A, C.
    if (e.move_up && *e.move_up > 0 && *e.move_up < chain.size()) {
        std::swap(chain[*e.move_up - 1], chain[*e.move_up]);
    }
    if (e.move_down && *e.move_down + 1 < chain.size()) std::swap(chain[*e.move_down], chain[*e.move_down + 1]);
    // The size is tested again here, so the chain keeps at least one entry whatever the caller
    // asks for.
    if (e.remove && *e.remove < chain.size() && chain.size() > 1) {
        chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(*e.remove));
    }
    if (e.add && !in_chain(chain, *e.add)) chain.push_back(*e.add);
    // Checked in every frame, not just after a removal. The test for an empty chain guards
    // front().
    if (!chain.empty() && !in_chain(chain, app.pomodoro.activity)) {
        record::act(app, {record::CycleAction::Kind::SelectActivity, chain.front()}, now);
    }

    if (e.focus_style != app.focus_style) {
        // Needs the old style beside the new one, so the record's style is assigned only after
        // this call.
        pomodoro::change_style(app.pomodoro, app.pomodoro_configs, app.focus_style, e.focus_style);
        app.focus_style = e.focus_style;
    }

    const pomodoro::PomodoroConfig durations{e.work_minutes * 60, e.break_minutes * 60, e.long_minutes * 60,
                                             e.rounds};
    // Goes to the activity whose durations were shown, not to app.pomodoro.activity, which the
    // selection above may just have changed. The style passed is already the new one.
    pomodoro::apply_durations(app.pomodoro, app.pomodoro_configs, e.edited, durations, app.focus_style);

    app.pomodoro_autostart = e.autostart;
    app.pause_players = e.pause_players;
    app.quiet_notifications = e.quiet_notifications;
    app.audio_volume = clamp_volume(e.volume);
    app.audio_muted = e.muted;
    app.alarm_volume = clamp_volume(e.alarm_volume);
    app.run_in_background = e.run_in_background;
    // Only a difference makes a request, so a frame in which the switch is left alone asks for
    // nothing. The current state in app.run is not written here.
    if (e.start_at_login != app.run.start_at_login) app.run.start_at_login_wanted = e.start_at_login;
}

}  // namespace settings_window

void show_pomodoro_settings(record::VesperlyApp& app, kit::Ui& ui, pomodoro::Activity edited,
                            const pomodoro::PomodoroConfig& config) {
    // Taken before any control is drawn, since the controls edit these values in place.
    settings_window::Edits edits = settings_window::start_edits(app, edited, config);
    const pomodoro::Chain chain = app.pomodoro_chain;
    {
        // Six tenths of the screen's height, but at least 200: a screen 1000 high gives 600, one
        // 300 high gives 200 instead of 180.
        const float max_height = std::max(0.6f * ui.screen_size().y, settings_window::kMinScrollHeight);
        auto scroll = ui.scroll_area("##pomodoro_settings", max_height);
        ui.min_content_width(settings_window::kMinWidth);
        settings_window::focus_style(ui, edits);
        ui.space(6.0f);
        settings_window::durations(ui, edits);
        ui.space(6.0f);
        widgets::toggle_row(ui, "Auto-start next phase", edits.autostart);
        settings_window::focus_aids(app, ui, edits);
        ui.space(6.0f);
        settings_window::sound(ui, edits);
        ui.space(6.0f);
        settings_window::background(ui, edits);
        ui.space(8.0f);
        settings_window::scenes(app, ui);
        ui.space(10.0f);
        settings_window::chain_rows(chain, ui, edits);
        settings_window::additions(chain, ui, edits);
    }
    // Outside the block above, so the scroll area is closed before the record changes.
    settings_window::apply(app, edits, ui.platform().wall_time());
}

}  // namespace ui
