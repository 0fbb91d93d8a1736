#!/usr/bin/env bash
# The X server dies under the window, with a change the autosave has not written yet and an alarm
# waiting: the program writes the change, goes on without a window at no cost, the alarm rings on
# time into the tests' capturing ALSA device, and a later start brings the window back on the new
# X server of the same display.
set -euo pipefail

exe="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
trap cleanup EXIT

need_libfaketime
hz=$(getconf CLK_TCK)
cp "$exe" "$work/vesperly"
capture_device "Vesperly display test capture" "$work/capture.raw"
# No session bus: the program's own behaviour, not a desktop's.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
loudest() {
  od -An -v -tf4 "$work/capture.raw" 2>/dev/null | tr -s ' ' '\n' |
    awk 'NF { v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { printf "%.4f", m + 0 }'
}
louder_than() { awk -v m="$1" -v t="$2" 'BEGIN { exit !(m > t) }'; }
alive() { kill -0 "$app_pid" 2>/dev/null; }
ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
tab() { /usr/bin/python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["active_tab"])' "$work/settings.json"; }

# The X server runs on a display number of the test's own, far above those Xvfb -displayfd hands
# the tests beside it, so that the server started again on that number once the first one has
# died is this test's and no other's.
xvfb_on() {
  Xvfb "$1" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do xdpyinfo -display "$1" >/dev/null 2>&1 && break; sleep 0.1; done
  kill -0 "$xvfb_pid" 2>/dev/null && xdpyinfo -display "$1" >/dev/null 2>&1
}
display=""
for n in $(shuf -i 300-899 -n 20); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  xvfb_on ":$n" && { display=":$n"; break; }
done
[ -n "$display" ] || fail "no X server could be started"
export DISPLAY="$display"
cat > "$work/settings.json" <<'JSON'
{
  "active_tab": 2,
  "alarms": [
    {"id": 1, "hour": 7, "minute": 30, "days": [true, true, true, true, true, true, true], "enabled": true, "label": "Wake up", "vibrate": false}
  ],
  "next_alarm_id": 2
}
JSON
env TZ=UTC ALSA_CONFIG_PATH="$work/asound.conf" LD_PRELOAD="$libfaketime" FAKETIME="@2025-01-06 07:29:52" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 "$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window

# One change the autosave writes at once (the first), then one inside its 5-second spacing.
xdotool key --window "$window" alt+4
for _ in $(seq 50); do [ "$(tab)" = 3 ] && break; sleep 0.1; done
[ "$(tab)" = 3 ] || fail "the first change was not written"
xdotool key --window "$window" alt+2
sleep 0.3
[ "$(tab)" = 3 ] || fail "the second change was written at once: the test needs it pending"

kill -KILL "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""
for _ in $(seq 50); do [ "$(tab)" = 1 ] && break; sleep 0.1; done
alive || fail "the program ended with the X server: $(cat "$work/stderr")"
[ "$(tab)" = 1 ] || fail "the change pending when the X server died was lost"
before=$(ticks)
sleep 2
spent=$(( $(ticks) - before ))
[ "$spent" -le $(( hz / 10 )) ] || fail "without its X server the program spent $spent CPU ticks in 2 s"

# The alarm rings at 07:30 on the faked clock, with no window to show.
for _ in $(seq 300); do louder_than "$(loudest)" 0.1 && break; sleep 0.1; done
louder_than "$(loudest)" 0.1 || fail "the alarm did not ring after the X server died"
alive || fail "the program ended when the alarm rang: $(cat "$work/stderr")"

# A new X server on the same display; a later start asks the program for its window.
xvfb_on "$display" || fail "no new X server on $display"
"$work/vesperly" >/dev/null 2>&1 || fail "a later start was not answered: $(cat "$work/stderr")"
find_window || fail "no window on the new X server"
for _ in $(seq 50); do [ "$(xdotool getwindowpid "$window" 2>/dev/null)" = "$app_pid" ] && break; sleep 0.1; done
[ "$(xdotool getwindowpid "$window" 2>/dev/null)" = "$app_pid" ] || fail "the window is another program's"

stop_app
[ "$status" -eq 0 ] || fail "SIGTERM: exit status $status"
echo "display loss test passed"
