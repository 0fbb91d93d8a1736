#!/usr/bin/env bash
# The real program's help with focus on a private session bus with the tests' fake players (one
# playing, one paused) and fake notification services: a flow under way at start pauses the player
# that plays and takes Plasma's inhibition; the frame clock moved by an hour and a half-second (a
# suspend) adds exactly 3600 s to the time worked; quitting plays the player again and gives the
# inhibition back. Under GNOME (gsettings on its keyfile back end) the banners go off for work, and
# after a kill -9 during work the next start, with the work phase paused, switches them on again.
set -euo pipefail

exe="$1"
frozen_clock="$(realpath "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
fake="$here/../desktop/fake_desktop.py"
work="$(mktemp -d)"
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
# shellcheck source=desktop_lib.sh
. "$here/desktop_lib.sh"
trap 'kill "${fake_pid:-}" 2>/dev/null || true; stop_services; cleanup' EXIT

cp "$exe" "$work/vesperly"
start_bus
# GNOME's settings in a folder of the test's own.
export GSETTINGS_BACKEND=keyfile XDG_CONFIG_HOME="$work/config"
banners() { gsettings get org.gnome.desktop.notifications show-banners; }

start_fake() {
  /usr/bin/python3 "$fake" "focus:$1" > "$work/fake.out" 2>"$work/fake.err" &
  fake_pid=$!
  for _ in $(seq 100); do grep -q ready "$work/fake.out" 2>/dev/null && return 0; sleep 0.1; done
  fail "the fake players did not start: $(cat "$work/fake.err")"
}
stop_fake() { kill "$fake_pid"; wait "$fake_pid" 2>/dev/null || true; fake_pid=""; }
# Waits up to 10 s for the Python expression $1 over `calls` (the fakes' log as "to method") to hold.
wait_for_calls() { wait_for Log "(lambda calls: $1)([e['to'] + ' ' + e['method'] for e in answer])"; }
document() { /usr/bin/python3 -c "import json; print(json.load(open('$work/settings.json'))$1)"; }
start_app() {
  env LD_PRELOAD="$frozen_clock" FROZEN_BOOT_CLOCK_FILE="$work/clock" "$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
  app_pid=$!
  find_window
}
flow() {  # state worked_secs
  cat > "$work/settings.json" <<DOC
{"active_tab": 0, "audio_muted": true, "focus_style": "Flowtime", "pause_players": true, "quiet_notifications": true,
 "pomodoro": {"activity": "Work", "phase": "Work", "state": "$1", "remaining_secs": 0, "completed": 0, "worked_secs": $2}}
DOC
}

start_xvfb

# Plasma: the flow runs from the start.
start_fake inhibitions
flow Running 100
echo 0 > "$work/clock"
start_app
wait_for_calls '"alpha Pause" in calls and "notifications Inhibit" in calls' ||
  fail "the playing player was not paused or no inhibition taken: $(ask Log)"
wait_for_calls '"beta Pause" not in calls' || fail "the paused player was paused"
# A suspend of an hour: the frame clock jumps, the time worked follows to the second. (The clock
# step counts from its first frame after 0, so the clock is moved off 0 first.)
echo 1 > "$work/clock"
sleep 0.5
echo 3601.5 > "$work/clock"
sleep 1.5
stop_app
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$(document "['pomodoro']['worked_secs']")" = 3700 ] ||
  fail "the flow did not count the suspend exactly: $(document "['pomodoro']")"
wait_for_calls 'calls[-1] in ("alpha Play", "notifications UnInhibit") and "alpha Play" in calls and "notifications UnInhibit" in calls' ||
  fail "quitting did not play the player again or give the inhibition back: $(ask Log)"
stop_fake

# GNOME: banners off for work; back on when it runs out, before the program's own notification.
start_fake gnome
[ "$(banners)" = true ] || fail "the test's banners are not on to begin with"
cat > "$work/settings.json" <<DOC
{"active_tab": 0, "audio_muted": true, "quiet_notifications": true,
 "pomodoro": {"activity": "Work", "phase": "Work", "state": "Running", "remaining_secs": 3, "completed": 0}}
DOC
echo 0 > "$work/clock"
start_app
for _ in $(seq 100); do [ "$(banners)" = false ] && break; sleep 0.1; done
[ "$(banners)" = false ] || fail "GNOME's banners did not go off for work"
echo 1 > "$work/clock"
sleep 0.3
echo 4.5 > "$work/clock"
wait_for_calls '"notifications Notify" in calls' || fail "no notification when the work phase ran out"
ask Log | /usr/bin/python3 -c "
import json, sys
told = [e for e in json.load(sys.stdin) if e['method'] == 'Notify']
sys.exit(0 if told[0]['arguments'] == ['Break time'] and told[0]['banners'] == 'true' else 1)" ||
  fail "the phase's own notification came while the banners were still off: $(ask Log)"
stop_app
[ "$status" -eq 0 ] || fail "exit status $status"

# And back after a kill during work.
flow Running 0
echo 0 > "$work/clock"
start_app
for _ in $(seq 100); do [ "$(banners)" = false ] && break; sleep 0.1; done
[ "$(banners)" = false ] || fail "GNOME's banners did not go off for work"
[ "$(document "['restore_banners']")" = True ] || fail "the document does not keep the banners to restore"
kill -9 "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
[ "$(banners)" = false ] || fail "the banners came back without the program"
# The next start finds the work phase paused: the banners come back at once.
/usr/bin/python3 - "$work/settings.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
d["pomodoro"]["state"] = "Paused"
json.dump(d, open(sys.argv[1], "w"))
PY
start_app
for _ in $(seq 100); do [ "$(banners)" = true ] && break; sleep 0.1; done
[ "$(banners)" = true ] || fail "the banners left off by the killed run did not come back"
stop_app
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$(document "['restore_banners']")" = False ] || fail "the document still keeps banners to restore"
[ ! -s "$work/stdout" ] && [ ! -s "$work/stderr" ] || fail "unexpected output: $(cat "$work/stdout" "$work/stderr")"
echo "focus window test passed"
