#!/usr/bin/env bash
# The focus history of the real executable: with ten weeks of phases already in history.sqlite
# beside settings.json, a Deep work phase that runs out while the program runs is kept there, and
# the History window, opened from the keyboard, shows it in Deep work's colour in today's bar, at
# the window's first size, at the smallest and in landscape. Closing keeps the row. A phase that
# runs out after the window was closed is kept too. In a folder a normal user may not write,
# history is off, and says so once.
# Usage: history_test.sh path/to/vesperly path/to/history_probe path/to/wm_delete
#   (needs xvfb, xdotool and imagemagick; VESPERLY_SCREENSHOT_DIR keeps the screenshots)
set -euo pipefail

exe="$1"
probe="$2"
wm_delete="$3"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
trap cleanup EXIT

export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"  # no desktop: the phase's notification goes nowhere

cp "$exe" "$work/vesperly"
"$probe" seed "$work/history.sqlite" 70 || fail "could not seed the history"
seeded="$("$probe" rows "$work/history.sqlite" | head -1)"
# A Deep work phase of $1 seconds with 3 to go, muted; its chime would go to the tests' own output.
deep_work_running() {
  sed -e 's/"activity": "Work"/"activity": "DeepWork"/' -e 's/"state": "Idle"/"state": "Running"/' \
    -e 's/"remaining_secs": 1500/"remaining_secs": 3/' -e "s/\"work_secs\": 5400/\"work_secs\": $1/" \
    -e 's/"audio_muted": false/"audio_muted": true/' "$here/default_settings.json" >"$work/settings.json"
}
# The number of rows, and the newest one, is as expected.
expect_rows() {  # count newest
  rows="$("$probe" rows "$work/history.sqlite")"
  [ "$(echo "$rows" | head -1)" -eq "$1" ] || fail "expected $1 rows, found: $rows"
  [ "$(echo "$rows" | tail -1)" = "$2" ] || fail "the newest row is not the phase that ran out: $rows"
}
deep_work_running 125
capture_device "Vesperly history test capture" "$work/capture.raw"

# Pixels in Deep work's colour (#E8707E): its bars are the only shapes drawn in it.
coral_pixels() {
  import -window "$window" "$work/shot.png"
  [ -z "${VESPERLY_SCREENSHOT_DIR:-}" ] || cp "$work/shot.png" "$VESPERLY_SCREENSHOT_DIR/history_$1.png"
  convert "$work/shot.png" -fill black +opaque '#E8707E' -fill white -opaque '#E8707E' \
    -format '%[fx:round(mean*w*h)]' info:
}

start_xvfb
ALSA_CONFIG_PATH="$work/asound.conf" "$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
sleep 4  # the phase runs out
xdotool windowmove --sync "$window" 0 0  # wholly on the screen at every size
xdotool windowfocus --sync "$window"
xdotool key Tab    # the first control: "History" in the top bar
xdotool key space
sleep 1
for size in 420x820 360x600 900x500; do
  if [ "$size" != 420x820 ]; then
    xdotool windowsize --sync "$window" "${size%x*}" "${size#*x}"
    sleep 1
  fi
  coral="$(coral_pixels "$size")"
  # Today's bar: the only activity of the day, as long as the window allows (at least 80 points
  # at the smallest) and 8 high.
  [ "$coral" -gt 600 ] || fail "$size: no Deep work bars in the History window ($coral pixels)"
done

stop_app
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/stderr")"
[ ! -s "$work/stdout" ] && [ ! -s "$work/stderr" ] || fail "unexpected output: $(cat "$work/stdout" "$work/stderr")"
expect_rows $((seeded + 1)) "Deep work Work ran out 125"

# Closed by the window manager while the phase runs, the program goes on without a window; the
# phase that runs out then is kept all the same, and the program, with nothing left pending, ends.
deep_work_running 130
ALSA_CONFIG_PATH="$work/asound.conf" "$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
"$wm_delete" "$window"
for _ in $(seq 30); do
  [ -z "$(xdotool search --onlyvisible --name '^VESPERLY$' 2>/dev/null || true)" ] && break
  sleep 0.1
done
[ -z "$(xdotool search --onlyvisible --name '^VESPERLY$' 2>/dev/null || true)" ] || fail "the window did not close"
sleep 1
kill -0 "$app_pid" || fail "closing the window with the pomodoro running ended the program"
# The phase runs out; with nothing pending any more, the program ends by itself.
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the program went on with nothing pending"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "closed window: exit status $status: $(cat "$work/stderr")"
[ ! -s "$work/stdout" ] && [ ! -s "$work/stderr" ] || fail "closed window: unexpected output: $(cat "$work/stdout" "$work/stderr")"
expect_rows $((seeded + 2)) "Deep work Work ran out 130"

# A normal user in a folder they may not write: history is off for the run, the window says so, one
# line on standard error says why, and no file appears.
mkdir "$work/shared"
cp "$exe" "$work/shared/vesperly"
cp "$here/default_settings.json" "$work/shared/settings.json"
chown nobody "$work/shared/settings.json"
chmod 755 "$work" "$work/shared"
setpriv --reuid=nobody --regid=nogroup --clear-groups "$work/shared/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
sleep 1
xdotool windowfocus --sync "$window"
xdotool key Tab space
sleep 1
[ -z "${VESPERLY_SCREENSHOT_DIR:-}" ] || import -window "$window" "$VESPERLY_SCREENSHOT_DIR/history_off.png"
stop_app
[ "$status" -eq 0 ] || fail "read-only folder: exit status $status: $(cat "$work/stderr")"
[ "$(wc -l <"$work/stderr")" -eq 1 ] && grep -q '^vesperly: history is off for this run: ' "$work/stderr" ||
  fail "read-only folder: expected one line on history, the program printed: $(cat "$work/stderr")"
[ "$(ls "$work/shared")" = "$(printf 'settings.json\nvesperly')" ] || fail "read-only folder: extra files: $(ls "$work/shared")"
echo "history window test passed"
