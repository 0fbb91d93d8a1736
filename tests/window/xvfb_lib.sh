# Shared by the window test and the window benchmark: a private X server and the program in it.
# Source it; set `work` to a scratch directory first.

# Starts Xvfb on a free display number, which the server chooses and tells (so that tests can run
# side by side), and exports DISPLAY. The screen is 1280 x 1024 unless another one is given (e.g.
# 1920x1800x24). The server keeps what was loaded into it (xrdb) when its last client leaves.
start_xvfb() {
  local told
  told="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -nolisten tcp -noreset 3>"$told" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    grep -q . "$told" && break
    sleep 0.1
  done
  export DISPLAY=":$(head -1 "$told")"
  rm -f "$told"
  for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
}

# Waits up to 10 s for the VESPERLY window; sets `window`.
find_window() {
  window=""
  for _ in $(seq 100); do
    window="$(xdotool search --name '^VESPERLY$' 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  echo "no VESPERLY window appeared"
  return 1
}

# Waits up to 10 s for the first frame in `window`: the window's background colour in its top left
# corner. A busy machine may take a while between mapping the window and drawing into it.
wait_first_frame() {
  for _ in $(seq 100); do
    [ "$(import -window "$window" -crop 1x1+2+2 -depth 8 -format '#%[hex:u.p{0,0}]' info: 2>/dev/null)" = "#0D0D12" ] &&
      return 0
    sleep 0.1
  done
  echo "the window drew no frame"
  return 1
}

# Clicks at (x, y) pixels of `window`, with time for the program to see the pointer arrive and the
# click land.
click_at() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.3
  xdotool click 1
  sleep 0.5
}

# Sends SIGTERM and waits; sets `status` to the exit status.
stop_app() {
  kill -TERM "$app_pid"
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
}

# Sets `libfaketime` to the faked-clock library (package faketime), or ends the test.
need_libfaketime() {
  libfaketime="$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)"
  [ -n "$libfaketime" ] || fail "libfaketime not found (package faketime)"
}

# Writes an ALSA configuration whose default device is the tests' capturing one, described as
# the first argument, recording into the second (a file or /dev/null); to `work`/asound.conf, or
# to the third argument.
capture_device() {
  sed -e "s|@FILE@|$2|" -e "s|@DESCRIPTION@|$1|" "$(dirname "${BASH_SOURCE[0]}")/../audio/capture.conf" \
    >"${3:-$work/asound.conf}"
}

# Says what went wrong and ends the test.
fail() {
  echo "$1"
  exit 1
}

cleanup() {
  kill "${app_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true
  rm -rf "$work"
}
