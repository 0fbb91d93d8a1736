#!/usr/bin/env bash
# The real program without a window, waiting for an alarm, when the session bus dies under it: it
# goes on costing next to nothing, and when a new bus comes on the same address the tray item and
# the notifications come back on it. There the alarm rings: a client of the bus that is no
# notification service says "Stop" was pressed on its notification, which changes nothing; the
# service's own "Stop" silences it.
#
# It prints what it measured: the CPU ticks spent over the seconds without a bus (3, or
# BUS_LOSS_SECS: 10 for the figure we report) and the time from the new bus to the tray item on it.
set -euo pipefail

exe="$1"
here="$(cd "$(dirname "$0")" && pwd)"
fake="$here/../desktop/fake_desktop.py"
work="$(mktemp -d)"
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
# shellcheck source=desktop_lib.sh
. "$here/desktop_lib.sh"
trap 'stop_services; cleanup' EXIT

need_libfaketime
hz=$(getconf CLK_TCK)

cp "$exe" "$work/vesperly"
capture_device "Vesperly bus test capture" "$work/capture.raw"
alive() { kill -0 "$app_pid" 2>/dev/null; }
ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }

start_xvfb
start_bus
start_service notifications
start_service watcher
cat > "$work/settings.json" <<'JSON'
{
  "active_tab": 2,
  "alarms": [
    {"id": 1, "hour": 7, "minute": 30, "days": [true, true, true, true, true, true, true], "enabled": true, "label": "Wake up", "vibrate": false}
  ],
  "next_alarm_id": 2
}
JSON
# The alarm rings some 13 s after the measuring.
seconds="${BUS_LOSS_SECS:-3}"
start="$(date -u -d "2025-01-06 07:30:00 UTC - $((seconds + 13)) seconds" '+%F %T')"
env TZ=UTC ALSA_CONFIG_PATH="$work/asound.conf" LD_PRELOAD="$libfaketime" FAKETIME="@$start" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 "$work/vesperly" --background >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
wait_for Items 'len(answer) == 1' || fail "the tray item did not register"

# The bus dies, and its services with it. Without a bus the program waits as before: a few
# attempts to reach a new one, nothing more.
kill -KILL "$bus_pid" "$notifications_pid" "$watcher_pid"
wait "$bus_pid" "$notifications_pid" "$watcher_pid" 2>/dev/null || true
sleep 1
alive || fail "the program ended when the bus died: $(cat "$work/stderr")"
before=$(ticks)
sleep "$seconds"
spent=$(( $(ticks) - before ))
echo "without a bus: $spent CPU ticks in $seconds s (${hz} a second)"
[ "$spent" -le $(( hz * seconds / 30 )) ] || fail "without a bus the program spent $spent CPU ticks in $seconds s"

# A new bus on the same address: the tray item is registered with the new watcher.
start_bus
new_bus=$(date +%s%N)
start_service notifications
start_service watcher
wait_for Items 'len(answer) == 1' 80 || fail "the tray item did not come back on the new bus"
echo "the tray item was back $(( ($(date +%s%N) - new_bus) / 1000000 )) ms after the new bus"

# The alarm rings (07:30 on the faked clock) and notifies through the new service.
wait_for Calls "any(c['summary'] == 'Alarm 07:30' for c in answer)" 200 || fail "no notification for the alarm on the new bus"
id="$(ask Calls | /usr/bin/python3 -c 'import json, sys; print([c for c in json.load(sys.stdin) if c["summary"] == "Alarm 07:30"][0]["id"])')"
for _ in $(seq 100); do louder_than "$(loudest 0)" 0.1 && break; sleep 0.1; done
louder_than "$(loudest 0)" 0.1 || fail "the alarm's sound never reached the output"

# Another client says "Stop" was pressed: the alarm rings on.
/usr/bin/python3 "$fake" spoof "$id" stop >/dev/null
sleep 0.5
mark="$(stat -c %s "$work/capture.raw")"
sleep 2
louder_than "$(loudest "$mark")" 0.1 || fail "a client that is not the notification service stopped the alarm"

# The service's own "Stop" silences it.
ask Invoke "$id" stop >/dev/null
sleep 1
mark="$(stat -c %s "$work/capture.raw")"
sleep 1
quiet="$(loudest "$mark")"
louder_than "$quiet" 0.0001 && fail "still ringing after Stop on the notification (peak $quiet)"

stop_app
[ "$status" -eq 0 ] || fail "SIGTERM: exit status $status"
echo "bus loss test passed"
