#include "ui/timers/timer_editor.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "lists/label.h"
#include "record/record.h"
#include "timers/edit.h"
#include "timers/text.h"
#include "timers/text_fold.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/label_field.h"
#include "ui/widgets/time_wheels.h"

namespace ui {

namespace {

constexpr float kEditorWidth = 280.0f;

// Whole seconds since 1970 of the wall clock, 0 before that.
std::int64_t unix_now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::max<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count(), 0);
}

std::uint32_t total_of(std::uint32_t hours, std::uint32_t minutes, std::uint32_t seconds) {
    const std::uint64_t total = std::uint64_t{hours} * 3600 + std::uint64_t{minutes} * 60 + seconds;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(total, UINT32_MAX));
}

model::Timer* find_timer(record::VesperlyApp& app, std::uint64_t id) {
    const auto it = std::find_if(app.timers.begin(), app.timers.end(), [&](const model::Timer& t) { return t.id == id; });
    return it == app.timers.end() ? nullptr : &*it;
}

struct Fields {
    std::string& label;
    std::uint32_t& hours;
    std::uint32_t& minutes;
    std::uint32_t& seconds;
    bool* restart;  // only for a timer that has run
};

// What the window's close button, Cancel, and Add or Save (or Enter in the label field) asked for.
struct Outcome {
    bool open = true;
    bool close = false;
    bool confirm = false;
};

Outcome editor_window(record::VesperlyApp& app, kit::Ui& ui, const char* title, const char* confirm, Fields f) {
    Outcome out;
    auto window = ui.dialog(title, &out.open);
    ui.min_content_width(kEditorWidth);
    if (widgets::label_field(ui, "timer_label", f.label, app.focus_editor)) out.confirm = out.close = true;
    ui.space(8.0f);
    widgets::time_wheels(ui, "timer", f.hours, f.minutes, &f.seconds);
    if (f.restart != nullptr) {
        ui.space(4.0f);
        ui.checkbox("timer_restart", *f.restart, "Restart");
    }
    ui.space(12.0f);
    const widgets::ButtonPair pair = widgets::button_pair(ui, "Cancel", confirm);
    if (pair.left) out.close = true;
    if (pair.right) out.confirm = out.close = true;
    return out;
}

void new_timer_window(record::VesperlyApp& app, kit::Ui& ui) {
    const Outcome out = editor_window(app, ui, "New timer", "Add",
                                      {app.new_timer_label, app.new_timer_hours, app.new_timer_minutes,
                                       app.new_timer_seconds, nullptr});
    if (out.confirm) add_timer(app, unix_now());
    if (!out.open || out.close) app.timer_editor = record::Editor::None;
}

void edit_timer_window(record::VesperlyApp& app, kit::Ui& ui) {
    record::TimerDraft& d = app.timer_draft;
    // A timer that has run can start again from its new total, if the user asks.
    const Outcome out = editor_window(app, ui, "Edit timer", "Save",
                                      {d.label, d.hours, d.minutes, d.seconds, d.has_run ? &d.restart : nullptr});
    if (out.confirm) save_timer_edit(app);
    if (!out.open || out.close) app.timer_editor = record::Editor::None;
}

}  // namespace

void open_new_timer(record::VesperlyApp& app) {
    app.timer_editor = record::Editor::New;
    app.focus_editor = true;
}

void open_timer_edit(record::VesperlyApp& app, const model::Timer& timer) {
    record::TimerDraft& d = app.timer_draft;
    d.id = timer.id;
    d.label = lists::label_for_field(timer.label);
    d.label_at_open = d.label;
    d.hours = std::min<std::uint32_t>(timer.total_secs / 3600, 23);
    d.minutes = timer.total_secs / 3600 > 23 ? 59 : timer.total_secs / 60 % 60;
    d.seconds = timer.total_secs / 3600 > 23 ? 59 : timer.total_secs % 60;
    d.shown_total = total_of(d.hours, d.minutes, d.seconds);
    d.has_run = timer.state != model::TimerState::Idle;
    d.restart = false;
    app.timer_editor = record::Editor::Edit;
    app.focus_editor = true;
}

void show_timer_editor(record::VesperlyApp& app, kit::Ui& ui) {
    switch (app.timer_editor) {
        case record::Editor::None: break;
        case record::Editor::New: new_timer_window(app, ui); break;
        case record::Editor::Edit: edit_timer_window(app, ui); break;
    }
}

bool add_timer(record::VesperlyApp& app, std::int64_t created_at) {
    const std::uint32_t secs = total_of(app.new_timer_hours, app.new_timer_minutes, app.new_timer_seconds);
    if (secs == 0) return false;
    model::Timer timer;
    timer.id = app.next_timer_id;
    const std::string_view trimmed = timers::trim_white(app.new_timer_label);
    timer.label = trimmed.empty() ? timers::format_short(secs) : std::string(trimmed);
    timer.total_secs = secs;
    timer.remaining_secs = secs;
    timer.state = model::TimerState::Idle;
    timer.created_at = created_at;
    app.focus_timer = timer.id;
    app.timers.push_back(std::move(timer));
    ++app.next_timer_id;
    app.save_now = true;
    app.new_timer_label.clear();
    app.new_timer_hours = 0;
    app.new_timer_minutes = 5;
    app.new_timer_seconds = 0;
    return true;
}

bool save_timer_edit(record::VesperlyApp& app) {
    const record::TimerDraft& d = app.timer_draft;
    model::Timer* timer = find_timer(app, d.id);
    if (timer == nullptr) return false;
    // Wheels left as they opened keep a duration longer than they can show.
    const std::uint32_t wheels = total_of(d.hours, d.minutes, d.seconds);
    const std::uint32_t total = wheels == d.shown_total && timer->total_secs > 0 ? timer->total_secs : wheels;
    const timers::TimerChange change{d.label, d.label_at_open, total, d.restart};
    if (!timers::edit_timer(*timer, change)) return false;
    app.focus_timer = timer->id;
    app.save_now = true;
    return true;
}

}  // namespace ui
