#!/usr/bin/env bash
# The animated scene draws frames only where somebody can see it, and only while the desktop does
# not ask for stillness. The program's frames are counted by a preloaded probe (frame_counter):
# the Pomodoro tab's scene takes frames while its window is shown, none while the window is
# unmapped, minimised by a window manager (openbox), wholly covered by another window or on
# another workspace, and again at once when it shows; none while the desktop's XSETTINGS manager
# (xsettingsd) says Gtk/EnableAnimations 0 or its settings portal says enable-animations false,
# and again as soon as either changes its mind.
# Usage: sight_test.sh path/to/vesperly path/to/libframe_counter.so
#   (needs xvfb, xdotool, x11-utils, openbox, xsettingsd, dbus-daemon and python3-dbus)
set -euo pipefail

exe="$1"
counter="$(realpath "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
fake="$here/../desktop/fake_desktop.py"
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
finish() {
  kill "${helper_pid:-}" "${wm_pid:-}" "${portal_pid:-}" 2>/dev/null || true
  [ -z "${bus_pid:-}" ] || stop_services
  cleanup
}
trap finish EXIT

cp "$exe" "$work/vesperly"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
start_xvfb
echo '{ "active_tab": 0 }' > "$work/start.json"

frames() { cat "$work/frames" 2>/dev/null | tr -d '\n' | sed 's/^0*//; s/^$/0/'; }
# The frames drawn over $1 seconds.
frames_over() {
  local before
  before=$(frames)
  sleep "$1"
  echo $(( $(frames) - before ))
}
# The scene moves: it takes frames (about 30 a second).
expect_moving() {
  local n
  n=$(frames_over 0.6)
  [ "$n" -ge 6 ] || fail "$1: $n frames in 0.6 s, the scene does not move"
}
# Nothing moves: over a second, after a moment to settle, no frame but the one in which the
# autosave looks for changes, 5 s after a frame that may have made one.
expect_still() {
  sleep 0.3
  local n
  n=$(frames_over 1)
  [ "$n" -le 1 ] || fail "$1: $n frames in a second"
}
# Moving again within a fifth of a second.
expect_resumed() {
  local before
  before=$(frames)
  sleep 0.2
  [ $(( $(frames) - before )) -ge 2 ] || fail "$1: the scene did not move again at once"
  expect_moving "$1"
}

start_app() {
  cp "$work/start.json" "$work/settings.json"
  rm -f "$work/frames"
  env "$@" LD_PRELOAD="$counter" FRAME_COUNT_FILE="$work/frames" "$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
  app_pid=$!
  find_window
  sleep 1
  xdotool mousemove 1200 1000
}
end_app() {
  stop_app
  [ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/stderr")"
}

# Unmapped, covered: no window manager.
start_app
expect_moving "shown"
xdotool windowunmap --sync "$window"
expect_still "unmapped"
xdotool windowmap --sync "$window"
expect_resumed "mapped again"
xmessage -geometry 1280x1024+0+0 "covering" >/dev/null 2>&1 &
helper_pid=$!
expect_still "wholly covered"
kill "$helper_pid"; wait "$helper_pid" 2>/dev/null || true; helper_pid=""
expect_resumed "uncovered"
end_app

# Minimised and on another workspace, by a window manager.
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1
start_app
expect_moving "under openbox"
xdotool windowminimize --sync "$window"
expect_still "minimised"
xdotool windowactivate --sync "$window" 2>/dev/null
expect_resumed "restored"
xdotool set_num_desktops 2
sleep 0.3
xdotool set_desktop 1
expect_still "on another workspace"
xdotool set_desktop 0
expect_resumed "back on its workspace"
end_app
kill "$wm_pid"; wait "$wm_pid" 2>/dev/null || true; wm_pid=""

# The desktop asks for stillness through XSETTINGS, and changes its mind.
echo 'Gtk/EnableAnimations 0' > "$work/xsettingsd.conf"
xsettingsd -c "$work/xsettingsd.conf" >/dev/null 2>&1 &
helper_pid=$!
sleep 0.5
start_app
expect_still "XSETTINGS: animations off"
echo 'Gtk/EnableAnimations 1' > "$work/xsettingsd.conf"
kill -HUP "$helper_pid"
expect_resumed "XSETTINGS: animations on again"
echo 'Gtk/EnableAnimations 0' > "$work/xsettingsd.conf"
kill -HUP "$helper_pid"
expect_still "XSETTINGS: off again"
kill "$helper_pid"; wait "$helper_pid" 2>/dev/null || true; helper_pid=""
expect_resumed "the XSETTINGS manager gone"
end_app

# The same through the settings portal, on a private session bus.
# shellcheck source=desktop_lib.sh
. "$here/desktop_lib.sh"
start_bus
FAKE_ENABLE_ANIMATIONS=false /usr/bin/python3 "$fake" settings-portal >"$work/portal.out" 2>"$work/portal.err" &
portal_pid=$!
for _ in $(seq 100); do grep -q ready "$work/portal.out" 2>/dev/null && break; sleep 0.1; done
grep -q ready "$work/portal.out" || fail "the fake settings portal did not start: $(cat "$work/portal.err")"
start_app
expect_still "portal: animations off"
ask Change org.gnome.desktop.interface enable-animations true >/dev/null
expect_resumed "portal: animations on again"
ask Change org.gnome.desktop.interface enable-animations false >/dev/null
expect_still "portal: off again"
end_app
[ ! -s "$work/stderr" ] || fail "unexpected output: $(cat "$work/stderr")"
echo "the scene moves only where it is seen and while the desktop allows it"
