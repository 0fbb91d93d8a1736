#!/usr/bin/env bash
# The command line against the real program under Xvfb, with no session bus: with none running,
# status and the commands say so in one line and end with status 1. With one running, status
# prints its three forms, --follow prints a line at each change and none between, the pomodoro
# commands act as the tab's buttons do, also with the window closed; show brings the window back,
# the desktop entry's actions reach the running program, quit ends it with its settings saved and
# ends the followers. A local user (nobody) who binds the lock's name first keeps no one from
# starting: without a runtime folder the program runs after a one-line warning; with one, the door
# moves there, where the command line and later starts find it.
set -euo pipefail

exe="$1"
wm_delete="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
trap 'kill "${follow_pid:-}" "${squatter_pid:-}" 2>/dev/null || true; cleanup' EXIT

cp "$exe" "$work/vesperly"
capture_device "Vesperly command line test capture" "$work/capture.raw"
export ALSA_CONFIG_PATH="$work/asound.conf"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
unset XDG_RUNTIME_DIR
vesperly() { "$work/vesperly" "$@"; }
shown() { xdotool search --onlyvisible --name '^VESPERLY$' 2>/dev/null | head -1 || true; }
# Reads a key path of the JSON status, e.g. `json_of pomodoro.state`.
json_of() {
  vesperly status --json | python3 -c '
import json, sys
value = json.load(sys.stdin)
for key in sys.argv[1].split("."):
    value = value[int(key)] if isinstance(value, list) else value[key]
print(value)' "$1"
}
# Waits up to 5 s until the follower has written $1 lines.
await_lines() {
  for _ in $(seq 50); do
    [ "$(wc -l <"$work/follow.out")" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "the follower has $(wc -l <"$work/follow.out") lines, not $1: $(cat "$work/follow.out")"
}

# Nothing runs: one line, status 1, for each command.
for command in "status" "status --json" "status --follow" "pomodoro start" "show" "quit"; do
  status=0
  # shellcheck disable=SC2086  # the command's words
  vesperly $command >"$work/stdout" 2>"$work/stderr" || status=$?
  [ "$status" -eq 1 ] || fail "$command with nothing running: exit status $status"
  [ "$(cat "$work/stderr")" = "vesperly: Vesperly is not running" ] || fail "$command said: $(cat "$work/stderr")"
  [ ! -s "$work/stdout" ] || fail "$command printed: $(cat "$work/stdout")"
done

start_xvfb
cat >"$work/settings.json" <<'JSON'
{
  "active_tab": 0,
  "alarms": [
    {"id": 1, "hour": 4, "minute": 0, "days": [true, true, true, true, true, true, true], "enabled": true, "label": "", "vibrate": false}
  ],
  "next_alarm_id": 2,
  "timers": [
    {"id": 1, "label": "Tea <& \"milk\"", "total_secs": 300, "remaining_secs": 299, "state": "Paused", "created_at": 0}
  ],
  "next_timer_id": 2
}
JSON
"$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window

vesperly status | grep -qxE 'Work 25:00 idle · Tea <& "milk" 4:59 paused · next alarm (Mon|Tue|Wed|Thu|Fri|Sat|Sun) 04:00' ||
  fail "status said: $(vesperly status)"
[ "$(json_of pomodoro.state)" = idle ] && [ "$(json_of pomodoro.remaining_secs)" = 1500 ] || fail "status --json: $(vesperly status --json)"
[ "$(json_of timers.0.label)" = 'Tea <& "milk"' ] || fail "status --json: $(vesperly status --json)"
json_of next_alarm | grep -qxE '[0-9]{4}-[0-9]{2}-[0-9]{2}T04:00' || fail "status --json: $(vesperly status --json)"
vesperly status --format waybar | python3 -c '
import json, sys
bar = json.load(sys.stdin)
assert sorted(bar) == ["class", "text", "tooltip"], bar
assert bar["class"] == ["idle", "work"], bar
assert "Tea &lt;&amp; &quot;milk&quot;" in bar["tooltip"], bar' || fail "status --format waybar: $(vesperly status --format waybar)"

# A follower: the status at once, a line at each change, none while nothing changes.
"$work/vesperly" status --follow --format json >"$work/follow.out" 2>"$work/follow.err" &
follow_pid=$!
await_lines 1
vesperly pomodoro start || fail "pomodoro start: exit status $?"
await_lines 2
sed -n 2p "$work/follow.out" | grep -q '"state":"running"' || fail "after start: $(sed -n 2p "$work/follow.out")"
await_lines 3
vesperly pomodoro pause
sleep 1
lines="$(wc -l <"$work/follow.out")"
tail -1 "$work/follow.out" | grep -q '"state":"paused"' || fail "after pause: $(tail -1 "$work/follow.out")"
sleep 2
[ "$(wc -l <"$work/follow.out")" -eq "$lines" ] || fail "lines came while nothing changed: $(tail -n +"$lines" "$work/follow.out")"
vesperly pomodoro toggle
[ "$(json_of pomodoro.state)" = running ] || fail "toggle did not start the cycle again"
vesperly pomodoro skip
[ "$(json_of pomodoro.phase)" = short_break ] || fail "skip: $(vesperly status --json)"
vesperly pomodoro reset
[ "$(json_of pomodoro.phase)" = work ] && [ "$(json_of pomodoro.state)" = idle ] || fail "reset: $(vesperly status --json)"

# With the window closed (the alarm keeps the program), the commands still reach it.
vesperly pomodoro start
"$wm_delete" "$(shown)"
for _ in $(seq 50); do [ -z "$(shown)" ] && break; sleep 0.1; done
[ -z "$(shown)" ] || fail "the window did not close"
kill -0 "$app_pid" || fail "the program ended with the pomodoro running"
vesperly pomodoro pause
[ "$(json_of pomodoro.state)" = paused ] || fail "pause with the window closed: $(vesperly status --json)"
vesperly show || fail "show: exit status $?"
find_window
# The desktop entry's actions, as a launcher without D-Bus starts them: the running program does it.
vesperly --start-focus || fail "--start-focus beside the running program: exit status $?"
[ "$(json_of pomodoro.state)" = running ] || fail "--start-focus did not start the cycle"

vesperly quit || fail "quit: exit status $?"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "quit: the program's exit status $status"
grep -q '"state": "Running"' "$work/settings.json" || fail "quit did not save the running cycle"
status=0
wait "$follow_pid" || status=$?
follow_pid=""
[ "$status" -eq 1 ] && [ "$(cat "$work/follow.err")" = "vesperly: Vesperly is no longer running" ] ||
  fail "the follower after quit: status $status, said $(cat "$work/follow.err")"

# A local user squats the lock's name (it is readable in /proc/net/unix).
name="vesperly/$(printf '%s' "$(realpath "$work/settings.json")" | sha256sum | cut -d ' ' -f 1)"
setpriv --reuid=nobody --regid=nogroup --clear-groups /usr/bin/python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind("\0" + sys.argv[1])
s.listen(4)
print("bound", flush=True)
time.sleep(120)' "$name" >"$work/squatter.out" &
squatter_pid=$!
for _ in $(seq 50); do grep -q bound "$work/squatter.out" && break; sleep 0.1; done
grep -q bound "$work/squatter.out" || fail "the squatter could not bind"

"$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window || fail "squatted, without a runtime folder: no window; said $(cat "$work/stderr")"
[ "$(wc -l <"$work/stderr")" -eq 1 ] && grep -q "another user holds the lock" "$work/stderr" ||
  fail "squatted, without a runtime folder: said $(cat "$work/stderr")"
status=0
vesperly status 2>"$work/err" || status=$?
[ "$status" -eq 1 ] && grep -q "another user" "$work/err" || fail "status to a squatter: $status, $(cat "$work/err")"
stop_app

mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
"$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
[ ! -s "$work/stderr" ] || fail "squatted, with a runtime folder: said $(cat "$work/stderr")"
[ "$(json_of pomodoro.state)" = running ] || fail "status through the runtime folder: $(vesperly status --json 2>&1)"
"$wm_delete" "$(shown)"
for _ in $(seq 50); do [ -z "$(shown)" ] && break; sleep 0.1; done
vesperly || fail "a second start beside a squatter: exit status $?"
for _ in $(seq 50); do [ -n "$(shown)" ] && break; sleep 0.1; done
[ -n "$(shown)" ] || fail "a second start did not bring the window back"
stop_app
[ "$status" -eq 0 ] || fail "exit status $status"
echo "command line test passed"
