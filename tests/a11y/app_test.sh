#!/usr/bin/env bash
# The real program read by a screen reader: under Xvfb, on a private session bus with the
# accessibility bus (at-spi2-core) saying that a reader runs, a reader of the tests' own
# (app_checks.py, python3-pyatspi) finds the program, reads its tabs, buttons, search field and
# cards, starts the pomodoro, filters the timers by writing into the search field, hears Tab move
# the focus, reads the Credits dialog, and, with the wall clock faked, finds a ringing alarm as an
# alert whose Stop ends it. Without a reader, and with the window closed, the program is not on
# the accessibility bus; a reader that starts later, and a window shown again, bring it there.
set -euo pipefail

exe="$1"
wm_delete="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
# shellcheck source=../window/xvfb_lib.sh
. "$here/../window/xvfb_lib.sh"
# shellcheck source=rig.sh
. "$here/rig.sh"
trap 'stop_a11y_bus; cleanup' EXIT

libfaketime="$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)"
[ -n "$libfaketime" ] || fail "libfaketime not found (package faketime)"
cp "$exe" "$work/vesperly"
export VESPERLY_WORK="$work"
# No sound device of the machine's: an ALSA configuration with none.
echo "" > "$work/asound.conf"
export ALSA_CONFIG_PATH="$work/asound.conf"

settings() {
  cat > "$work/settings.json" <<JSON
{
  "active_tab": 0,
  "timers": [
    {"id": 1, "label": "Tea", "total_secs": 300, "remaining_secs": 300, "state": "Idle", "created_at": 1736164800},
    {"id": 2, "label": "Pasta", "total_secs": 600, "remaining_secs": 600, "state": "Idle", "created_at": 1736164800}
  ],
  "next_timer_id": 3,
  "alarms": [
    {"id": 1, "hour": 7, "minute": 30, "days": [false, false, false, false, false, false, false],
     "enabled": true, "label": "Wake up", "vibrate": false}
  ],
  "next_alarm_id": 2
}
JSON
}
on_bus() {
  /usr/bin/python3 -c '
import sys, pyatspi
sys.exit(0 if any(a is not None and "Vesperly" in (a.name or "") for a in pyatspi.Registry.getDesktop(0)) else 1)'
}
checks() { /usr/bin/python3 "$here/reader.py" app_checks "$@" || fail "the reader failed: $(cat "$work/stderr")"; }

start_xvfb
start_a11y_bus off
settings

# No screen reader: the window opens, and nothing is on the accessibility bus.
"$work/vesperly" > "$work/stdout" 2> "$work/stderr" &
app_pid=$!
find_window
sleep 1
on_bus && fail "the program is on the accessibility bus with no screen reader running"
# A reader starts: the open window comes onto the bus.
reader_enabled true
for _ in $(seq 50); do on_bus && break; sleep 0.1; done
on_bus || fail "the window did not come onto the bus when a reader started"
export VESPERLY_WINDOW="$window"
checks registers tabs_and_pomodoro start_runs_the_pomodoro timers_tab_and_search tab_tells_the_focus \
  dialogs_have_titles

# The window closes while a timer runs: the program stays, off the bus; shown again (a second
# start of the program asks it to), the window is on the bus again.
checks start_a_timer
"$wm_delete" "$window"
for _ in $(seq 50); do on_bus || break; sleep 0.1; done
kill -0 "$app_pid" || fail "the program ended when its window closed with a timer running"
on_bus && fail "the program stayed on the accessibility bus with its window closed"
"$work/vesperly" >/dev/null 2>&1 || fail "the second start did not reach the first"
find_window
for _ in $(seq 50); do on_bus && break; sleep 0.1; done
checks registers
stop_app
grep -v -E '^vesperly: (no sound|the sound|a desktop notification was not shown)' "$work/stderr" | grep . && fail "the program said: $(cat "$work/stderr")"

# A ringing alarm, ten seconds before 07:30 by a faked wall clock.
settings
env TZ=UTC LD_PRELOAD="$libfaketime" FAKETIME="@2025-01-06 07:29:52" FAKETIME_DONT_FAKE_MONOTONIC=1 \
  "$work/vesperly" > "$work/stdout" 2> "$work/stderr" &
app_pid=$!
find_window
checks registers ringing_alarm_is_an_alert
stop_app
echo "screen reader test passed"
