#!/usr/bin/env bash
# The real program on a private session bus with the tests' fake desktop services (a notification
# service and a StatusNotifierWatcher with its tray host, python3-dbus): the tray item registers
# with its menu; closing the window with a daily alarm on tells once that Vesperly keeps running;
# the alarm's notification carries "Snooze" and "Stop", is critical and names the program's desktop
# entry and icon; pressing "Stop" on it silences the capturing ALSA device; a timer that finishes
# with the window closed notifies with "Restart", which restarts it without a window; a launcher's
# "New timer" on org.freedesktop.Application brings the window back; the tray's "Quit" ends the
# program, saving.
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
capture_device "Vesperly desktop test capture" "$work/capture.raw"

# The session bus and the fake services on it.
start_bus
start_service notifications
start_service watcher

shown() { xdotool search --onlyvisible --name '^VESPERLY$' 2>/dev/null | head -1 || true; }
alive() { kill -0 "$app_pid" 2>/dev/null; }

start_xvfb
cat > "$work/settings.json" <<'EOF'
{
  "active_tab": 1,
  "timers": [
    {"id": 1, "label": "Tea", "total_secs": 2, "remaining_secs": 2, "state": "Idle", "created_at": 1736150000}
  ],
  "next_timer_id": 2,
  "alarms": [
    {"id": 1, "hour": 7, "minute": 30, "days": [true, true, true, true, true, true, true], "enabled": true, "label": "Wake up", "vibrate": false}
  ],
  "next_alarm_id": 2
}
EOF
env TZ=UTC ALSA_CONFIG_PATH="$work/asound.conf" LD_PRELOAD="$libfaketime" FAKETIME="@2025-01-06 07:29:50" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 "$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window

# The tray item registers; the tray host reads its title, icon and menu.
wait_for Items 'len(answer) == 1' || fail "the tray item did not register"
service="$(ask Items | /usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin)[0]["service"])')"
wait_for Seen "answer.get('$service', {}).get('menu') == [{'id': 1, 'label': 'Show Vesperly'}, {'id': 2, 'label': 'Quit'}]" ||
  fail "the tray did not read the item's menu: $(ask Seen)"
wait_for Seen "answer['$service']['properties']['IconName'] == 'app.vesperly.Vesperly' and answer['$service']['properties']['Title'] == 'Vesperly'" ||
  fail "the tray item has the wrong icon or title: $(ask Seen)"

# The timer started, then the window closed with the alarm on: the program says once that it keeps
# running.
click_at 335 401
"$wm_delete" "$window"
for _ in $(seq 30); do [ -z "$(shown)" ] && break; sleep 0.1; done
alive || fail "closing the window ended the program"
wait_for Calls "any(c['summary'] == 'Vesperly keeps running' for c in answer)" || fail "no notice that Vesperly keeps running"

# The timer finishes with the window closed; "Restart" on its notification starts it again, and
# the document has it running at once.
wait_for Calls "any(c['summary'] == 'Timer finished: Tea' and c['actions'] == ['restart', 'Restart'] for c in answer)" ||
  fail "no notification with Restart for the finished timer: $(ask Calls)"
[ -z "$(shown)" ] || fail "a finished timer showed the window"
id="$(ask Calls | /usr/bin/python3 -c 'import json, sys; print([c for c in json.load(sys.stdin) if c["summary"] == "Timer finished: Tea"][0]["id"])')"
grep -q '"state": "Finished"' "$work/settings.json" || fail "the finished timer was not saved"
ask Invoke "$id" restart >/dev/null
for _ in $(seq 30); do grep -q '"state": "Running"' "$work/settings.json" && break; sleep 0.1; done
grep -q '"state": "Running"' "$work/settings.json" || fail "Restart on the notification did not restart the timer"

# The alarm rings: its notification has the actions, critical urgency and the program's identity.
wait_for Calls "any(c['summary'] == 'Alarm 07:30' for c in answer)" || fail "no notification for the alarm"
check='[c for c in answer if c["summary"] == "Alarm 07:30"][0]'
wait_for Calls "$check['actions'] == ['snooze', 'Snooze', 'stop', 'Stop'] and $check['body'] == 'Wake up'" ||
  fail "the alarm's notification lacks its actions: $(ask Calls)"
wait_for Calls "$check['hints']['urgency'] == 2 and $check['hints']['desktop-entry'] == 'app.vesperly.Vesperly' and $check['app_icon'] == 'app.vesperly.Vesperly' and $check['app_name'] == 'Vesperly'" ||
  fail "the alarm's notification is not critical or lacks the program's identity: $(ask Calls)"
for _ in $(seq 100); do louder_than "$(loudest 0)" 0.1 && break; sleep 0.1; done
louder_than "$(loudest 0)" 0.1 || fail "the alarm's sound never reached the output"

# "Stop" pressed on the notification silences the alarm.
id="$(ask Calls | /usr/bin/python3 -c 'import json, sys; print([c for c in json.load(sys.stdin) if c["summary"] == "Alarm 07:30"][0]["id"])')"
ask Invoke "$id" stop >/dev/null
sleep 1
after_stop="$(stat -c %s "$work/capture.raw")"
sleep 1
quiet="$(loudest "$after_stop")"
louder_than "$quiet" 0.0001 && fail "still ringing after Stop on the notification (peak $quiet)"

# A launcher's "New timer", through org.freedesktop.Application under the program's id, brings
# the window back on the Timers tab; an action the program does not have is refused.
launcher=(gdbus call --session --dest app.vesperly.Vesperly --object-path /app/vesperly/Vesperly
  --method org.freedesktop.Application.ActivateAction)
"${launcher[@]}" new-timer '[]' '{}' >/dev/null || fail "the launcher's New timer was refused"
for _ in $(seq 50); do [ -n "$(shown)" ] && break; sleep 0.1; done
[ -n "$(shown)" ] || fail "the launcher's New timer did not show the window"
"${launcher[@]}" bogus '[]' '{}' >/dev/null 2>&1 && fail "an unknown action was taken"

# The tray's "Quit" ends the program, saving.
ask Click "$service" Quit >/dev/null
for _ in $(seq 50); do alive || break; sleep 0.1; done
alive && fail "the tray's Quit did not end the program"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "tray Quit: exit status $status"
grep -q '"active_tab": 1,' "$work/settings.json" || fail "the launcher's New timer did not go to the Timers tab"
grep -q '"background_notice_shown": true' "$work/settings.json" || fail "the notice was not saved as shown"
[ ! -s "$work/stdout" ] && [ ! -s "$work/stderr" ] || fail "unexpected output: $(cat "$work/stdout" "$work/stderr")"
echo "desktop window test passed"
