/*
 * Copies the record's state into a HandOver, checks one that was read back, and loads it into a
 * record again. hand_over_of and go_on_from mirror each other field by field, so a value added to
 * one is lost unless the other handles it too. go_on_from checks almost nothing itself and relies
 * on plausible having returned true first. The helpers for rings and rows translate between the
 * program's own structs and the handed ones, in both directions.
 */
#include "app/hand_over.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>

#include "alarms/bell.h"
#include "desktop/instance_door.h"
#include "desktop/media_players.h"
#include "history/calendar.h"
#include "lists/label.h"
#include "record/record.h"

namespace program {

namespace {

// The last second of the year 9999, as the history keeps times.
constexpr std::int64_t kLastSecond = 253402300799;
// As many finished phases as the history keeps in memory, notifications and failures as a run
// can have had.
constexpr std::size_t kMostRows = 10'000;
constexpr std::size_t kMostNotices = 1'000;
constexpr std::size_t kLongestPath = 4096;

// Both ends are allowed. A caller that needs an open end has to add its own comparison, as
// plausible_clocks does for the accumulator.
bool finite_within(double value, double low, double high) {
    return std::isfinite(value) && value >= low && value <= high;
}

// Each of the values once.
template <typename Items, typename Key>
bool each_once(const Items& items, Key key) {
    // The decltype operand is never evaluated, so naming the key's type from begin() is fine for
    // an empty container, which passes. insert() reports false for a key already in the set, which
    // stops the search at the first duplicate.
    std::set<decltype(key(*items.begin()))> seen;
    return std::all_of(items.begin(), items.end(), [&](const auto& item) { return seen.insert(key(item)).second; });
}

bool plausible_clocks(const settings::HandOver& h, double boot_now) {
    // The origin is checked before anything is derived from it. With boot_now at 500 and an origin
    // of 200, the input clock reads 300, so last_frame_time and last_save_time must lie between 0
    // and 300.
    if (!finite_within(h.clock_origin, 0.0, boot_now)) return false;
    const double now = boot_now - h.clock_origin;
    // The accumulator holds a part of a second not yet counted as a whole one. finite_within would
    // let exactly 1.0 through, hence the extra strict comparison.
    return finite_within(h.last_frame_time, 0.0, now) && finite_within(h.tick_accumulator, 0.0, 1.0) &&
           h.tick_accumulator < 1.0 && finite_within(h.last_save_time, 0.0, now) &&
           finite_within(h.stopwatch_elapsed, 0.0, 1e12) &&
           std::all_of(h.laps.begin(), h.laps.end(), [](const model::Lap& lap) {
               return finite_within(lap.split_secs, 0.0, 1e12) && finite_within(lap.elapsed_secs, 0.0, 1e12);
           });
}

// Fields are matched by position, here and in handed_ring, so reordering or adding a field in
// either struct means changing both functions together.
alarms::Ring ring_of(const settings::HandedRing& r) {
    return {r.alarm_id, r.hour,  r.minute,       r.label,        r.snoozed,
            r.at,       r.snoozed_until, r.sound, r.ring_minutes, r.snooze_minutes};
}

settings::HandedRing handed_ring(const alarms::Ring& r) {
    return {r.alarm_id, r.hour,  r.minute,       r.label,        r.snoozed,
            r.at,       r.snoozed_until, r.sound, r.ring_minutes, r.snooze_minutes};
}

// A ring rings since a moment gone by, or (snoozed) again within its snooze length; its sound
// names no more than a path can.
bool plausible_ring(const settings::HandedRing& r, double now) {
    // A snoozed ring may lie ahead of the clock by its snooze length at most: with now at 1000 and
    // a snooze of 300 seconds, `at` may be up to 1300. A ring that is not snoozed may be no later
    // than 1000.
    const double latest = r.snoozed ? now + alarms::snooze_secs(ring_of(r)) : now;
    return r.hour <= 23 && r.minute <= 59 && finite_within(r.at, 0.0, latest) && r.sound.size() <= kLongestPath;
}

bool plausible_alarms(const settings::HandOver& h, double boot_now) {
    // Relies on plausible_clocks having accepted clock_origin; with an origin that is not finite
    // or lies in the future, the bounds used for the rings would mean nothing.
    const double now = boot_now - h.clock_origin;
    const auto plausible = [&](const settings::HandedRing& r) { return plausible_ring(r, now); };
    // Rings and rung days must each name an alarm once. go_on_from writes the rung days into a map
    // by alarm id, where a second entry for the same alarm would silently replace the first.
    return std::all_of(h.rings.begin(), h.rings.end(), plausible) &&
           std::all_of(h.snoozes_to_tell.begin(), h.snoozes_to_tell.end(), plausible) &&
           each_once(h.rings, [](const settings::HandedRing& r) { return r.alarm_id; }) &&
           each_once(h.rung, [](const settings::RungDay& d) { return d.alarm_id; });
}

bool plausible_row(const settings::HandedRow& row) {
    // The date is parsed and written out again, and the two texts must match. This refuses a date
    // that parses but is not spelled the way date_text spells it, as well as one that does not
    // parse at all.
    const std::optional<history::Day> day = history::parse_date(row.local_date);
    return row.started >= 0 && row.started <= kLastSecond && row.ended >= 0 && row.ended <= kLastSecond && day &&
           history::date_text(*day) == row.local_date;
}

bool plausible_tabs(const settings::HandOver& h) {
    // size() counts bytes, while the limit is in characters. A UTF-8 character takes at most four
    // bytes, so this bound does not refuse a label within the character limit, whatever its
    // script.
    const auto fits = [](const std::string& label) { return label.size() <= 4 * lists::kLabelCharacters; };
    const auto minutes = [](std::uint32_t m) { return m >= model::kMinAlarmMinutes && m <= model::kMaxAlarmMinutes; };
    return fits(h.timer_search) && fits(h.new_timer_label) && fits(h.new_alarm_label) && h.new_timer_hours <= 23 &&
           h.new_timer_minutes <= 59 && h.new_timer_seconds <= 59 && h.new_alarm_hour <= 23 &&
           h.new_alarm_minute <= 59 && h.new_timer_sound.size() <= kLongestPath &&
           h.new_alarm_sound.size() <= kLongestPath && minutes(h.new_alarm_snooze_minutes) &&
           minutes(h.new_alarm_ring_minutes);
}

// The descriptors named are among those handed along, each named once; the door's callers each
// with what a caller of the door can have said and be still to get.
bool plausible_process(const settings::HandOver& h, std::span<const int> descriptors) {
    const auto handed = [&](int fd) { return std::find(descriptors.begin(), descriptors.end(), fd) != descriptors.end(); };
    // Collects every descriptor the hand-over refers to, so that one pass can check them all. A
    // quit_fd of -1 means there is none and is left out; a caller has no such exception, so its
    // descriptor must be among those handed along.
    std::vector<int> named;
    if (h.quit_fd != -1) named.push_back(h.quit_fd);
    for (const settings::HandedCaller& c : h.callers) named.push_back(c.fd);
    const bool callers = h.callers.size() <= desktop::InstanceDoor::kMaxCallers &&
                         std::all_of(h.callers.begin(), h.callers.end(), [](const settings::HandedCaller& c) {
                             return c.heard.size() <= desktop::kMaxRequest && c.unsent.size() <= desktop::kMaxAnswer &&
                                    c.last_line.size() <= desktop::kMaxAnswer;
                         });
    // Names on the bus are at most 255 bytes.
    const bool players = h.paused_players.size() <= desktop::MediaPlayers::kMaxPlayers &&
                         std::all_of(h.paused_players.begin(), h.paused_players.end(), [](const settings::HandedPlayer& p) {
                             return p.name.size() <= 255 && p.owner.size() <= 255;
                         });
    // Uniqueness is checked over the combined list, so a caller can share a descriptor neither
    // with another caller nor with the quit signals.
    return callers && players && std::all_of(named.begin(), named.end(), handed) &&
           each_once(named, [](int fd) { return fd; }) && h.notifications.size() <= kMostNotices &&
           h.told.size() <= kMostNotices;
}

}  // namespace

// Reads the record without changing it. Fields that the record has no value for, such as
// clock_origin and callers, stay as HandOver initialises them until the caller fills them in.
settings::HandOver hand_over_of(const record::VesperlyApp& app) {
    settings::HandOver h;
    h.settings = app.current_settings();
    h.last_frame_time = app.run.last_frame_time;
    h.tick_accumulator = app.run.tick_accumulator;
    h.last_save_time = app.autosave.last_save_time;
    h.stopwatch_running = app.run.stopwatch.stopwatch_running;
    h.stopwatch_elapsed = app.run.stopwatch.stopwatch_elapsed;
    h.laps = app.run.stopwatch.laps;
    const alarms::AlarmWatch& watch = app.run.alarm_watch;
    h.last_wall = watch.last_wall;
    for (const auto& [alarm_id, day] : watch.rung) h.rung.push_back({alarm_id, day});
    for (const alarms::Ring& r : watch.rings) h.rings.push_back(handed_ring(r));
    for (const alarms::Ring& r : watch.snoozes_to_tell) h.snoozes_to_tell.push_back(handed_ring(r));
    // When no phase is noted, running_phase stays empty, and go_on_from then leaves the tracker
    // alone.
    if (const auto& noted = app.run.phase_tracker.noted()) {
        h.running_phase = settings::HandedPhase{noted->activity, noted->phase, noted->planned_secs, noted->started};
    }
    h.timer_search = app.timers_tab.timer_search;
    h.timer_filter = app.timers_tab.timer_filter;
    const record::TimerDraft& timer = app.timers_tab.new_timer;
    h.new_timer_label = timer.label;
    h.new_timer_hours = timer.hours;
    h.new_timer_minutes = timer.minutes;
    h.new_timer_seconds = timer.seconds;
    h.new_timer_sound = timer.sound;
    const record::AlarmDraft& alarm = app.alarms_tab.new_alarm;
    h.new_alarm_label = alarm.label;
    h.new_alarm_hour = alarm.hour;
    h.new_alarm_minute = alarm.minute;
    h.new_alarm_days = alarm.days;
    h.new_alarm_sound = alarm.ringing.sound;
    h.new_alarm_snooze_minutes = alarm.ringing.snooze_minutes;
    h.new_alarm_ring_minutes = alarm.ringing.ring_minutes;
    h.focus_players_paused = app.run.focus.players_paused;
    h.focus_quiet = app.run.focus.quiet;
    h.quiet_available = app.run.focus.quiet_available;
    return h;
}

// The order matters: the clocks come first because the alarm check computes its own `now` from the
// clock origin, and && stops before it if that origin was refused.
bool plausible(const settings::HandOver& h, double boot_now, std::span<const int> descriptors) {
    return plausible_clocks(h, boot_now) && plausible_alarms(h, boot_now) &&
           h.unwritten_phases.size() <= kMostRows &&
           std::all_of(h.unwritten_phases.begin(), h.unwritten_phases.end(), plausible_row) && plausible_tabs(h) &&
           plausible_process(h, descriptors);
}

void go_on_from(record::VesperlyApp& app, const settings::HandOver& h) {
    // Binding the record to its Settings part makes the assignment replace only that part. The run
    // state, the autosave's bookkeeping and the tabs are untouched by it and are filled in one by
    // one below.
    settings::Settings& persisted = app;
    persisted = h.settings;
    // plausible does not look at the volumes, so they are brought into range here instead of
    // causing a refusal: 1.4 becomes 1.0.
    app.audio_volume = std::clamp(app.audio_volume, 0.0f, 1.0f);
    app.alarm_volume = std::clamp(app.alarm_volume, 0.0f, 1.0f);
    app.run.last_frame_time = h.last_frame_time;
    app.run.tick_accumulator = h.tick_accumulator;
    app.autosave.last_save_time = h.last_save_time;
    app.autosave.timers_due = true;
    // Worked out from the timers just loaded, not handed over. next_change trusts this flag
    // instead of searching the timers; if it stayed false while one ran and the pomodoro did not,
    // no step would be planned for the next whole second.
    app.autosave.timers_running = std::any_of(app.timers.begin(), app.timers.end(), [](const model::Timer& t) {
        return t.state == model::TimerState::Running;
    });
    app.run.stopwatch = {h.stopwatch_running, h.stopwatch_elapsed, h.laps};
    alarms::AlarmWatch& watch = app.run.alarm_watch;
    // Emptied first because the rings and snoozes below are appended; whatever the watch held
    // before would otherwise remain beside them.
    watch = {};
    watch.last_wall = h.last_wall;
    for (const settings::RungDay& d : h.rung) watch.rung[d.alarm_id] = d.day;
    for (const settings::HandedRing& r : h.rings) watch.rings.push_back(ring_of(r));
    for (const settings::HandedRing& r : h.snoozes_to_tell) watch.snoozes_to_tell.push_back(ring_of(r));
    if (h.running_phase) {
        const settings::HandedPhase& p = *h.running_phase;
        app.run.phase_tracker.go_on_from(history::PhaseTracker::Noted{p.activity, p.phase, p.planned_secs, p.started});
    }
    app.timers_tab.timer_search = h.timer_search;
    app.timers_tab.timer_filter = h.timer_filter;
    record::TimerDraft& timer = app.timers_tab.new_timer;
    timer.label = h.new_timer_label;
    timer.hours = h.new_timer_hours;
    timer.minutes = h.new_timer_minutes;
    timer.seconds = h.new_timer_seconds;
    timer.sound = h.new_timer_sound;
    record::AlarmDraft& alarm = app.alarms_tab.new_alarm;
    alarm.label = h.new_alarm_label;
    alarm.hour = h.new_alarm_hour;
    alarm.minute = h.new_alarm_minute;
    alarm.days = h.new_alarm_days;
    alarm.ringing = {h.new_alarm_sound, h.new_alarm_snooze_minutes, h.new_alarm_ring_minutes};
    // What was held is carried over because let_focus_go keeps only wants already recorded here;
    // starting from false, its next call would ask for the players and the quiet to be let go in
    // the middle of a work phase. Settling starts as false and takes its real value from the
    // desktop's next answer.
    app.run.focus = {h.focus_players_paused, h.focus_quiet, h.quiet_available, false};
}

std::vector<settings::HandedRow> handed_rows(const std::vector<history::PhaseRow>& rows) {
    std::vector<settings::HandedRow> handed;
    handed.reserve(rows.size());
    for (const history::PhaseRow& r : rows) {
        // The outcome shrinks to one flag: Skipped becomes true and anything else false, which
        // phase_rows reads back as RanOut. A further outcome would need a wider field to survive
        // the trip.
        handed.push_back({r.activity, r.phase, r.started, r.ended, r.local_date, r.planned_secs, r.ran_secs,
                          r.outcome == history::Outcome::Skipped});
    }
    return handed;
}

std::vector<history::PhaseRow> phase_rows(const std::vector<settings::HandedRow>& rows) {
    std::vector<history::PhaseRow> kept;
    kept.reserve(rows.size());
    for (const settings::HandedRow& r : rows) {
        kept.push_back({r.activity, r.phase, r.started, r.ended, r.local_date, r.planned_secs, r.ran_secs,
                        r.skipped ? history::Outcome::Skipped : history::Outcome::RanOut});
    }
    return kept;
}

}  // namespace program
