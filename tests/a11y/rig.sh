# A desktop session with a screen reader's side of it, for the accessibility tests: a private
# session bus, Debian's at-spi2-core accessibility bus on it (at-spi-bus-launcher, which starts the
# registry), and org.a11y.Status saying that a screen reader runs. Source it; set `work` to a
# scratch directory first, and call stop_a11y_bus on the way out.

start_a11y_bus() {
  cat > "$work/bus.conf" <<CONF
<busconfig><type>session</type><listen>unix:path=$work/bus</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy>
</busconfig>
CONF
  dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=1 > "$work/bus.address" 2>/dev/null &
  session_bus_pid=$!
  for _ in $(seq 50); do [ -s "$work/bus.address" ] && break; sleep 0.1; done
  DBUS_SESSION_BUS_ADDRESS="$(head -1 "$work/bus.address")"
  export DBUS_SESSION_BUS_ADDRESS
  # Where the bridge would put its sockets for direct connections: the test's own.
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  # No X display for the launcher: it hands the bus's address over the session bus alone.
  # Its settings in memory: the private bus has no dconf.
  env -u DISPLAY GSETTINGS_BACKEND=memory /usr/libexec/at-spi-bus-launcher --launch-immediately > "$work/launcher.log" 2>&1 &
  launcher_pid=$!
  for _ in $(seq 100); do
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress \
      >/dev/null 2>&1 && break
    sleep 0.1
  done
  [ "${1:-}" = "off" ] && return 0
  reader_enabled true
}

# Says (true) or unsays (false) that a screen reader runs.
reader_enabled() {
  local property
  for property in IsEnabled ScreenReaderEnabled; do
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
      --method org.freedesktop.DBus.Properties.Set org.a11y.Status "$property" "<$1>" >/dev/null
  done
}

stop_a11y_bus() {
  # The launcher ends the accessibility bus and the registry with it.
  kill "${launcher_pid:-}" 2>/dev/null || true
  wait "${launcher_pid:-}" 2>/dev/null || true
  kill "${session_bus_pid:-}" 2>/dev/null || true
}
