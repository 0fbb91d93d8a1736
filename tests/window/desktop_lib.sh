# Shared by the window tests on a private session bus: the bus, the tests' fake desktop services
# (tests/desktop/fake_desktop.py) and the sound a capturing ALSA device recorded. Source it after
# xvfb_lib.sh; set `work` (a scratch directory) and `fake` (the path of fake_desktop.py) first.

# A session bus on $work/bus, announced by its socket's path as a desktop session does; a bus that
# dies can be started again on the same socket. Sets bus_pid.
cat > "$work/bus.conf" <<CONF
<busconfig><type>session</type><listen>unix:path=$work/bus</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy>
</busconfig>
CONF
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
start_bus() {
  rm -f "$work/bus" "$work/bus.address"
  dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=1 > "$work/bus.address" 2>/dev/null &
  bus_pid=$!
  for _ in $(seq 50); do [ -s "$work/bus.address" ] && return 0; sleep 0.1; done
  fail "dbus-daemon did not start"
}

# Starts the fake service $1 ("notifications", "watcher") and waits until it is ready; sets
# notifications_pid or watcher_pid (a dash or colon in the name is an underscore there: settings_portal_pid).
start_service() {
  /usr/bin/python3 "$fake" "$1" > "$work/$1.out" 2>"$work/$1.err" &
  local pid=$!
  for _ in $(seq 100); do
    if grep -q ready "$work/$1.out" 2>/dev/null; then
      eval "${1//[-:]/_}_pid=$pid"
      return 0
    fi
    sleep 0.1
  done
  fail "the fake $1 did not start: $(cat "$work/$1.err")"
}
stop_services() { kill "${notifications_pid:-}" "${watcher_pid:-}" "${bus_pid:-}" 2>/dev/null || true; }

ask() { /usr/bin/python3 "$fake" ask "$@"; }
# Waits up to $3 tenths of a second (100 unless given) for the Python expression $2 (over
# `answer`, the JSON that `ask $1` gives) to hold.
wait_for() {
  local method="$1" condition="$2"
  for _ in $(seq "${3:-100}"); do
    ask "$method" 2>/dev/null |
      /usr/bin/python3 -c "import json, sys; answer = json.load(sys.stdin); sys.exit(0 if ($condition) else 1)" 2>/dev/null &&
      return 0
    sleep 0.1
  done
  return 1
}

# The loudest sample the capture recorded from byte $1 on (0 unless given).
loudest() {
  local from=$(( ${1:-0} / 8 * 8 ))
  tail -c "+$(( from + 1 ))" "$work/capture.raw" 2>/dev/null | od -An -v -tf4 | tr -s ' ' '\n' |
    awk 'NF { v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { printf "%.4f", m + 0 }'
}
louder_than() { awk -v m="$1" -v t="$2" 'BEGIN { exit !(m > t) }'; }
