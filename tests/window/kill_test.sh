#!/usr/bin/env bash
# The real executable SIGKILLed while it saves all the time (a running pomodoro, 300 timers, a
# timer started and paused by a click every 40 ms, each click a save): at random moments and the
# moment a temporary file of a save is created. Every read of settings.json, during the run and
# after each kill, is a whole document, and the next start leaves no temporary file behind.
set -euo pipefail

exe="$1"
probe="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
trap 'kill "${clicker_pid:-}" "${watcher_pid:-}" 2>/dev/null || true; cleanup' EXIT

cp "$exe" "$work/vesperly"
"$probe" busy "$work/settings.json" 300
# Sound goes to a file that is thrown away.
capture_device "Vesperly kill test" "/dev/null"
export ALSA_CONFIG_PATH="$work/asound.conf"
start_xvfb

temporaries() { find "$work" -maxdepth 1 -name 'settings.json.tmp-*' | wc -l; }

# The loader removes them right after the window opens; no save happens in the first seconds.
no_temporaries_left() {
  for _ in $(seq 30); do
    [ "$(temporaries)" -eq 0 ] && return 0
    sleep 0.1
  done
  return 1
}

# Starts the program and the clicks on the first timer's Start / Pause button.
start_saving() {
  "$work/vesperly" >/dev/null 2>"$work/stderr" &
  app_pid=$!
  find_window
  no_temporaries_left || fail "a temporary file of an earlier save is still there: $(ls "$work")"
  xdotool mousemove --window "$window" 314 401
  xdotool click --repeat 1000 --delay 40 1 &
  clicker_pid=$!
  "$probe" watch "$work/settings.json" 30 >"$work/watch" &
  watcher_pid=$!
}

# Waits for the killed program, stops the clicks and the reader, and checks what is on disk.
after_kill() {
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  kill "$clicker_pid" 2>/dev/null || true
  wait "$clicker_pid" 2>/dev/null || true
  kill "$watcher_pid" 2>/dev/null || true
  watch_status=0
  wait "$watcher_pid" 2>/dev/null || watch_status=$?
  # Killed by us (143) or still reading whole documents; 1 is a read that was not whole.
  [ "$watch_status" -ne 1 ] || fail "$1: $(cat "$work/watch")"
  "$probe" check "$work/settings.json" || fail "$1: settings.json is not a whole document after the kill"
}

kills_at_temporary=0
for round in 1 2 3 4 5; do
  # At a random moment of constant saving.
  start_saving
  sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.2f", 0.3 + (r % 100) / 100 }')"
  kill -KILL "$app_pid"
  after_kill "random kill $round"

  # The moment a save creates its temporary file.
  start_saving
  if "$probe" kill-at-temporary "$work" "$app_pid" 5; then
    kills_at_temporary=$((kills_at_temporary + 1))
  else
    kill -KILL "$app_pid"
  fi
  after_kill "kill at a temporary file, round $round"
done
[ "$kills_at_temporary" -ge 4 ] || fail "only $kills_at_temporary kills happened during a save"

# The next start removes what the killed saves left, and runs and closes normally.
"$work/vesperly" >/dev/null 2>"$work/stderr" &
app_pid=$!
find_window
no_temporaries_left || fail "the temporary files of killed saves are still there: $(ls "$work")"
stop_app
[ "$status" -eq 0 ] || fail "exit status $status after the kills: $(cat "$work/stderr")"
"$probe" check "$work/settings.json" || fail "settings.json is not a whole document after a normal close"
[ "$(find "$work" -maxdepth 1 -name 'settings*' | wc -l)" -eq 1 ] || fail "extra files: $(ls "$work")"
grep -c '"state"' "$work/settings.json" | grep -qx 301 || fail "timers were lost"
echo "kill test passed ($kills_at_temporary kills during a save)"
