#!/usr/bin/env bash
# The real executable and its settings.json under Xvfb: one program per settings document, also
# through symbolic links; start-up with what users may have put in the document's place; a normal
# user's read-only folder; a rejected document kept beside the new one.
set -euo pipefail

exe="$1"
probe="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
trap 'kill "${other_pid:-}" 2>/dev/null || true; cleanup' EXIT

# Sends SIGTERM and waits at most 10 s; sets `status`. A program whose frames do not run (stuck at
# start-up) does not close on SIGTERM.
stop_within() {
  kill -TERM "$app_pid"
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then fail "$1: the program did not close on SIGTERM"; fi
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
}

windows() { xdotool search --name '^VESPERLY$' 2>/dev/null | wc -l; }

chmod 755 "$work"
cp "$exe" "$work/vesperly"
start_xvfb

# A second program on the same settings.json asks the first to show its window and exits with
# status 0 without opening one of its own; the first keeps running and saves as usual when it
# closes. A copy of the program in another folder runs beside them.
"$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
status=0
"$work/vesperly" >"$work/second.out" 2>"$work/second.err" || status=$?
[ "$status" -eq 0 ] || fail "second program: exit status $status"
[ ! -s "$work/second.out" ] && [ ! -s "$work/second.err" ] ||
  fail "second program: unexpected output: $(cat "$work/second.out" "$work/second.err")"
[ "$(windows)" -eq 1 ] || fail "the second program opened a window"
kill -0 "$app_pid" || fail "the first program did not survive the second"
mkdir "$work/other"
cp "$exe" "$work/other/vesperly"
"$work/other/vesperly" >/dev/null 2>&1 &
other_pid=$!
for _ in $(seq 100); do [ "$(windows)" -eq 2 ] && break; sleep 0.1; done
[ "$(windows)" -eq 2 ] || fail "a program in another folder did not start beside the first"
kill -TERM "$other_pid"
wait "$other_pid" || fail "the program in another folder did not close normally"
other_pid=""
stop_within "first program"
[ "$status" -eq 0 ] || fail "first program: exit status $status"
cmp -s "$work/settings.json" "$here/default_settings.json" || fail "the first program did not save on close"
rm -rf "$work/other" "$work"/second.* "$work/settings.json"

# The lock is on the document, not the folder: copies of the program in two folders whose
# settings.json are links to one file (the second link dangling until the first program saves)
# cannot both run (the second shows the first's window instead); neither can two in a folder its
# user may not list.
second_refused() {
  status=0
  timeout 10 "$@" >"$work/second.out" 2>"$work/second.err" || status=$?
  [ "$status" -eq 0 ] || fail "$1: second program: exit status $status"
  [ ! -s "$work/second.err" ] || fail "$1: second program: unexpected error output: $(cat "$work/second.err")"
  [ "$(windows)" -eq 1 ] || fail "$1: the second program opened a window"
  kill -0 "$app_pid" || fail "$1: the first program did not survive the second"
  rm -f "$work"/second.*
}
mkdir "$work/one" "$work/two" "$work/dotfiles"
cp "$exe" "$work/one/vesperly"
cp "$exe" "$work/two/vesperly"
ln -s ../dotfiles/vesperly.json "$work/one/settings.json"
ln -s "$work/dotfiles/vesperly.json" "$work/two/settings.json"
"$work/one/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
second_refused "$work/two/vesperly"
stop_within "linked settings.json"
[ "$status" -eq 0 ] || fail "linked settings.json: exit status $status"
[ -L "$work/one/settings.json" ] && [ -L "$work/two/settings.json" ] || fail "a linked settings.json is no longer a link"
cmp -s "$work/dotfiles/vesperly.json" "$here/default_settings.json" || fail "the save did not go through the link"
[ "$(ls "$work/dotfiles")" = vesperly.json ] || fail "extra files beside the link's target: $(ls "$work/dotfiles")"
mkdir "$work/private"
cp "$exe" "$work/private/vesperly"
chmod 311 "$work/private"
setpriv --reuid=nobody --regid=nogroup --clear-groups "$work/private/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
second_refused setpriv --reuid=nobody --regid=nogroup --clear-groups "$work/private/vesperly"
stop_within "folder without read permission"
[ "$status" -eq 0 ] || fail "folder without read permission: exit status $status"
# The lock needs no rights on the folder; the save, which needs them, says once why it failed.
! grep -v '^vesperly: settings not saved to .*: Permission denied$' "$work/stderr" ||
  fail "folder without read permission: the program printed $(cat "$work/stderr")"
rm -rf "$work/one" "$work/two" "$work/dotfiles" "$work/private"

# A settings.json that links into a folder that does not exist (a drive not mounted): the program
# runs on the defaults and the link stays as it is, with nothing made where it points.
ln -s "$work/drive/settings.json" "$work/settings.json"
"$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
stop_within "link into a missing folder"
[ "$status" -eq 0 ] || fail "link into a missing folder: exit status $status"
[ "$(readlink "$work/settings.json")" = "$work/drive/settings.json" ] && [ ! -e "$work/drive" ] ||
  fail "a link into a missing folder was replaced or followed"
rm -f "$work/settings.json"

# What is not a regular file reads as absent: start-up finishes (frames run: the Start click under
# the scene starts the music, whose samples reach the tests' capturing output), and nothing
# replaces it, not even the save on close.
mkdir "$work/.sound"
capture_device "Vesperly settings test capture" "$work/.sound/capture.raw" "$work/.sound/asound.conf"
for kind in fifo directory zero; do
  case "$kind" in
    fifo) mkfifo "$work/settings.json" ;;
    directory) mkdir "$work/settings.json" ;;
    zero) ln -s /dev/zero "$work/settings.json" ;;
  esac
  rm -f "$work/.sound/capture.raw"
  ALSA_CONFIG_PATH="$work/.sound/asound.conf" "$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
  app_pid=$!
  find_window
  wait_first_frame
  sleep 0.3
  xdotool mousemove --window "$window" 108 717
  sleep 0.2
  xdotool click 1  # "Start" under the scene
  for _ in $(seq 30); do [ -s "$work/.sound/capture.raw" ] && break; sleep 0.1; done
  [ -s "$work/.sound/capture.raw" ] || fail "$kind: start-up did not finish (the Start click had no effect)"
  stop_within "$kind"
  [ "$status" -eq 0 ] || fail "$kind: exit status $status"
  case "$kind" in
    fifo) [ -p "$work/settings.json" ] ;;
    directory) [ -d "$work/settings.json" ] && [ -z "$(ls -A "$work/settings.json")" ] ;;
    zero) [ "$(readlink "$work/settings.json")" = /dev/zero ] ;;
  esac || fail "$kind: settings.json was replaced"
  [ "$(ls "$work")" = "$(printf 'settings.json\nstderr\nstdout\nvesperly')" ] || fail "$kind: extra files: $(ls "$work")"
  rm -rf "$work/settings.json"
done

# A document the program rejects is kept byte for byte as settings.rejected.json when the save on
# close replaces it.
printf '{"active_tab": 2, "alarms": [],}' >"$work/settings.json"
"$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
stop_within "rejected document"
[ "$status" -eq 0 ] || fail "rejected document: exit status $status"
[ "$(cat "$work/settings.rejected.json")" = '{"active_tab": 2, "alarms": [],}' ] || fail "the rejected document was not kept"
cmp -s "$work/settings.json" "$here/default_settings.json" || fail "the rejected document was not replaced"
[ ! -s "$work/stdout" ] && [ ! -s "$work/stderr" ] || fail "rejected document: the program printed something"
rm -f "$work/settings.json" "$work/settings.rejected.json"

# A normal user whose folder is read-only but whose settings.json is writable: the change is saved
# in place on close, and no other file appears.
mkdir "$work/shared"
cp "$exe" "$work/shared/vesperly"
cp "$here/default_settings.json" "$work/shared/settings.json"
chown nobody "$work/shared/settings.json"
chmod 755 "$work/shared"
inode="$(stat -c %i "$work/shared/settings.json")"
setpriv --reuid=nobody --regid=nogroup --clear-groups "$work/shared/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
wait_first_frame
sleep 0.3
xdotool mousemove --window "$window" 160 790
sleep 0.3
xdotool click 1  # the Timers tab
sleep 0.5
stop_within "read-only folder"
[ "$status" -eq 0 ] || fail "read-only folder: exit status $status: $(cat "$work/stderr")"
"$probe" check "$work/shared/settings.json" || fail "read-only folder: settings.json is not a whole document"
grep -q '"active_tab": 1,' "$work/shared/settings.json" || fail "read-only folder: the change was not saved"
[ "$(stat -c %i "$work/shared/settings.json")" = "$inode" ] || fail "read-only folder: settings.json was replaced"
[ "$(ls "$work/shared")" = "$(printf 'settings.json\nvesperly')" ] || fail "read-only folder: extra files: $(ls "$work/shared")"
echo "settings window test passed"
