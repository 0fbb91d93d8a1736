#!/usr/bin/env bash
# A close of the window with a timer, the stopwatch and the pomodoro running and an alarm snoozed:
# the program executes itself anew without the window's libraries (the same process, a fraction of
# the memory) and everything goes on to the second; the faked wall clock, started afresh by the new
# run, goes back past the alarm's minute, and nothing rings twice. The tray item comes back on the
# new run's connection and brings the window back with the stopwatch running. Then hand-overs that are cut short or made up: the program keeps
# its lock, closes what came with them, says so once and goes on from the settings document.
set -euo pipefail

exe="$1"
wm_delete="$2"
here="$(cd "$(dirname "$0")" && pwd)"
fake="$here/../desktop/fake_desktop.py"
work="$(mktemp -d)"
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
# shellcheck source=desktop_lib.sh
. "$here/desktop_lib.sh"
trap 'stop_services; cleanup' EXIT

need_libfaketime
cp "$exe" "$work/vesperly"
capture_device "Vesperly hand-over test capture" "$work/capture.raw"
alive() { kill -0 "$app_pid" 2>/dev/null; }
handed_over() { tr '\0' ' ' < "/proc/$app_pid/cmdline" | grep -q -- '--hand-over='; }
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$app_pid/status"; }
now() { date +%s.%N; }
# A value of `vesperly status --json`, by a Python expression over `s`.
status_of() {
  "$work/vesperly" status --json | /usr/bin/python3 -c "import json, sys; s = json.load(sys.stdin); print($1)"
}
# Whether two numbers are at most $3 apart.
near() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { x = a - b; if (x < 0) x = -x; exit !(x <= d) }'; }
alarm_calls() { ask Calls | /usr/bin/python3 -c 'import json, sys; print(sum(c["summary"] == "Alarm 07:30" for c in json.load(sys.stdin)))'; }

start_xvfb
start_bus
start_service notifications
start_service watcher
cat > "$work/settings.json" <<'JSON'
{
  "active_tab": 1,
  "alarms": [
    {"id": 1, "hour": 7, "minute": 30, "days": [true, true, true, true, true, true, true], "enabled": true, "label": "Wake up", "vibrate": false}
  ],
  "next_alarm_id": 2,
  "timers": [{"id": 1, "label": "Tea", "total_secs": 600, "remaining_secs": 600, "state": "Idle", "created_at": 0}],
  "next_timer_id": 2,
  "pomodoro": {"activity": "Work", "phase": "Work", "state": "Running", "remaining_secs": 1500, "completed": 0},
  "audio_muted": true
}
JSON
run_env=(env TZ=UTC ALSA_CONFIG_PATH="$work/asound.conf" LD_PRELOAD="$libfaketime" FAKETIME="@2025-01-06 07:29:53"
  FAKETIME_DONT_FAKE_MONOTONIC=1)
"${run_env[@]}" "$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window

# The timer's Start (at 420 x 820), then the stopwatch on its tab.
click_at 335 391
timer_started=$(now)
xdotool key --window "$window" alt+4
sleep 0.3
xdotool key --window "$window" space
wait_for Calls "any(c['summary'] == 'Alarm 07:30' for c in answer)" 150 || fail "the alarm did not ring"
id="$(ask Calls | /usr/bin/python3 -c 'import json, sys; print([c for c in json.load(sys.stdin) if c["summary"] == "Alarm 07:30"][0]["id"])')"
ask Invoke "$id" snooze >/dev/null
[ "$(status_of 's["timers"][0]["state"]')" = running ] || fail "the timer did not start"

"$wm_delete" "$window"
for _ in $(seq 100); do handed_over && break; sleep 0.05; done
handed_over || fail "the program did not hand over after the close: $(cat "$work/stderr")"
alive || fail "the program ended: $(cat "$work/stderr")"
sleep 0.5
rss=$(rss_kb)
echo "with the window closed: $((rss / 1024)) MB resident"
[ "$rss" -le $((16 * 1024)) ] || fail "with the window closed the program keeps $rss kB"

# Every clock goes on from where it was, to the second.
timer_left=$(status_of 's["timers"][0]["remaining_secs"]')
read -r timer_state cycle_state cycle_left <<<"$(status_of 's["timers"][0]["state"], s["pomodoro"]["state"], s["pomodoro"]["remaining_secs"]')"
expected=$(awk -v s="$timer_started" -v n="$(now)" 'BEGIN { printf "%d", 600 - (n - s) }')
[ "$timer_state" = running ] && [ "$cycle_state" = running ] || fail "not running after the hand-over: $timer_state $cycle_state"
near "$timer_left" "$expected" 1 || fail "the timer shows $timer_left s left where $expected were due"
sleep 2
near "$(status_of 's["timers"][0]["remaining_secs"]')" $((timer_left - 2)) 1 || fail "the timer does not count on"
near "$(status_of 's["pomodoro"]["remaining_secs"]')" $((cycle_left - 2)) 1 || fail "the pomodoro does not count on"

# The new run's faked clock starts again before 07:30 and passes it: the alarm rang today.
sleep 6
[ "$(alarm_calls)" = 1 ] || fail "the alarm rang again: $(ask Calls)"
[ "$(status_of 'len(s["timers"])')" = 1 ] || fail "the timer is gone"

# The tray item is registered anew from the new run's connection; a click on it brings the window
# back, on the Stopwatch tab, the stopwatch running.
wait_for Items "len(answer) == 2 and answer[1]['sender'] != answer[0]['sender'] and answer[1]['service'] == answer[0]['service']" 50 ||
  fail "the tray item did not come back: $(ask Items)"
ask Activate "$(ask Items | /usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin)[1]["service"])')" >/dev/null
find_window
sleep 1
import -window "$window" "$work/first.png"
sleep 0.7
import -window "$window" "$work/second.png"
[ -n "${SHOTS_DIR:-}" ] && cp "$work/second.png" "$SHOTS_DIR/stopwatch-after-hand-over.png"
[ "$(compare -metric AE "$work/first.png" "$work/second.png" null: 2>&1 || true)" != 0 ] ||
  fail "the stopwatch stands still after the hand-over"
stop_app
[ "$status" -eq 0 ] || fail "SIGTERM: exit status $status"
grep -q "could not" "$work/stderr" && fail "said: $(cat "$work/stderr")"

# Hand-overs that are cut short or made up, with the lock's socket, a stray pipe and the memory
# file as the program passes them: the program keeps the lock (later starts reach it), closes the
# pipe, says once that it goes on from the document, and does (the running timer it wrote is
# paused, as a start pauses it).
for state in '{"settings": {"active_tab": 1, "alarms": [' $'\xff\xfe garbage \x00'; do
  : >"$work/stderr"
  "${run_env[@]}" /usr/bin/python3 - "$work/vesperly" "$work/settings.json" "$state" >"$work/stdout" 2>"$work/stderr" <<'PY' &
import hashlib, os, socket, sys
exe, document, state = sys.argv[1], sys.argv[2], sys.argv[3]
name = "vesperly/" + hashlib.sha256(os.path.realpath(document).encode()).hexdigest()
lock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
lock.bind("\0" + name)
lock.listen(64)
memory = os.memfd_create("vesperly-hand-over", os.MFD_ALLOW_SEALING)
os.write(memory, state.encode("utf-8", "surrogateescape"))
import fcntl
fcntl.fcntl(memory, fcntl.F_ADD_SEALS, fcntl.F_SEAL_SEAL | fcntl.F_SEAL_SHRINK | fcntl.F_SEAL_GROW | fcntl.F_SEAL_WRITE)
stray, _ = os.pipe()
fds = [memory, lock.fileno(), stray]
with open(os.path.join(os.path.dirname(document), "handed"), "w") as handed:
    for fd in (memory, stray):
        print(os.readlink("/proc/self/fd/%d" % fd), file=handed)
for fd in fds:
    os.set_inheritable(fd, True)
os.execv(exe, [exe, "--background", "--hand-over=" + ",".join(map(str, fds))])
PY
  app_pid=$!
  for _ in $(seq 100); do grep -q "could not be taken over" "$work/stderr" && break; sleep 0.05; done
  [ "$(grep -c "could not be taken over" "$work/stderr")" = 1 ] || fail "not said once: $(cat "$work/stderr")"
  "$work/vesperly" status --json >"$work/status" 2>&1 || fail "not answered: $(cat "$work/status" "$work/stderr")"
  [ "$(status_of 's["timers"][0]["state"]')" = paused ] || fail "not gone on from the document"
  alive || fail "the program ended: $(cat "$work/stderr")"
  while read -r what; do
    for fd in /proc/"$app_pid"/fd/*; do
      [ "$(readlink "$fd")" = "$what" ] && fail "$what came with the hand-over and is still open"
    done
  done <"$work/handed"
  stop_app
  [ "$status" -eq 0 ] || fail "SIGTERM: exit status $status"
done
echo "hand-over test passed"
