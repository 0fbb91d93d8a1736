#!/usr/bin/env bash
# The real program in German on a desktop of fake services (a tray watcher and the settings
# portal, python3-dbus, on a private session bus), with a LANG whose locale is not installed: the
# usage line, the tray's menu and its tooltip are German; the tooltip's next alarm follows the
# desktop's 12 or 24 hours as the portal says it, and again when the desktop changes it.
set -euo pipefail

exe="$1"
here="$(cd "$(dirname "$0")" && pwd)"
fake="$here/../desktop/fake_desktop.py"
work="$(mktemp -d)"
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
# shellcheck source=desktop_lib.sh
. "$here/desktop_lib.sh"
trap 'kill "${settings_portal_pid:-}" 2>/dev/null; stop_services; cleanup' EXIT

cp "$exe" "$work/vesperly"
ln -s "$(dirname "$exe")/locale" "$work/locale"
# A German locale that is not installed (LOCPATH holds none): the texts keep the language.
export LANG=de_DE.UTF-8 LOCPATH="$work/no-locales"
unset LANGUAGE LC_ALL LC_MESSAGES

# The usage: "Aufruf:" before the first way to start, the others lined up under it.
usage="$("$work/vesperly" --bogus 2>&1 || true)"
[ "$(echo "$usage" | head -1)" = "Aufruf: vesperly [--background | --new-timer | --start-focus]" ] &&
  echo "$usage" | sed -n 2p | grep -q '^        vesperly status ' || fail "the usage said: $usage"

start_bus
start_service watcher
FAKE_CLOCK_FORMAT=12h start_service settings-portal
start_xvfb
cat > "$work/settings.json" <<'DOC'
{
  "active_tab": 2,
  "alarms": [
    {"id": 1, "hour": 19, "minute": 30, "days": [true, true, true, true, true, true, true], "enabled": true, "label": "", "vibrate": false}
  ],
  "next_alarm_id": 2
}
DOC
"$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window

wait_for Items 'len(answer) == 1' || fail "the tray item did not register"
service="$(ask Items | /usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin)[0]["service"])')"
wait_for Seen "answer.get('$service', {}).get('menu') == [{'id': 1, 'label': 'Vesperly anzeigen'}, {'id': 2, 'label': 'Beenden'}]" ||
  fail "the tray's menu is not German: $(ask Seen)"
# The tooltip: title, then the next alarm, on the desktop's 12 hours.
tooltip() {
  for _ in $(seq 50); do
    ask Reread "$service" >/dev/null
    sleep 0.2
    if ask Seen | /usr/bin/python3 -c "import json, sys; t = json.load(sys.stdin)['$service']['properties']['ToolTip']; sys.exit(0 if t[3] == '$1' else 1)" 2>/dev/null; then
      return 0
    fi
  done
  return 1
}
tooltip "Nächster Wecker 7:30 PM" || fail "the tooltip does not follow the desktop's 12 hours: $(ask Seen)"
ask Change org.gnome.desktop.interface clock-format 24h >/dev/null
tooltip "Nächster Wecker 19:30" || fail "the tooltip did not follow the desktop's change to 24 hours: $(ask Seen)"

stop_app
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$work/stderr")"
echo "language test passed"
