#!/usr/bin/env bash
# The real program keeps the computer's one wake-up at its next alarm, the three ways it has:
#   - as root (the right to wake the computer of its own) it holds an alarm-clock timer
#     (CLOCK_REALTIME_ALARM, clock 8 in /proc/PID/fdinfo) set for the alarm's minute, closed when
#     the alarm is switched off and set again when it is switched back on;
#   - as nobody, on a private session bus with the tests' fake Plasma power manager, it asks that
#     for the wake-up with the alarm's minute, and moves it when the alarm is edited;
#   - as nobody with vesperly-wake-helper beside it, given the right with setcap as the package
#     does, the helper holds the timer, the program none, and the helper ends with the program.
# The alarm is a few hours ahead of the real clock: nothing wakes the host. (Without any of these
# the Alarms tab says so: a frame test shows that line.)
set -euo pipefail

exe="$1"
here="$(cd "$(dirname "$0")" && pwd)"
fake="$here/../desktop/fake_desktop.py"
work="$(mktemp -d)"
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
stop_services() { kill "${power_pid:-}" "${bus_pid:-}" 2>/dev/null || true; }
trap 'stop_services; cleanup' EXIT
[ "$(id -u)" -eq 0 ] || { echo "wake test skipped: needs root"; exit 0; }

chmod 755 "$work"
mkdir "$work/app"
cp "$exe" "$work/app/vesperly"
export TZ=UTC
# Every day at the minute three hours from now, on the Alarms tab.
at=$(( ($(date +%s) + 3 * 3600) / 60 * 60 ))
hour=$(( at % 86400 / 3600 ))
minute=$(( at % 3600 / 60 ))
write_settings() {
  cat > "$work/app/settings.json" <<JSON
{
  "active_tab": 2,
  "alarms": [
    {"id": 1, "hour": $hour, "minute": $minute, "days": [true, true, true, true, true, true, true], "enabled": true, "label": "", "vibrate": true}
  ],
  "next_alarm_id": 2
}
JSON
  chown nobody "$work/app" "$work/app/settings.json"
}

# The alarm-clock timers of process $1, one line each: seconds until it fires.
alarm_timers() {
  local f
  for f in /proc/"$1"/fdinfo/*; do
    grep -qx 'clockid: 8' "$f" 2>/dev/null && sed -n 's/^it_value: (\([0-9]*\),.*/\1/p' "$f"
  done
  return 0
}
# Whether process $1 holds exactly one alarm-clock timer that fires at `at` (give or take 3 s).
armed_for_alarm() {
  local left
  left="$(alarm_timers "$1")"
  [ "$(printf '%s' "$left" | grep -c .)" -eq 1 ] || return 1
  local off=$(( $(date +%s) + left - at ))
  [ "${off#-}" -le 3 ]
}
wait_until() {
  for _ in $(seq 50); do "$@" && return 0; sleep 0.1; done
  return 1
}
no_alarm_timer() { [ -z "$(alarm_timers "$1")" ]; }
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)  # which execs the program: its pid
# The alarm's switch, its time, the hour below it in the editor's wheel, and Save (420 x 820).
switch_alarm() { click_at 310 141; }
edit_to_next_hour() {
  click_at 68 130
  click_at 165 293
  click_at 294 712
}

start_xvfb

# 1. As root: the program's own timer.
write_settings
env DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" "$work/app/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
wait_until armed_for_alarm "$app_pid" || fail "as root: no alarm-clock timer for the alarm: $(alarm_timers "$app_pid")"
switch_alarm
wait_until no_alarm_timer "$app_pid" || fail "as root: the timer stayed with the alarm off: $(alarm_timers "$app_pid")"
switch_alarm
wait_until armed_for_alarm "$app_pid" || fail "as root: the alarm switched back on has no timer"
stop_app
[ "$status" -eq 0 ] || fail "as root: exit status $status: $(cat "$work/stderr")"

# 2. As nobody on Plasma: the power manager is asked.
# shellcheck source=desktop_lib.sh
. "$here/desktop_lib.sh"
start_bus
start_service powermanager
power_pid="$powermanager_pid"
calls() { ask WakeupCalls; }
# Waits up to 5 s for the Python expression $1 over `calls` (the power manager's calls) to hold;
# schedule(c, at) tells whether call c asks for a wake-up at `at` with the program's callback.
calls_become() {
  local define="def schedule(c, at): return c['method'] == 'scheduleWakeup' and c['timestamp'] == at and c['path'] == '/app/vesperly/Vesperly/Wakeup' and c['service'].startswith(':')"
  for _ in $(seq 50); do
    calls | /usr/bin/python3 -c "import json, sys
$define
calls = json.load(sys.stdin)
sys.exit(0 if ($1) else 1)" && return 0
    sleep 0.1
  done
  return 1
}
write_settings
"${as_nobody[@]}" "$work/app/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
calls_become "len(calls) == 1 and schedule(calls[0], $at)" ||
  fail "on Plasma: no wake-up asked for $at: $(calls)"
no_alarm_timer "$app_pid" || fail "on Plasma: the program holds a timer of its own"
edit_to_next_hour
calls_become "len(calls) == 3 and calls[1] == {'method': 'clearWakeup', 'cookie': calls[0]['cookie']} and schedule(calls[2], $(( at + 3600 )))" ||
  fail "on Plasma: the edited alarm did not move the wake-up: $(calls)"
stop_app
[ "$status" -eq 0 ] || fail "on Plasma: exit status $status: $(cat "$work/stderr")"
calls_become "calls[-1] == {'method': 'clearWakeup', 'cookie': calls[2]['cookie']}" ||
  fail "on Plasma: the wake-up stayed after the program quit: $(calls)"
stop_services
power_pid=""
bus_pid=""

# 3. As nobody with the helper the package gives the right to.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
cp "$(dirname "$exe")/vesperly-wake-helper" "$work/app/vesperly-wake-helper"
if ! setcap cap_wake_alarm+ep "$work/app/vesperly-wake-helper" 2>/dev/null; then
  echo "wake test: setcap failed here (no extended attributes?): the helper's part is skipped"
  echo "wake window test passed"
  exit 0
fi
write_settings
"${as_nobody[@]}" "$work/app/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
helper_pid=""
for _ in $(seq 50); do helper_pid="$(pgrep -P "$app_pid" -x vesperly-wake-h || true)"; [ -n "$helper_pid" ] && break; sleep 0.1; done
[ -n "$helper_pid" ] || fail "with the helper: it was not started"
wait_until armed_for_alarm "$helper_pid" || fail "with the helper: it holds no timer for the alarm: $(alarm_timers "$helper_pid")"
no_alarm_timer "$app_pid" || fail "with the helper: the program holds a timer itself"
grep -q '^CapEff:.*0000000000000000' /proc/"$app_pid"/status || fail "with the helper: the program has a capability"
stop_app
[ "$status" -eq 0 ] || fail "with the helper: exit status $status: $(cat "$work/stderr")"
wait_until test ! -e /proc/"$helper_pid" || fail "with the helper: it outlived the program"
[ ! -s "$work/stderr" ] || fail "unexpected output: $(cat "$work/stderr")"
echo "wake window test passed"
