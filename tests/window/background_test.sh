#!/usr/bin/env bash
# A clock you can close, in the real window under Xvfb with no session bus: closed by the window
# manager (WM_DELETE_WINDOW) with a daily alarm on, the program stays without a window; the alarm
# rings into the tests' capturing ALSA device and brings the window back; after Stop and another
# close, a second start brings the window back and exits 0, a start in the background only checks;
# Ctrl+Q quits and saves. With nothing pending a close quits; a first program that does not answer
# costs a second start two seconds and today's error; unknown arguments get the usage line; a start
# in the background with nothing pending ends; a session bus that never answers does not keep the
# window from opening.
set -euo pipefail

exe="$1"
wm_delete="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
trap 'kill -CONT "${app_pid:-}" 2>/dev/null || true; kill "${silent_pid:-}" 2>/dev/null || true; cleanup' EXIT

need_libfaketime

cp "$exe" "$work/vesperly"
capture_device "Vesperly background test capture" "$work/capture.raw"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"

# Loudest sample of the capture from byte offset $1 on (32-bit float stereo frames).
loudest() {
  local from=$(( ${1:-0} / 8 * 8 ))
  tail -c "+$(( from + 1 ))" "$work/capture.raw" 2>/dev/null | od -An -v -tf4 | tr -s ' ' '\n' |
    awk 'NF { v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { printf "%.4f", m + 0 }'
}
louder_than() { awk -v m="$1" -v t="$2" 'BEGIN { exit !(m > t) }'; }
captured() { stat -c %s "$work/capture.raw" 2>/dev/null || echo 0; }
shown() { xdotool search --onlyvisible --name '^VESPERLY$' 2>/dev/null | head -1 || true; }
# Waits up to $1 tenths of a second for a window to be shown (or, with "gone", for none).
wait_shown() {
  for _ in $(seq "$1"); do
    if [ "${2:-}" = gone ]; then [ -z "$(shown)" ] && return 0; else [ -n "$(shown)" ] && return 0; fi
    sleep 0.1
  done
  return 1
}
close_window() { "$wm_delete" "$(shown)"; }
alive() { kill -0 "$app_pid" 2>/dev/null; }

start_xvfb

# Six seconds before a daily 07:30 alarm (UTC, a Monday); the clocks the frames run on are not faked.
cat > "$work/settings.json" <<'EOF'
{
  "active_tab": 3,
  "alarms": [
    {"id": 1, "hour": 7, "minute": 30, "days": [true, true, true, true, true, true, true], "enabled": true, "label": "Wake up", "vibrate": false}
  ],
  "next_alarm_id": 2
}
EOF
env TZ=UTC ALSA_CONFIG_PATH="$work/asound.conf" LD_PRELOAD="$libfaketime" FAKETIME="@2025-01-06 07:29:54" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 "$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
sleep 0.5
close_window
wait_shown 30 gone || fail "the window did not close"
sleep 0.5
alive || fail "closing the window with an alarm on ended the program"

# The alarm rings at 07:30:00 without a window: the window comes back and the sound reaches the
# output, rising from silence.
wait_shown 150 || fail "the ringing alarm did not bring the window back"
rang=""
for _ in $(seq 100); do
  if louder_than "$(loudest 0)" 0.1; then rang=yes; break; fi
  sleep 0.1
done
[ -n "$rang" ] || fail "the alarm's sound never reached the output"
window="$(shown)"
if [ -n "${VESPERLY_BACKGROUND_SCREENSHOT:-}" ] && command -v import >/dev/null; then
  import -window "$window" "$VESPERLY_BACKGROUND_SCREENSHOT" || true
fi
# "Stop" in the ringing window (centred in the 420 x 820 window, right button of its bottom row).
click_at 295 482
after_stop="$(captured)"
sleep 1
louder_than "$(loudest "$after_stop")" 0.0001 && fail "still ringing after Stop"

# Closed again (the daily alarm is still on): a second start brings the window back and ends with
# status 0; a start in the background only checks that the first runs.
close_window
wait_shown 30 gone || fail "the window did not close the second time"
status=0
timeout 10 "$work/vesperly" --background >"$work/second.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "a start in the background beside a running one: exit status $status"
sleep 0.5
[ -z "$(shown)" ] || fail "a start in the background showed the window"
status=0
timeout 10 "$work/vesperly" >"$work/second.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "second start: exit status $status: $(cat "$work/second.out")"
[ ! -s "$work/second.out" ] || fail "second start printed: $(cat "$work/second.out")"
wait_shown 20 || fail "a second start did not bring the window back"

# Ctrl+Q quits, saving.
window="$(shown)"
xdotool windowfocus --sync "$window"
xdotool key ctrl+q
for _ in $(seq 50); do alive || break; sleep 0.1; done
alive && fail "Ctrl+Q did not quit"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "Ctrl+Q: exit status $status"
grep -q '"background_notice_shown": false' "$work/settings.json" ||
  fail "Ctrl+Q did not save (or a notice was counted as shown without a desktop to show it)"
[ ! -s "$work/stdout" ] && [ ! -s "$work/stderr" ] || fail "unexpected output: $(cat "$work/stdout" "$work/stderr")"
[ "$(ls "$work" | sort | tr '\n' ' ')" = "asound.conf capture.raw second.out settings.json stderr stdout vesperly " ] ||
  fail "extra files: $(ls "$work")"

# With nothing pending a close quits, saving.
echo '{ "active_tab": 1 }' > "$work/settings.json"
"$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
sleep 0.5
close_window
for _ in $(seq 50); do alive || break; sleep 0.1; done
alive && fail "a close with nothing pending did not quit"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "close with nothing pending: exit status $status"
grep -q '"run_in_background": true' "$work/settings.json" || fail "the close did not save"

# A first program that does not answer (stopped) costs a second start at most two seconds, then
# today's error and status 1. SIGHUP (the session ends) quits the first, saving.
rm -f "$work/settings.json"
"$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
kill -STOP "$app_pid"
begin=$(date +%s%N)
status=0
timeout 10 "$work/vesperly" >"$work/second.out" 2>&1 || status=$?
took=$(( ($(date +%s%N) - begin) / 1000000 ))
kill -CONT "$app_pid"
[ "$status" -eq 1 ] || fail "second start beside a stopped one: exit status $status"
[ "$(cat "$work/second.out")" = "Error: Vesperly is already running with this settings.json" ] ||
  fail "second start beside a stopped one said: $(cat "$work/second.out")"
[ "$took" -lt 3000 ] || fail "second start beside a stopped one took $took ms"
kill -HUP "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "SIGHUP: exit status $status"
[ -f "$work/settings.json" ] || fail "SIGHUP did not save"

# Unknown arguments: the usage and status 2; --help prints the same on standard output.
status=0
"$work/vesperly" --bogus >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" -eq 2 ] || fail "unknown argument: exit status $status"
[ -s "$work/stdout" ] && fail "unknown argument printed on standard output: $(cat "$work/stdout")"
head -1 "$work/stderr" | grep -q '^usage: vesperly \[--background' || fail "unknown argument said: $(cat "$work/stderr")"
[ "$("$work/vesperly" --help)" = "$(cat "$work/stderr")" ] || fail "--help does not print the usage"

# Started in the background with nothing pending: nothing to do, so it ends at once, saving.
echo '{ "active_tab": 1 }' > "$work/settings.json"
status=0
timeout 10 "$work/vesperly" --background >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" -eq 0 ] || fail "a start in the background with nothing pending: exit status $status"
[ -z "$(shown)" ] || fail "a start in the background showed a window"

# A session bus that takes the connection and never answers: the window opens all the same, within
# two seconds, and one line says that notifications and the tray are off.
/usr/bin/python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(16)
print("ready", flush=True)
taken = []
while True:
    taken.append(s.accept()[0])
' "$work/silent-bus" > "$work/silent.out" &
silent_pid=$!
for _ in $(seq 50); do [ -s "$work/silent.out" ] && break; sleep 0.1; done
begin=$(date +%s%N)
DBUS_SESSION_BUS_ADDRESS="unix:path=$work/silent-bus" "$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
wait_shown 50 || fail "with a silent session bus no window opened"
took=$(( ($(date +%s%N) - begin) / 1000000 ))
[ "$took" -lt 2000 ] || fail "with a silent session bus the window took $took ms"
stop_app
[ "$status" -eq 0 ] || fail "silent session bus: exit status $status"
[ "$(cat "$work/stderr")" = "vesperly: no notifications or tray icon: the session bus does not answer" ] ||
  fail "silent session bus said: $(cat "$work/stderr")"
echo "background window test passed"
