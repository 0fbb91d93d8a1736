#!/usr/bin/env bash
# The real window rings an alarm with the user's own file: started under a faked wall clock a few
# seconds before the alarm's minute, with a 660 Hz WAV at 44.1 kHz as its sound, the capturing
# device gets a 660 Hz tone at 48 kHz, looped past the file's end; the time from the alarm's
# minute to its first sound is printed. "Stop" ends it.
set -euo pipefail

exe="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
trap cleanup EXIT

need_libfaketime

cp "$exe" "$work/vesperly"
# Half a second of 660 Hz in stereo: 330 whole periods, so that its loops join.
python3 - "$work/wake up.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(44100)
    frames = bytearray()
    for n in range(22050):
        s = int(12000 * math.sin(2 * math.pi * 660 * n / 44100))
        frames += struct.pack("<hh", s, s)
    w.writeframes(bytes(frames))
PY
cat > "$work/settings.json" <<EOF2
{
  "active_tab": 2,
  "alarms": [
    {"id": 1, "hour": 7, "minute": 30, "days": [false, false, false, false, false, false, false],
     "enabled": true, "label": "Wake up", "vibrate": true, "sound": "$work/wake up.wav",
     "snooze_minutes": 5, "ring_minutes": 1}
  ],
  "next_alarm_id": 2
}
EOF2
capture_device "Vesperly alarm sound capture" "$work/capture.raw"

start_xvfb
# Three seconds before 07:30 (UTC); the clocks the frames run on are not faked.
started="$(date +%s.%N)"
env TZ=UTC ALSA_CONFIG_PATH="$work/asound.conf" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
  LD_PRELOAD="$libfaketime" FAKETIME="@2025-01-06 07:29:57" FAKETIME_DONT_FAKE_MONOTONIC=1 \
  "$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window

# The output opens as the alarm rings: when the capture appears, and how far into it the sound
# starts, tell when the first sound came.
opened=""
for _ in $(seq 1500); do
  if [ -e "$work/capture.raw" ]; then opened="$(date +%s.%N)"; break; fi
  sleep 0.01
done
[ -n "$opened" ] || fail "the alarm's sound never reached the output"
sleep 2.5

python3 - "$work/capture.raw" "$started" "$opened" <<'PY' || exit 1
import struct, sys
data = open(sys.argv[1], "rb").read()
left = [v for v in struct.unpack("<%df" % (len(data) // 4), data[: len(data) // 8 * 8])][0::2]
first = next((i for i, v in enumerate(left) if abs(v) > 1e-4), None)
if first is None:
    sys.exit("nothing sounded")
minute = float(sys.argv[2]) + 3.0
first_sound = float(sys.argv[3]) - minute + first / 48000.0
print("first sound %.3f s after the alarm's minute (output open at %.3f, first sample %.3f s into it)" % (first_sound, float(sys.argv[3]) - minute, first / 48000.0))
# From one second in (past the first loop, the rise well under way), over one second: 660 rising
# zero crossings, and no gap.
part = left[first + 48000 : first + 96000]
if len(part) < 48000:
    sys.exit("it stopped ringing within two seconds")
crossings = sum(1 for a, b in zip(part, part[1:]) if a < 0.0 <= b)
if abs(crossings - 660) > 4:
    sys.exit("the file rang at %d Hz, not 660" % crossings)
for at in range(0, len(part) - 480, 480):
    if max(abs(v) for v in part[at : at + 480]) < 0.003:
        sys.exit("a gap at %d ms" % (1000 + at // 48))
PY

# "Stop" in the ringing window (centred in the 420 x 820 window, right button of its bottom row).
xdotool mousemove --window "$window" 295 482
sleep 0.3
xdotool click 1
sleep 0.5
after_stop="$(stat -c %s "$work/capture.raw")"
sleep 1
python3 - "$work/capture.raw" "$after_stop" <<'PY' || exit 1
import struct, sys
data = open(sys.argv[1], "rb").read()[int(sys.argv[2]) // 8 * 8 :]
if any(abs(v) > 1e-4 for v in struct.unpack("<%df" % (len(data) // 4), data[: len(data) // 4 * 4])):
    sys.exit("still ringing after Stop")
PY

stop_app
[ "$status" -eq 0 ] || { echo "exit status $status"; cat "$work/stderr"; exit 1; }
[ ! -s "$work/stderr" ] || { echo "unexpected output:"; cat "$work/stderr"; exit 1; }
echo "alarm sound window test passed"
