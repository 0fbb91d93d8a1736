#!/usr/bin/env bash
# The real window rings an alarm: started under a faked wall clock a few seconds before a one-time
# alarm's minute, with the tests' capturing ALSA device, the alarm's sound reaches the device, the
# ringing window's "Stop" silences it (and the output then rests), and the alarm is saved switched
# off. There is no session bus, so no notification can be shown: that must not show as an error
# either.
set -euo pipefail

exe="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
trap cleanup EXIT

need_libfaketime

cp "$exe" "$work/vesperly"
cat > "$work/settings.json" <<'EOF'
{
  "active_tab": 3,
  "alarms": [
    {
      "id": 1,
      "hour": 7,
      "minute": 30,
      "days": [false, false, false, false, false, false, false],
      "enabled": true,
      "label": "Wake up",
      "vibrate": true
    }
  ],
  "next_alarm_id": 2
}
EOF
capture_device "Vesperly alarm test capture" "$work/capture.raw"

# Loudest sample of the capture from byte offset $1 on (32-bit float stereo frames; the offset is
# taken down to a whole frame).
loudest() {
  local from=$(( ${1:-0} / 8 * 8 ))
  [ "$from" -ge 0 ] || from=0
  tail -c "+$(( from + 1 ))" "$work/capture.raw" 2>/dev/null | od -An -v -tf4 | tr -s ' ' '\n' |
    awk 'NF { v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { printf "%.4f", m + 0 }'
}
louder_than() { awk -v m="$1" -v t="$2" 'BEGIN { exit !(m > t) }'; }

start_xvfb
# Ten seconds before 07:30 (UTC), a Monday; the clocks the frames run on are not faked.
env TZ=UTC ALSA_CONFIG_PATH="$work/asound.conf" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
  LD_PRELOAD="$libfaketime" FAKETIME="@2025-01-06 07:29:50" FAKETIME_DONT_FAKE_MONOTONIC=1 \
  "$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window

# The alarm rings at 07:30:00: wait (up to 25 s) for its sound.
rang=""
checked=0
for _ in $(seq 250); do
  if [ -s "$work/capture.raw" ]; then
    size="$(stat -c %s "$work/capture.raw")"
    if louder_than "$(loudest "$checked")" 0.1; then rang=yes; break; fi
    checked="$size"
  fi
  sleep 0.1
done
[ -n "$rang" ] || { echo "the alarm's sound never reached the output"; exit 1; }
sleep 1
grep -q '"enabled": false' "$work/settings.json" || { echo "the one-time alarm was not saved switched off at once"; exit 1; }
if [ -n "${VESPERLY_ALARM_SCREENSHOT:-}" ] && command -v import >/dev/null; then
  import -window "$window" "$VESPERLY_ALARM_SCREENSHOT" || true
fi
louder_than "$(loudest "$(( $(stat -c %s "$work/capture.raw") - 384000 ))")" 0.1 ||
  { echo "the alarm stopped ringing by itself"; exit 1; }

# "Stop" in the ringing window (centred in the 420 x 820 window, right button of its bottom row).
xdotool mousemove --window "$window" 295 482
sleep 0.3
xdotool click 1
sleep 0.5
after_stop="$(stat -c %s "$work/capture.raw")"
sleep 1.5
quiet="$(loudest "$after_stop")"
louder_than "$quiet" 0.0001 && { echo "still ringing after Stop (peak $quiet)"; exit 1; }
# With nothing left to play the output rests: the capture no longer grows.
resting="$(stat -c %s "$work/capture.raw")"
sleep 0.5
[ "$(stat -c %s "$work/capture.raw")" -eq "$resting" ] || { echo "the output kept writing after the alarm stopped"; exit 1; }

stop_app
[ "$status" -eq 0 ] || { echo "exit status $status"; cat "$work/stderr"; exit 1; }
[ ! -s "$work/stdout" ] && [ ! -s "$work/stderr" ] || { echo "unexpected output:"; cat "$work/stdout" "$work/stderr"; exit 1; }
grep -q '"enabled": false' "$work/settings.json" || { echo "the one-time alarm is not saved switched off"; exit 1; }
echo "alarm window test passed"
