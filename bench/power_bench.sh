#!/usr/bin/env bash
# What the real window costs while the user leaves it alone: for each case the program is started
# under Xvfb (Mesa's software renderer) with a settings document of its own, driven into the case
# with xdotool, left to settle, and then its CPU time and its wake-ups are read from /proc over a
# few seconds. CPU is the run time of all the program's threads (/proc/PID/task/*/schedstat, in
# nanoseconds); wake-ups are their context switches, voluntary and not
# (/proc/PID/task/*/status), per second: each is a time a thread stopped running, mostly to sleep
# until it is woken again. The X server's CPU over the same seconds is shown beside it (it receives
# every presented frame), as are the time from start to the first frame on screen and the resident
# memory at the end.
#
# Cases: timers (Timers tab, one idle timer), alarms (Alarms tab, six alarms), stopwatch (not
# running), stopwatch-running, stopwatch-870 (running, in a window of 870 x 690), timer-running
# (one running timer on the Timers tab), pomodoro (the animated scene, "Abstract"), pomodoro-fire
# (the camp fire, the scene animated at the display's rate), timer-finished (Timers tab after a
# timer finished and its chime played, on a sound device of the benchmark's own), timers-10k
# (10 000 timers, a quarter of them started, Timers tab), stored-200k (200 000 stored timers,
# Stopwatch tab), label-10mb (Timers tab, one idle timer whose label a hand edit made 10 MB long),
# alarms-3k (Alarms tab, 3 000 alarms), ringing-3k (3 000 alarms ringing at once in the ringing
# window, with the wall clock faked to just before their minute and the sound going to a file PCM
# that writes to /dev/null), resizing (the Stopwatch tab at rest while the window is given a new
# size five times a second: every frame then is drawn whole), pomodoro-unmapped (the animated
# scene in a window unmapped, as a window manager does on minimising), pomodoro-covered (the same
# window wholly covered by another), pomodoro-still (the desktop asks for stillness: an XSETTINGS
# manager of the benchmark's own says Gtk/EnableAnimations 0), pomodoro-never (the scene's
# animation set to "Never").
#
# Usage: bench/power_bench.sh [-s seconds] build/vesperly [other/vesperly ...]
#   Several executables are measured case by case, one after the other, so that a change can be
#   compared with the program before it in one run. -s sets the measuring time per case (5 s).
#   CASES="pomodoro timers" limits the run to the named cases; THREADS=1 adds a line for each
#   thread of the program (its name, CPU and wake-ups). READER=1 measures with a screen reader
#   connected: a private session bus with the accessibility bus on it saying that a reader runs,
#   and a reader (tests/a11y/listener.py) that listens for events and reads each window once.
#   TIMES=1 also tells how long its frames took from the first clear to the screen
#   (bench/present_timing.c, preloaded): the first frame, and the median and 90th percentile of
#   those drawn whole and of those drawn in part.
# Needs xvfb, xdotool, x11-utils, imagemagick (import) and faketime.
set -euo pipefail

seconds=5
while getopts "s:" opt; do
  case "$opt" in
    s) seconds="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-s seconds] vesperly [vesperly ...]" >&2; exit 2; }
exes=()
for e in "$@"; do exes+=("$(realpath "$e")"); done

# On tmpfs: the many writes of the 10 000-timer case are not held up by the disk.
work="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
# shellcheck source=../tests/window/xvfb_lib.sh
. "$(dirname "$0")/../tests/window/xvfb_lib.sh"
trap cleanup EXIT
start_xvfb
if [ -n "${READER:-}" ]; then
  # shellcheck source=../tests/a11y/rig.sh
  . "$(dirname "$0")/../tests/a11y/rig.sh"
  trap 'kill "${listener_pid:-}" 2>/dev/null || true; stop_a11y_bus; cleanup' EXIT
  start_a11y_bus
  /usr/bin/python3 "$(dirname "$0")/../tests/a11y/listener.py" > "$work/listener.out" 2>&1 &
  listener_pid=$!
  for _ in $(seq 100); do grep -q listening "$work/listener.out" && break; sleep 0.1; done
  echo "with a screen reader connected"
fi

all_cases="timers alarms stopwatch stopwatch-running stopwatch-870 timer-running pomodoro pomodoro-fire timer-finished timers-10k stored-200k"
all_cases+=" label-10mb alarms-3k ringing-3k resizing pomodoro-unmapped pomodoro-covered pomodoro-still pomodoro-never"
cases="${CASES:-$all_cases}"
hz=$(getconf CLK_TCK)
if [ -n "${TIMES:-}" ]; then
  cc -shared -fPIC -O2 -o "$work/present_timing.so" "$(dirname "$0")/present_timing.c" -ldl
fi

# Settings documents. Idle timers: how many, and the active tab.
timers_doc() {
  awk -v n="$1" -v tab="$2" 'BEGIN {
    printf "{\n  \"active_tab\": %d,\n  \"timers\": [\n", tab
    for (i = 1; i <= n; i++) {
      printf "    {\"id\": %d, \"label\": \"Timer %d\", \"total_secs\": 600, \"remaining_secs\": 600, \"state\": \"Idle\", \"created_at\": 1736164800}%s\n", \
        i, i, i < n ? "," : ""
    }
    printf "  ],\n  \"next_timer_id\": %d\n}\n", n + 1
  }'
}
# Six alarms, half of them on, all at least ten hours away so that none rings while measured.
alarms_doc() {
  awk -v hour="$(date +%H)" 'BEGIN {
    printf "{\n  \"active_tab\": 2,\n  \"alarms\": [\n"
    for (i = 1; i <= 6; i++) {
      printf "    {\"id\": %d, \"hour\": %d, \"minute\": %d, \"days\": [true, true, true, true, true, false, false], \"enabled\": %s, \"label\": \"\", \"vibrate\": false}%s\n", \
        i, (hour + 10 + i) % 24, 5 * i, i % 2 ? "true" : "false", i < 6 ? "," : ""
    }
    printf "  ],\n  \"next_alarm_id\": 7\n}\n"
  }'
}
# One idle timer whose label is $1 bytes of words, on the Timers tab.
long_label_doc() {
  printf '{\n  "active_tab": 1,\n  "timers": [\n    {"id": 1, "label": "'
  awk -v n="$1" 'BEGIN { s = "Green tea with honey "; while (length(s) < n) s = s s; printf "%s", substr(s, 1, n) }'
  printf '", "total_secs": 600, "remaining_secs": 600, "state": "Idle", "created_at": 1736164800}\n'
  printf '  ],\n  "next_timer_id": 2\n}\n'
}
# $1 alarms every day, labelled; all at $2:$3 when given, else at least ten hours away.
many_alarms_doc() {
  awk -v n="$1" -v at_hour="${2:-}" -v at_minute="${3:-}" -v hour="$(date +%H)" 'BEGIN {
    printf "{\n  \"active_tab\": 2,\n  \"alarms\": [\n"
    for (i = 1; i <= n; i++) {
      h = at_hour != "" ? at_hour : (hour + 10 + i % 4) % 24
      m = at_minute != "" ? at_minute : i % 60
      printf "    {\"id\": %d, \"hour\": %d, \"minute\": %d, \"days\": [true, true, true, true, true, true, true], \"enabled\": %s, \"label\": \"Alarm %d\", \"vibrate\": false}%s\n", \
        i, h, m, at_hour != "" || i % 2 ? "true" : "false", i, i < n ? "," : ""
    }
    printf "  ],\n  \"next_alarm_id\": %d\n}\n", n + 1
  }'
}
libfaketime="$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1 || true)"

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# One line per thread of a process: its id, run time (ns), context switches and name.
threads() {
  local t
  for t in /proc/"$1"/task/*; do
    { read -r ns _ < "$t/schedstat" &&
      awk -v tid="${t##*/}" -v ns="$ns" -v name="$(tr ' ' _ < "$t/comm")" \
        '/ctxt_switches/ { n += $2 } END { print tid, ns, n, name }' "$t/status"; } 2>/dev/null || true
  done
}
# What the threads of two readings `seconds` apart did in between, summed ("cpu% wakes/s"), or with
# `each`, thread by thread. A thread that started in between counts from zero; one that ended
# is missed.
between() {  # before after seconds [each]
  awk -v s="$3" -v each="${4:-}" '
    NR == FNR { ns[$1] = $2; cs[$1] = $3; next }
    { cpu = ($2 - ns[$1]) / 1e7 / s; wakes = ($3 - cs[$1]) / s; tc += cpu; tw += wakes
      if (each) printf "    %-16s %8s %7.3f %% %8.1f wake-ups/s\n", $4, $1, cpu, wakes }
    END { if (!each) printf "%.3f %.1f\n", tc, tw }' "$1" "$2"
}
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.3; }

# Prepares the document of a case in $dir.
prepare() {
  local dir="$1"
  case "$2" in
    timers | timer-running) timers_doc 1 1 > "$dir/settings.json" ;;
    timer-finished)
      timers_doc 1 1 | sed 's/"total_secs": 600, "remaining_secs": 600/"total_secs": 1, "remaining_secs": 1/' > "$dir/settings.json"
      # A sound device of the benchmark's own: a file PCM, so that the chime's output thread is
      # there, and the machine's sound device is left alone.
      cat > "$dir/asound.conf" <<CONF
pcm.bench_capture { type file slave.pcm "null" file "$dir/capture.raw" format "raw" hint { show on description "Benchmark capture|IOIDOutput" } }
</usr/share/alsa/alsa.conf>
CONF
      ;;
    alarms) alarms_doc > "$dir/settings.json" ;;
    stopwatch | stopwatch-running | stopwatch-870 | resizing) echo '{ "active_tab": 3 }' > "$dir/settings.json" ;;
    pomodoro | pomodoro-unmapped | pomodoro-covered) echo '{ "active_tab": 0 }' > "$dir/settings.json" ;;
    pomodoro-never) echo '{ "active_tab": 0, "scene_animation": "Never" }' > "$dir/settings.json" ;;
    pomodoro-still)
      echo '{ "active_tab": 0 }' > "$dir/settings.json"
      echo 'Gtk/EnableAnimations 0' > "$dir/xsettingsd.conf"
      xsettingsd -c "$dir/xsettingsd.conf" >/dev/null 2>&1 &
      helper_pid=$!
      ;;
    pomodoro-fire)
      echo '{ "active_tab": 0, "pomodoro": { "activity": "Work", "phase": "Work", "state": "Idle", "remaining_secs": 1500, "completed": 0, "scene": "Fire" } }' \
        > "$dir/settings.json"
      ;;
    timers-10k) timers_doc 10000 1 > "$dir/settings.json" ;;
    stored-200k) timers_doc 200000 3 > "$dir/settings.json" ;;
    label-10mb) long_label_doc 10485760 > "$dir/settings.json" ;;
    alarms-3k) many_alarms_doc 3000 > "$dir/settings.json" ;;
    ringing-3k)
      [ -n "$libfaketime" ] || { echo "ringing-3k needs libfaketime (package faketime)"; exit 1; }
      many_alarms_doc 3000 7 30 > "$dir/settings.json"
      # The alarms' sound goes to a file PCM of the tests' configuration that writes nowhere.
      sed -e 's|@FILE@|/dev/null|' -e 's|@DESCRIPTION@|Vesperly benchmark output|' \
        "$(dirname "$0")/../tests/audio/capture.conf" > "$dir/asound.conf"
      ;;
  esac
}

# Starts the program of the case in $dir; sets app_pid.
launch() {
  local sound=()
  [ ! -f "$dir/asound.conf" ] || sound=(ALSA_CONFIG_PATH="$dir/asound.conf")
  [ -z "${TIMES:-}" ] || sound+=(LD_PRELOAD="$work/present_timing.so" PRESENT_TIMING_OUT="$dir/times")
  case "$1" in
    ringing-3k)
      env "${sound[@]}" TZ=UTC LD_PRELOAD="$libfaketime" FAKETIME="@2025-01-06 07:29:55" \
        FAKETIME_DONT_FAKE_MONOTONIC=1 "$dir/vesperly" >/dev/null 2>&1 &
      ;;
    *) env "${sound[@]}" "$dir/vesperly" >/dev/null 2>&1 & ;;
  esac
  app_pid=$!
}

# What goes on while a case is measured, in the background.
during() {
  case "$1" in
    resizing)
      local i
      for i in $(seq $(( seconds * 5 ))); do
        xdotool windowsize "$window" $(( 420 + 20 * (i % 2) )) $(( 820 + 20 * (i % 2) ))
        sleep 0.2
      done
      ;;
  esac
}

# Brings the running program into the case (positions in the 420 x 820 window).
drive() {
  case "$1" in
    stopwatch-running) click 77 279 ;;   # "Start"
    stopwatch-870)
      # Sized, then moved to the screen's corner (without a window manager it would reach past
      # the screen's edge); the pointer enters before it clicks "Start".
      xdotool windowsize "$window" 870 690; sleep 0.3
      xdotool windowmove "$window" 0 0; sleep 0.5
      xdotool mousemove --window "$window" 100 100; sleep 0.3
      click 152 256
      ;;
    timer-running) click 335 401 ;;      # the card's "Start"
    timer-finished) click 335 401; sleep 2 ;;  # a second to run, then its chime
    timers-10k)
      # With the "Idle" filter the first card is always an idle timer: starting it moves the next
      # one up. A quarter of the timers are started this way, then the list shows "All" again.
      # Each start is written at once, so the document tells how many run so far.
      click 174 163
      xdotool mousemove --window "$window" 335 401
      local running=0
      while [ "$running" -lt 2500 ]; do
        xdotool click --repeat $(( 2500 - running )) --delay 20 1
        sleep 0.5
        running=$(grep -c '"Running"' "$dir/settings.json" || true)
      done
      click 40 163
      ;;
    ringing-3k)
      # The alarms ring at 07:30:00 by the faked clock, five seconds after the start.
      sleep 6
      ;;
    pomodoro-unmapped) xdotool windowunmap --sync "$window" ;;
    pomodoro-covered)
      xmessage -geometry 1280x1024+0+0 -center "covering" >/dev/null 2>&1 &
      helper_pid=$!
      ;;
  esac
  # The pointer rests outside the window, as it would for a window left alone.
  xdotool mousemove 1000 1000
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
printf '%-18s %-12s %8s %12s %10s %12s %10s\n' case build "CPU %" "wake-ups/s" "X server %" "first frame" "RSS MB"
for c in $cases; do
  for i in "${!exes[@]}"; do
    dir="$work/run"
    rm -rf "$dir"; mkdir -p "$dir"
    cp "${exes[$i]}" "$dir/vesperly"
    prepare "$dir" "$c"
    start=$(now_ms)
    launch "$c"
    find_window >/dev/null
    # The top bar's background (#0D0D12) shows once the first frame is presented; polling with
    # import adds up to about a tenth of a second.
    until import -window "$window" -crop 1x1+2+2 txt:- 2>/dev/null | grep -q 'srgb(13,13,18)'; do
      kill -0 "$app_pid" 2>/dev/null || { echo "$c: the program ended before its first frame"; exit 1; }
    done
    first=$(( $(now_ms) - start ))
    drive "$c"
    sleep 2
    threads "$app_pid" > "$work/threads.before"; x0=$(ticks "$xvfb_pid")
    during "$c" &
    during_pid=$!
    sleep "$seconds"
    threads "$app_pid" > "$work/threads.after"; x1=$(ticks "$xvfb_pid")
    rss_kb=$(awk '/^VmRSS/ { print $2 }' "/proc/$app_pid/status")
    wait "$during_pid"
    stop_app
    if [ -n "${helper_pid:-}" ]; then kill "$helper_pid" 2>/dev/null || true; wait "$helper_pid" 2>/dev/null || true; helper_pid=""; fi
    [ "$c" != timers-10k ] || echo "timers running at exit: $(grep -c '"Running"' "$dir/settings.json")"
    read -r cpu wakes < <(between "$work/threads.before" "$work/threads.after" "$seconds")
    awk -v c="$c" -v b="build $((i + 1))" -v cpu="$cpu" -v w="$wakes" -v x=$((x1 - x0)) -v hz="$hz" -v s="$seconds" \
        -v f="$first" -v r="$rss_kb" \
        'BEGIN { printf "%-18s %-12s %8.2f %12.1f %10.1f %9d ms %10d\n", c, b, cpu, w, 100 * x / hz / s, f, r / 1024 }'
    [ -z "${TIMES:-}" ] || awk '{ printf "    %-5s frames %5d  first %7.2f ms  median %7.2f ms  p90 %7.2f ms  max %7.2f ms\n", $1, $2, $3, $4, $5, $6 }' "$dir/times"
    [ -z "${THREADS:-}" ] || between "$work/threads.before" "$work/threads.after" "$seconds" each
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
[ -z "${READER:-}" ] || echo "the reader read: $(grep -c '^read' "$work/listener.out") windows ($(grep '^read' "$work/listener.out" | head -1))"
if [ ${#exes[@]} -gt 1 ]; then
  for i in "${!exes[@]}"; do echo "build $((i + 1)): ${exes[$i]}"; done
fi
