#!/usr/bin/env bash
# The window on a high-density X11 desktop. With "Xft.dpi: 192" in the X resource database it opens
# at 840 x 1640 pixels (at least 720 x 1200), looks like the window at scale 1 drawn twice as large,
# and takes a click where it shows a tab. Fractional scales round the window's size, GDK_SCALE
# comes before Xft.dpi, and scales below 1 count as 1. On a screen too small for it, the window
# opens within the screen's usable area.
set -euo pipefail

exe="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
trap cleanup EXIT

cp "$exe" "$work/vesperly"
# The Timers tab with two paused timers: a picture that stands still (the Pomodoro scene moves).
timers='{"id": 1, "label": "Tea", "total_secs": 300, "remaining_secs": 120, "state": "Paused", "created_at": 1767225600},'
timers+=' {"id": 2, "label": "Laundry", "total_secs": 3600, "remaining_secs": 3600, "state": "Idle", "created_at": 1767229200}'
sed -e 's/"active_tab": 0/"active_tab": 1/' -e "s/\"timers\": \[\]/\"timers\": [$timers]/" \
  -e 's/"next_timer_id": 1/"next_timer_id": 3/' "$here/default_settings.json" >"$work/timers.json"
export TZ=UTC
start_xvfb 1920x1800x24

# Starts the program on the two timers; sets `window` and `geometry` (e.g. 420x820).
open_window() {
  cp "$work/timers.json" "$work/settings.json"
  "$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
  app_pid=$!
  find_window
  geometry="$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')"
}

open_window
[ "$geometry" = 420x820 ] || fail "scale 1: the window is $geometry"
sleep 1
import -window "$window" "$work/scale1.png"
stop_app

echo "Xft.dpi: 192" | xrdb -nocpp -load
open_window
[ "$geometry" = 840x1640 ] || fail "Xft.dpi 192: the window is $geometry, not 840x1640"
xprop -id "$window" WM_NORMAL_HINTS | grep -q "program specified minimum size: 720 by 1200" ||
  fail "Xft.dpi 192: minimum size $(xprop -id "$window" WM_NORMAL_HINTS)"
sleep 1
import -window "$window" "$work/scale2.png"
# Scaled down by half, the picture matches the one at scale 1 but for the edges of shapes and
# letters (about 0.045 here; the scale-1 picture moved by two pixels is about 0.09 from itself).
convert "$work/scale2.png" -scale 50% "$work/scale2_half.png"
difference="$(compare -metric RMSE "$work/scale1.png" "$work/scale2_half.png" null: 2>&1 || true)"
difference="$(echo "$difference" | sed -n 's/.*(\(.*\)).*/\1/p')"
if [ -n "${VESPERLY_SCREENSHOT_DIR:-}" ]; then cp "$work/scale1.png" "$work/scale2.png" "$VESPERLY_SCREENSHOT_DIR/"; fi
awk -v d="$difference" 'BEGIN { exit !(d != "" && d < 0.07) }' ||
  fail "Xft.dpi 192: half the picture differs from the one at scale 1 by ${difference:-?} (RMSE)"
# The Alarms tab's caption sits at (260, 790) points: twice that in pixels.
click_at 520 1580
stop_app
[ "$status" -eq 0 ] || fail "Xft.dpi 192: exit status $status"
grep -q '"active_tab": 2,' "$work/settings.json" || fail "Xft.dpi 192: the click on the Alarms tab missed"

# resources | GDK_SCALE ("-" for unset) | window
while IFS='|' read -r resources gdk_scale expected; do
  echo "$resources" | xrdb -nocpp -load
  if [ "$gdk_scale" = - ]; then
    open_window
  else
    GDK_SCALE="$gdk_scale" open_window
  fi
  stop_app
  [ "$geometry" = "$expected" ] || fail "$resources, GDK_SCALE $gdk_scale: the window is $geometry, not $expected"
done <<'EOF'
Xft.dpi: 144|-|630x1230
Xft.dpi: 120|-|525x1025
Xft.dpi: 144|2|840x1640
Xft.dpi: 120|none|525x1025
Xft.dpi: 48|-|420x820
Xft.antialias: 1|-|420x820
EOF
# 200 % on a 1600 x 1200 screen: 840 x 1640 does not fit. The window opens within the usable area
# (the screen less its panels, as _NET_WORKAREA tells: 40 pixels at the top, 60 at the bottom),
# less room for a title bar, still portrait, its minimum no larger than itself, and it shows the
# top bar and the tabs: a click on a tab lands.
kill "$xvfb_pid" 2>/dev/null || true
wait "$xvfb_pid" 2>/dev/null || true
start_xvfb 1600x1200x24
echo "Xft.dpi: 192" | xrdb -nocpp -load
xprop -root -format _NET_WORKAREA 32c -set _NET_WORKAREA "0, 40, 1600, 1100"
open_window
width="${geometry%x*}"
height="${geometry#*x}"
[ "$height" -le 1004 ] || fail "1600x1200 at 200 %: the window is $geometry, taller than the usable 1100 less a title bar"
[ "$width" -le "$height" ] || fail "1600x1200 at 200 %: the window is $geometry, no longer portrait"
[ "$width" -eq 840 ] || fail "1600x1200 at 200 %: the window is $geometry, not 840 wide"
hints="$(xprop -id "$window" WM_NORMAL_HINTS)"
min="$(echo "$hints" | sed -n 's/.*program specified minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p')"
[ -n "$min" ] || fail "1600x1200 at 200 %: no minimum size in $hints"
read -r min_w min_h <<<"$min"
[ "$min_w" -le "$width" ] && [ "$min_h" -le "$height" ] || fail "1600x1200 at 200 %: minimum $min_w x $min_h beyond $geometry"
sleep 1
if [ -n "${VESPERLY_SCREENSHOT_DIR:-}" ]; then import -window "$window" "$VESPERLY_SCREENSHOT_DIR/scale2_1600x1200.png"; fi
# The Alarms tab sits a quarter of the way from the right, in the navigation bar at the bottom.
click_at $(( width * 5 / 8 )) $(( height - 30 ))
stop_app
[ "$status" -eq 0 ] || fail "1600x1200 at 200 %: exit status $status"
grep -q '"active_tab": 2,' "$work/settings.json" || fail "1600x1200 at 200 %: the click on the Alarms tab missed"

echo "scale test passed"
