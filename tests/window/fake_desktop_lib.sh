# Shared by the window tests on a desktop of fake services: a private session bus, the tests' fake
# services on it (tests/desktop/fake_desktop.py) and their control methods. Source it after
# xvfb_lib.sh; set `work` (a scratch directory) and `fake` (the fake services' script) first.

# Starts a dbus-daemon on a socket in $work and exports it as the session bus; sets `bus_pid`.
start_session_bus() {
  cat > "$work/bus.conf" <<CONF
<busconfig><type>session</type><listen>unix:path=$work/bus</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy>
</busconfig>
CONF
  dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=1 > "$work/bus.address" 2>/dev/null &
  bus_pid=$!
  for _ in $(seq 50); do [ -s "$work/bus.address" ] && break; sleep 0.1; done
  DBUS_SESSION_BUS_ADDRESS="$(head -1 "$work/bus.address")"
  export DBUS_SESSION_BUS_ADDRESS
}

# Starts the fake service $1 in the background and waits until it has taken its name ($! is its pid).
start_service() {
  /usr/bin/python3 "$fake" "$1" > "$work/$1.out" 2>"$work/$1.err" &
  for _ in $(seq 100); do grep -q ready "$work/$1.out" 2>/dev/null && return 0; sleep 0.1; done
  fail "the fake $1 did not start: $(cat "$work/$1.err")"
}

ask() { /usr/bin/python3 "$fake" ask "$@"; }

# Waits up to 10 s for the Python expression $2 (over `answer`, the JSON that `ask $1` gives) to hold.
wait_for() {
  local method="$1" condition="$2"
  for _ in $(seq 100); do
    ask "$method" | /usr/bin/python3 -c "import json, sys; answer = json.load(sys.stdin); sys.exit(0 if ($condition) else 1)" &&
      return 0
    sleep 0.1
  done
  return 1
}
