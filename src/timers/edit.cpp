/*
 * Builds new timers and applies edits to existing ones. An edit passes through two independent
 * steps, the label and then the time, once a zero total has been turned away. Both steps write
 * straight into the caller's timer.
 */
#include "timers/edit.h"

#include <algorithm>
#include <string>

#include "lists/label.h"
#include "timers/text.h"

namespace timers {

namespace {

void relabel(model::Timer& timer, const TimerChange& change, std::uint32_t old_total) {
    const std::optional<std::string> edited = lists::edited_label(change.label, change.label_at_open);
    if (!edited) {
        // The field was left alone: a 300 s timer still called "5 min" becomes "10 min" when set
        // to 600 s, while one called "Tea" keeps its name.
        if (timer.label == format_short(old_total)) timer.label = format_short(change.total_secs);
        return;
    }
    timer.label = edited->empty() ? format_short(change.total_secs) : *edited;
}

void retime(model::Timer& timer, const TimerChange& change) {
    timer.total_secs = change.total_secs;
    if (change.restart) {
        timer.remaining_secs = timer.total_secs;
        timer.state = model::TimerState::Running;
        return;
    }
    switch (timer.state) {
        case model::TimerState::Idle: timer.remaining_secs = timer.total_secs; break;
        case model::TimerState::Running:
        // With 200 s left, a new total of 120 cuts the rest to 120, and one of 600 leaves it at
        // 200.
        case model::TimerState::Paused: timer.remaining_secs = std::min(timer.remaining_secs, timer.total_secs); break;
        case model::TimerState::Finished: break;
    }
}

}  // namespace

std::optional<model::Timer> make_timer(std::string_view label, std::uint32_t total_secs, std::int64_t created_at,
                                       std::uint64_t& next_id) {
    if (total_secs == 0) return std::nullopt;
    model::Timer timer;
    timer.id = next_id++;
    timer.label = lists::trimmed_label(label);
    if (timer.label.empty()) timer.label = format_short(total_secs);
    timer.total_secs = total_secs;
    timer.remaining_secs = total_secs;
    timer.state = model::TimerState::Idle;
    timer.created_at = created_at;
    return timer;
}

bool edit_timer(model::Timer& timer, const TimerChange& change) {
    if (change.total_secs == 0) return false;
    // Saved before retime overwrites it; relabel needs it to recognise a label made from the old
    // duration.
    const std::uint32_t old_total = timer.total_secs;
    relabel(timer, change, old_total);
    retime(timer, change);
    return true;
}

}  // namespace timers
