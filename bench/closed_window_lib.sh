# Shared by the benchmarks of the program left running with its window closed. Source it after
# tests/window/xvfb_lib.sh.

# Sets `wm_delete` to the window manager's close built beside the program $1 (build/tests/wm_delete,
# with the tests), or ends the benchmark.
need_wm_delete() {
  wm_delete="$(dirname "$1")/tests/wm_delete"
  [ -x "$wm_delete" ] || { echo "no $wm_delete: build the tests (target wm_delete)" >&2; exit 2; }
}

# A settings document on the Alarms tab with one enabled alarm at least ten hours away: a close
# leaves the program running without a window, and nothing rings while it is measured.
far_alarm_document() {
  awk -v hour="$(( ($(date +%-H) + 10) % 24 ))" 'BEGIN {
    printf "{\n  \"active_tab\": 2,\n  \"alarms\": [\n"
    printf "    {\"id\": 1, \"hour\": %d, \"minute\": 0, \"days\": [true, true, true, true, true, true, true], \"enabled\": true, \"label\": \"\", \"vibrate\": false}\n", hour
    printf "  ],\n  \"next_alarm_id\": 2\n}\n"
  }'
}
