#!/usr/bin/env bash
# The real executable in a real window under Xvfb: a first run opens "VESPERLY" at 420 x 820,
# closes on SIGTERM with status 0 and leaves the default settings document beside itself; the
# pointer and the keyboard drive it.
set -euo pipefail

exe="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
trap cleanup EXIT

cp "$exe" "$work/vesperly"
start_xvfb
"$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window

geometry="$(xdotool getwindowgeometry "$window")"
echo "$geometry" | grep -q "Geometry: 420x820" || { echo "unexpected geometry: $geometry"; exit 1; }
# Desktop entries find the window by its class (StartupWMClass).
wm_class="$(xprop -id "$window" WM_CLASS)"
[ "$wm_class" = 'WM_CLASS(STRING) = "VESPERLY", "VESPERLY"' ] || { echo "unexpected window class: $wm_class"; exit 1; }
[ ! -e "$work/settings.json" ] || { echo "settings.json written before anything changed"; exit 1; }

sleep 1
if [ -n "${VESPERLY_SCREENSHOT:-}" ] && command -v import >/dev/null; then
  import -window "$window" "$VESPERLY_SCREENSHOT" || true
fi

stop_app
[ "$status" -eq 0 ] || { echo "exit status $status"; cat "$work/stderr"; exit 1; }
[ ! -s "$work/stdout" ] && [ ! -s "$work/stderr" ] || { echo "unexpected output:"; cat "$work/stdout" "$work/stderr"; exit 1; }
cmp "$work/settings.json" "$here/default_settings.json" || { echo "settings.json differs from the default document"; exit 1; }
[ "$(ls "$work")" = "$(printf 'settings.json\nstderr\nstdout\nvesperly')" ] || { echo "extra files: $(ls "$work")"; exit 1; }

# Driven by the pointer, with the tests' own ALSA configuration whose first output writes what it
# is given to a file: Start on the Pomodoro tab starts the music, a click on the Timers tab
# switches tabs, and closing writes both changes.
capture_device "Vesperly window test capture" "$work/capture.raw"
ALSA_CONFIG_PATH="$work/asound.conf" "$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
sleep 1
click() { xdotool mousemove --window "$window" "$1" "$2"; sleep 0.3; xdotool click 1; sleep 0.5; }
click 108 717   # "Start" under the scene
sleep 2
click 160 790   # the Timers tab
stop_app
[ "$status" -eq 0 ] || { echo "second run: exit status $status"; cat "$work/stderr"; exit 1; }
grep -q '"active_tab": 1,' "$work/settings.json" || { echo "the Timers tab click was not saved"; exit 1; }
grep -q '"state": "Running",' "$work/settings.json" || { echo "the Start click was not saved"; exit 1; }
[ -s "$work/capture.raw" ] || { echo "no sound reached the output"; exit 1; }
loudest="$(od -An -v -tf4 "$work/capture.raw" | tr -s ' ' '\n' | awk 'NF { v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { printf "%.4f", m }')"
awk -v m="$loudest" 'BEGIN { exit !(m > 0.01) }' || { echo "the music was silent (peak $loudest)"; exit 1; }
rm -f "$work/capture.raw"

# Driven by the keyboard: Space on the Pomodoro tab starts the cycle and Ctrl+Q quits as closing
# the window does, writing the document. The music it starts goes to the tests' own output.
rm -f "$work/settings.json"
ALSA_CONFIG_PATH="$work/asound.conf" "$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
sleep 1
xdotool windowfocus --sync "$window"
xdotool key space
sleep 0.5
xdotool key ctrl+q
status=0
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "Ctrl+Q did not quit"
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || { echo "Ctrl+Q: exit status $status"; cat "$work/stderr"; exit 1; }
grep -q '"state": "Running",' "$work/settings.json" || fail "Space did not start the cycle, or Ctrl+Q did not save it"

# Without a display the program says why and exits with status 1.
status=0
DISPLAY= WAYLAND_DISPLAY= "$work/vesperly" >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" -eq 1 ] || { echo "no display: exit status $status"; exit 1; }
grep -q '^Error: ' "$work/stderr" || { echo "no display: no error line"; exit 1; }
[ "$(wc -l < "$work/stderr")" -eq 1 ] || { echo "no display: more than one line"; cat "$work/stderr"; exit 1; }
echo "window test passed"
