#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "alarms/rule.h"
#include "clocks/wall_time.h"
#include "model/alarm.h"

namespace alarms {

// An alarm that rings or is snoozed, with what the ringing window shows of it and how it rings
// (taken when it rang). Times are the frame's input time, which keeps counting while the computer
// sleeps. A ring stops by itself after its alarm's ring length; Snooze makes it ring again its
// snooze length later.
struct Ring {
    std::uint64_t alarm_id = 0;
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    std::string label;
    bool snoozed = false;
    double at = 0.0;  // ringing: when it began; snoozed: when it rings again
    std::int64_t snoozed_until = 0;  // snoozed: the local time (seconds) it rings again, to show
    std::string sound;  // the alarm's choice of sound
    std::uint32_t ring_minutes = model::kDefaultAlarmMinutes;
    std::uint32_t snooze_minutes = model::kDefaultAlarmMinutes;

    bool operator==(const Ring&) const = default;
};

// A ring of `alarm` that begins at `now`.
Ring ring_of(const model::Alarm& alarm, double now);
// How long a ring sounds before it stops by itself, and how long its snooze lasts, in seconds
// (its lengths clamped to 1..60 minutes).
double ring_secs(const Ring& ring);
double snooze_secs(const Ring& ring);

// The alarm side of the clock, kept for the run of the program only.
struct AlarmWatch {
    std::optional<clocks::WallTime> last_wall;  // the reading of the previous frame
    RungDays rung;
    std::vector<Ring> rings;  // in the order they began ringing
    std::vector<Ring> snoozes_to_tell;  // snoozed since the last frame, for the next frame to tell
    // Which alarms could keep a ring when the rings were last matched with them (a fingerprint):
    // rings lose their alarm only when that changes.
    std::uint64_t owners_matched = 0;
};

// What one frame of the watch brought.
struct AlarmEvents {
    std::vector<Ring> started;  // rings that began this frame: new ones and snoozes that ended
    bool switched_off = false;  // a one-time alarm rang and turned itself off
    std::vector<Ring> missed;   // alarms the clock jumped over by more than the grace: not rung
    std::vector<Ring> snoozed;  // rings snoozed since the last frame, with when they ring again
};

// One frame: drops the rings of alarms that were deleted (or, repeating ones, switched off), ends
// rings that have sounded for their ring length, lets snoozes that have ended ring again (one that ended
// more than kAlarmGraceSecs ago, while the computer slept, is dropped), and rings the alarms that
// are due by the wall clock (due_alarms), telling those the clock jumped over by more than the
// grace as missed. A one-time alarm that rings is switched off. The first
// frame only takes the reading: alarms due while the program was closed never ring.
AlarmEvents watch_alarms(AlarmWatch& watch, std::vector<model::Alarm>& alarms, clocks::WallTime wall, double now);

// When the rings next change by themselves, as an input time: the earliest end of a ring
// (its ring length after it began) or of a snooze. None without rings.
std::optional<double> next_ring_change(const AlarmWatch& watch);

// The rings the ringing window shows (those not snoozed), in the order they began.
std::vector<const Ring*> ringing(const AlarmWatch& watch);
// Whether any alarm rings now (is not snoozed).
bool any_ringing(const AlarmWatch& watch);

// "Stop": every ringing alarm falls silent. Snoozed ones stay snoozed.
void stop_ringing(AlarmWatch& watch);

// "Snooze": every ringing alarm rings again its snooze length after `now`; `local_now` is the local wall
// time (seconds) at that moment, for saying when. The next frame of the watch tells them as snoozed.
void snooze_ringing(AlarmWatch& watch, double now, std::int64_t local_now = 0);

// What a snoozed ring says of itself: "Snoozed until 07:35", in the local time it rings again.
std::string snoozed_until_text(const Ring& ring);

// The snooze of an alarm, if it is snoozed.
const Ring* snooze_of(const AlarmWatch& watch, std::uint64_t alarm_id);
// Cancels the snooze of an alarm: it does not ring again until its next time.
void cancel_snooze(AlarmWatch& watch, std::uint64_t alarm_id);

}  // namespace alarms
