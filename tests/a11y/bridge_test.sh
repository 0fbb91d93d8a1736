#!/usr/bin/env bash
# The accessibility bridge on a private accessibility bus: a probe with a small window's worth of
# nodes registers, and a screen reader of the tests' own (reader.py, python3-pyatspi) reads it,
# operates it and hears what changes. After the probe ends, the program is gone from the bus.
set -euo pipefail

probe="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
# shellcheck source=rig.sh
. "$here/rig.sh"
trap 'kill "${probe_pid:-}" 2>/dev/null || true; stop_a11y_bus; rm -rf "$work"' EXIT
fail() { echo "$1"; exit 1; }

start_a11y_bus
mkfifo "$work/commands"
# Under the sanitizers: GLib and the bus libraries have no frame pointers, and the leak checker
# tells what they keep for the process's life from its own leaks only by the slow unwinding.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
"$probe" < "$work/commands" > "$work/probe.out" 2> "$work/probe.err" &
probe_pid=$!
exec 3> "$work/commands"
for _ in $(seq 100); do grep -q ready "$work/probe.out" && break; sleep 0.1; done
grep -q ready "$work/probe.out" || fail "the probe did not start: $(cat "$work/probe.out" "$work/probe.err")"

# The reader's "count" line starts the probe's countdown.
/usr/bin/python3 "$here/reader.py" bridge_checks registers roles_and_names bounds_on_screen action_runs \
  text_is_written value_is_set focus_is_told countdown_is_quiet |
  while IFS= read -r line; do
    echo "$line"
    [ "$line" = count ] && echo count >&3
    case "$line" in FAILED*) exit 1 ;; esac
  done || fail "the reader failed; the probe said: $(cat "$work/probe.out" "$work/probe.err")"

echo quit >&3
exec 3>&-
status=0
wait "$probe_pid" || status=$?
probe_pid=""
[ "$status" = 0 ] || fail "the probe ended with status $status: $(cat "$work/probe.err")"
/usr/bin/python3 - <<'PY' || fail "the program is still on the bus after it ended"
import sys, time, pyatspi
for _ in range(50):
    if not any(a is not None and a.name == "Vesperly" for a in pyatspi.Registry.getDesktop(0)):
        sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
PY
grep -i -E "critical|warning" "$work/probe.err" && fail "the probe warned"
echo "bridge test passed"
