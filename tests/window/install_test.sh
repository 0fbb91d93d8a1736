#!/usr/bin/env bash
# scripts/install.sh run by a normal user (nobody) in a home folder of its own, whose name holds a
# space: the files are in place, the desktop entry validates and starts the installed program, the
# launcher opens the window and a change is saved beside the installed program; installing again
# while it runs keeps settings.json; --uninstall leaves only settings.json, and no file of the
# user's; relative paths are refused; a "%" in the path is escaped. Then the same with
# XDG_DATA_HOME set.
set -euo pipefail

exe="$1"
autostart_probe="$2"
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
work="$(mktemp -d)"
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
trap cleanup EXIT

# The script with the icons and the built program, where nobody can read them.
chmod 755 "$work"
mkdir -p "$work/repo/scripts" "$work/repo/assets/icon"
cp "$repo/scripts/install.sh" "$work/repo/scripts/"
cp "$repo/assets/icon/"* "$work/repo/assets/icon/"
cp "$exe" "$work/repo/vesperly"
home="$work/home of nobody"
mkdir "$home"
chown nobody:nogroup "$home"

# Runs what follows as nobody, in its home (a command, not a function: `$!` is then the program's).
# A desktop has a session bus; without one, SDL would start a bus of its own and leave its files in
# the home folder, so the program is shown one that is absent.
as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" PATH=/usr/bin:/bin
  DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus")
install_as_user() {
  "${as_user[@]}" bash "$work/repo/scripts/install.sh" "$@" >"$work/out" 2>&1 || { cat "$work/out"; fail "install.sh $* failed"; }
}

install_as_user --executable "$work/repo/vesperly"
data="$home/.local/share"
program="$data/vesperly/vesperly"
entry="$data/applications/app.vesperly.Vesperly.desktop"
cmp "$program" "$exe" || fail "the program is not in $program"
[ -x "$program" ] || fail "the program is not executable"
[ "$(readlink "$home/.local/bin/vesperly")" = "$program" ] || fail "no launcher link in ~/.local/bin"
for size in 48 128 256; do
  file="$data/icons/hicolor/${size}x${size}/apps/app.vesperly.Vesperly.png"
  [ "$(identify -format '%wx%h' "$file" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size} pixel icon"
done
cmp "$data/icons/hicolor/scalable/apps/app.vesperly.Vesperly.svg" "$repo/assets/icon/vesperly.svg" || fail "no scalable icon"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
for line in Name=Vesperly Icon=app.vesperly.Vesperly StartupWMClass=VESPERLY 'Actions=new-timer;start-focus;'  'Categories=Utility;Clock;' Type=Application; do
  grep -qxF "$line" "$entry" || fail "the desktop entry lacks $line"
done
grep -q '^Comment=.' "$entry" && grep -q '^Keywords=.' "$entry" || fail "the desktop entry lacks a comment or keywords"
# Exec, read the way a launcher does (string escapes, then quoting), names the installed program.
main_exec="$(sed -n '/^\[Desktop Entry\]/,/^$/ s/^Exec=//p' "$entry")"
exec_line="$(printf '%s\n' "$main_exec" | sed 's/\\\\/\\/g')"
exec_args=()
eval "exec_args=($exec_line)"
[ "${#exec_args[@]}" -eq 1 ] && [ "${exec_args[0]}" = "$program" ] || fail "Exec does not start the program: $exec_line"
[ "$(find "$home" -type f -o -type l | wc -l)" -eq 8 ] || fail "unexpected files: $(find "$home" -type f -o -type l)"
[ -f "$data/vesperly/installed" ] || fail "no list of what was installed"
# The actions start the installed program with their options.
grep -qxF "Exec=$main_exec --new-timer" "$entry" && grep -qxF "Exec=$main_exec --start-focus" "$entry" ||
  fail "the entry's actions do not start the program: $(grep ^Exec= "$entry")"

# The entry and icons of an earlier install under their old names give way to the new ones where
# they are as it put them; a file of the user's of such a name stays.
old_entry="$data/applications/vesperly.desktop"
old_icon="$data/icons/hicolor/48x48/apps/vesperly.png"
users_icon="$data/icons/hicolor/128x128/apps/vesperly.png"
for old in "$old_entry" "$old_icon" "$users_icon"; do
  printf 'old %s\n' "$old" >"$old"
  chown nobody:nogroup "$old"
done
for old in "$old_entry" "$old_icon"; do
  printf 'file %s %s\n' "$(sha256sum <"$old" | cut -d ' ' -f 1)" "$old" >>"$data/vesperly/installed"
done
install_as_user --executable "$work/repo/vesperly"
[ ! -e "$old_entry" ] && [ ! -e "$old_icon" ] || fail "the old entry or icon stayed"
[ -f "$users_icon" ] || fail "a file of the user's under an old name was removed"
rm "$users_icon"

# The launcher opens the window; a click on the Timers tab is saved beside the installed program.
start_xvfb
"${as_user[@]}" "$home/.local/bin/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
sleep 1
click_at 160 790
stop_app
[ "$status" -eq 0 ] || { cat "$work/stderr"; fail "the launcher: exit status $status"; }
settings="$data/vesperly/settings.json"
grep -q '"active_tab": 1,' "$settings" || fail "the change was not saved in $settings"
[ "$(stat -c %U "$settings")" = nobody ] || fail "settings.json does not belong to the user"

# Installing again while the program runs: the new program is in place, the running one goes on and
# saves on closing, settings.json stays.
"${as_user[@]}" "$home/.local/bin/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
cp "$settings" "$work/before.json"
before="$(stat -c %i "$program")"
install_as_user --executable "$work/repo/vesperly"
grep -q "running" "$work/out" || fail "installing over a running program did not say so: $(cat "$work/out")"
[ "$(stat -c %i "$program")" != "$before" ] || fail "the program was not replaced"
cmp "$settings" "$work/before.json" || fail "installing again changed settings.json"
click_at 260 790
stop_app
[ "$status" -eq 0 ] || { cat "$work/stderr"; fail "the program run over by an install: exit status $status"; }
grep -q '"active_tab": 2,' "$settings" || fail "the program run over by an install no longer saves"

# The entry of "Start at login", as the program writes it for the installed program: --uninstall
# removes it too.
cp "$autostart_probe" "$work/repo/autostart_probe"
"${as_user[@]}" "$work/repo/autostart_probe" "$program" || fail "the start-at-login entry could not be written"
autostart="$home/.config/autostart/vesperly.desktop"
[ -f "$autostart" ] || fail "no start-at-login entry in $autostart"
desktop-file-validate "$autostart" || fail "the start-at-login entry does not validate"
install_as_user --uninstall
grep -q "no longer starts at login" "$work/out" || fail "--uninstall did not remove the start-at-login entry: $(cat "$work/out")"
[ ! -e "$autostart" ] || fail "--uninstall left the start-at-login entry"
rmdir "$home/.config/autostart" "$home/.config"
# shellcheck disable=SC2088  # the script shows paths in the home folder with a tilde
grep -qF "$settings" "$work/out" || grep -qF "~/.local/share/vesperly/settings.json" "$work/out" ||
  fail "--uninstall does not say where the settings are: $(cat "$work/out")"
[ "$(find "$home" -type f -o -type l)" = "$settings" ] || fail "--uninstall left: $(find "$home" -type f -o -type l)"

# --uninstall removes only what the install put there and finds as it left it: an entry or an icon
# of the user's own with the same name stays, whether made over an install or without one. An
# install made before the list of installed files existed is removed where it is what the script
# writes.
installed_files() { find "$home" -type f -o -type l | grep -vxF "$settings" | sort; }
install_as_user --executable "$work/repo/vesperly"
mine=("$entry" "$data/icons/hicolor/48x48/apps/app.vesperly.Vesperly.png")
for file in "${mine[@]}"; do echo "mine" >>"$file"; done
install_as_user --uninstall
[ "$(installed_files)" = "$(printf '%s\n' "${mine[@]}" | sort)" ] || fail "--uninstall took a file of the user's: $(installed_files)"
for file in "${mine[@]}"; do
  # shellcheck disable=SC2088  # the script shows paths in the home folder with a tilde
  grep -qF "Kept ~/${file#"$home"/}" "$work/out" || fail "--uninstall does not say it kept $file: $(cat "$work/out")"
done
install_as_user --uninstall
[ "$(installed_files)" = "$(printf '%s\n' "${mine[@]}" | sort)" ] || fail "--uninstall without an install took: $(installed_files)"
rm -f "${mine[@]}"
install_as_user --executable "$work/repo/vesperly"
rm "$data/vesperly/installed"
install_as_user --uninstall
[ -z "$(installed_files)" ] || fail "--uninstall after an earlier install left: $(installed_files)"

# A relative HOME or XDG_DATA_HOME is refused with a clear message, and nothing is made anywhere.
for variable in HOME=home XDG_DATA_HOME=share; do
  status=0
  (cd "$home" && "${as_user[@]}" "$variable" bash "$work/repo/scripts/install.sh" --executable "$work/repo/vesperly") \
    >"$work/out" 2>&1 || status=$?
  [ "$status" -ne 0 ] || fail "$variable: install.sh succeeded"
  grep -q "${variable%%=*} is not an absolute path" "$work/out" || fail "$variable: unclear message: $(cat "$work/out")"
  [ -z "$(installed_files)" ] || fail "$variable: install.sh made $(installed_files)"
done

# A home whose name holds "%" and spaces: the entry escapes it as "%%", validates, and GIO starts
# the installed program through it (here a stand-in that notes the path it was started as).
percent="$work/100% of \$nobody's \"home\""
mkdir "$percent"
chown nobody:nogroup "$percent"
# shellcheck disable=SC2016  # the stand-in's own $0
printf '#!/bin/sh\nprintf %%s "$0" >"$(dirname "$0")/started"\n' >"$work/repo/stand-in"
chmod 755 "$work/repo/stand-in"
"${as_user[@]}" HOME="$percent" bash "$work/repo/scripts/install.sh" --executable "$work/repo/stand-in" >"$work/out" 2>&1 ||
  fail "install.sh into $percent failed: $(cat "$work/out")"
percent_entry="$percent/.local/share/applications/app.vesperly.Vesperly.desktop"
desktop-file-validate "$percent_entry" || fail "the entry for a path with % does not validate"
grep -q '^Exec=.*100%% of' "$percent_entry" || fail "% is not escaped in Exec: $(grep ^Exec= "$percent_entry")"
"${as_user[@]}" HOME="$percent" gio launch "$percent_entry" >"$work/out" 2>&1 || fail "GIO refuses the entry: $(cat "$work/out")"
for _ in $(seq 50); do [ -s "$percent/.local/share/vesperly/started" ] && break; sleep 0.1; done
[ "$(cat "$percent/.local/share/vesperly/started" 2>/dev/null)" = "$percent/.local/share/vesperly/vesperly" ] ||
  fail "the entry did not start the installed program"
rm -rf "$percent"

# With XDG_DATA_HOME, everything but the launcher goes there.
xdg="$work/xdg data"
mkdir "$xdg"
chown nobody:nogroup "$xdg"
"${as_user[@]}" XDG_DATA_HOME="$xdg" bash "$work/repo/scripts/install.sh" --executable "$work/repo/vesperly" >"$work/out"
[ -x "$xdg/vesperly/vesperly" ] && [ -f "$xdg/applications/app.vesperly.Vesperly.desktop" ] || fail "XDG_DATA_HOME: not installed there"
[ -f "$xdg/icons/hicolor/48x48/apps/app.vesperly.Vesperly.png" ] || fail "XDG_DATA_HOME: no icon there"
[ "$(readlink "$home/.local/bin/vesperly")" = "$xdg/vesperly/vesperly" ] || fail "XDG_DATA_HOME: no launcher link"
"${as_user[@]}" XDG_DATA_HOME="$xdg" bash "$work/repo/scripts/install.sh" --uninstall >"$work/out"
[ -z "$(find "$xdg" -type f -o -type l)" ] || fail "XDG_DATA_HOME: --uninstall left $(find "$xdg" -type f -o -type l)"
[ "$(find "$home" -type f -o -type l)" = "$settings" ] || fail "XDG_DATA_HOME: the first install's settings.json is gone"
echo "install test passed"
