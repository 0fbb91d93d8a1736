#!/usr/bin/env bash
# Installs Vesperly for the current user, with a menu entry and an icon; no root rights needed.
#
#   bash scripts/install.sh                     builds the release executable if needed, installs it
#   bash scripts/install.sh --executable PATH   installs an executable that is already built
#   bash scripts/install.sh --uninstall         removes what it installed, but not your settings
#
# What goes where (XDG_DATA_HOME is ~/.local/share unless set; it and HOME must be absolute paths):
#   $XDG_DATA_HOME/vesperly/vesperly              the program; it keeps settings.json beside itself
#   ~/.local/bin/vesperly                         a symbolic link to it, to start it from a terminal
#   $XDG_DATA_HOME/applications/app.vesperly.Vesperly.desktop  the menu entry, with "New timer" and
#                                                 "Start focus"
#   $XDG_DATA_HOME/icons/hicolor/*/apps/app.vesperly.Vesperly.*  the icon at 48, 128 and 256 pixels,
#                                                 and scalable
#   $XDG_DATA_HOME/vesperly/installed             the list of what was installed, for --uninstall
# --uninstall also removes the entry that Vesperly's "Start at login" switch writes,
# $XDG_CONFIG_HOME/autostart/vesperly.desktop (~/.config/autostart/), when it starts this program.
# Installing again replaces the program and keeps settings.json, also while Vesperly runs; the menu
# entry and icons an earlier install put in place as vesperly.desktop and vesperly.* give way to
# the new names, where they are as it left them.
# --uninstall removes only what that list names, and only while it is as it was installed: a file
# of the same name that you made or changed stays.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
temporary=""  # a file being written, removed if the script stops before it is in place
trap 'rm -f "$temporary"' EXIT

usage() {
  echo "usage: bash scripts/install.sh [--executable PATH | --uninstall]" >&2
  exit 2
}

mode=run_install
executable=""
while [ $# -gt 0 ]; do
  case "$1" in
    --uninstall) mode=run_uninstall ;;
    --executable)
      [ $# -ge 2 ] || usage
      executable="$2"
      shift
      ;;
    -h | --help)
      awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
      exit 0
      ;;
    *) usage ;;
  esac
  shift
done

refuse() {
  echo "$1" >&2
  exit 1
}

[ -n "${HOME:-}" ] || refuse "HOME is not set: nowhere to install to"
case "$HOME" in
  /*) ;;
  *) refuse "HOME is not an absolute path ($HOME): nowhere to install to" ;;
esac
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ]; then
  echo "Note: this is for root, in $HOME; without sudo it is for $SUDO_USER." >&2
fi
data="${XDG_DATA_HOME:-$HOME/.local/share}"  # set but empty counts as unset
case "$data" in
  /*) ;;
  *) refuse "XDG_DATA_HOME is not an absolute path ($data): set it to one, or unset it" ;;
esac
case "$HOME$data" in
  *$'\n'*) refuse "cannot install into a folder whose name holds a line break" ;;
esac
dir="$data/vesperly"
program="$dir/vesperly"
settings="$dir/settings.json"
manifest="$dir/installed"
bin="$HOME/.local/bin"
link="$bin/vesperly"
app_id="app.vesperly.Vesperly"
entry="$data/applications/$app_id.desktop"
config="${XDG_CONFIG_HOME:-$HOME/.config}"
case "$config" in
  /*) ;;
  *) config="$HOME/.config" ;;  # not an absolute path: unset, as Vesperly takes it
esac
autostart="$config/autostart/vesperly.desktop"
icons="$data/icons/hicolor"
icon_files=(48x48/apps/$app_id.png 128x128/apps/$app_id.png 256x256/apps/$app_id.png scalable/apps/$app_id.svg)
# The names of the entry and the icons before they were named by the application id.
old_names=("$data/applications/vesperly.desktop" "$icons/48x48/apps/vesperly.png" "$icons/128x128/apps/vesperly.png"
  "$icons/256x256/apps/vesperly.png" "$icons/scalable/apps/vesperly.svg")
icon_sources=(vesperly_48.png vesperly_128.png vesperly_256.png vesperly.svg)

sha256() { sha256sum | cut -d ' ' -f 1; }

# Whether a Vesperly runs now with the settings.json in $dir: while it runs it listens on a Unix
# socket named "vesperly/" and the SHA-256 of that document's final path (links followed), or, when
# another user holds that name, on a socket named by the first 32 digits of it in
# $XDG_RUNTIME_DIR/vesperly.
running() {
  local final hash
  final="$(realpath -m -- "$settings" 2>/dev/null)" || return 1
  hash="$(printf '%s' "$final" | sha256)"
  awk -v name="@vesperly/$hash" -v file="${XDG_RUNTIME_DIR:-/nonexistent}/vesperly/${hash:0:32}" \
    '$NF == name || $NF == file { found = 1 } END { exit !found }' /proc/net/unix 2>/dev/null
}

# A path as one argument of a desktop entry's Exec key: quoted when it holds anything but plain
# characters, with the escapes of the quoting, then "%%" for "%", then the escapes of the file's
# string values.
exec_argument() {
  local path="$1"
  if [[ "$path" =~ ^[A-Za-z0-9/._+,@=:-]+$ ]]; then
    printf '%s' "$path"
    return
  fi
  path="${path//\\/\\\\}"
  path="${path//\"/\\\"}"
  path="${path//\`/\\\`}"
  path="${path//\$/\\\$}"
  path="\"$path\""
  path="${path//\\/\\\\}"
  printf '%s' "${path//'%'/%%}"
}

# The program as the command of Exec. A program whose path holds a "%" is started through env:
# GIO looks up the first word of Exec without turning "%%" back into "%", and would refuse the entry.
exec_command() {
  local command
  command="$(exec_argument "$program")"
  case "$program" in
    *%*) command="/usr/bin/env $command" ;;
  esac
  printf '%s' "$command"
}

# The menu entry.
desktop_entry() {
  local command
  command="$(exec_command)"
  cat <<EOF
[Desktop Entry]
Type=Application
Name=Vesperly
GenericName=Clock
Comment=Pomodoro focus cycles, timers, alarms and a stopwatch
Keywords=pomodoro;focus;timer;countdown;alarm;stopwatch;clock;
Categories=Utility;Clock;
Icon=$app_id
TryExec=${program//\\/\\\\}
Exec=$command
Terminal=false
StartupWMClass=VESPERLY
Actions=new-timer;start-focus;

[Desktop Action new-timer]
Name=New timer
Exec=$command --new-timer

[Desktop Action start-focus]
Name=Start focus
Exec=$command --start-focus
EOF
}

# What the manifest knows a path by: the SHA-256 of a regular file's bytes, or of a symbolic
# link's target; nothing when the path holds no such thing.
fingerprint() {
  local kind="$1" path="$2"
  if [ "$kind" = link ] && [ -L "$path" ]; then
    printf '%s' "$(readlink -- "$path")" | sha256
  elif [ "$kind" = file ] && [ -f "$path" ] && [ ! -L "$path" ]; then
    sha256 <"$path"
  fi
}

# Adds to the manifest what was just put at a path, as a line "KIND SHA-256 PATH" (KIND "file" or
# "link"). Every item any install puts anywhere goes through here, so --uninstall removes it.
# Lines are only added: after an install that stopped half-way, --uninstall still knows each
# version that was put in place.
remember() {
  local kind="$1" path="$2"
  printf '%s %s %s\n' "$kind" "$(fingerprint "$kind" "$path")" "$path" >>"$manifest"
}

# Puts standard input in place at a path through a rename (a program that runs keeps its own file
# until it ends), with the permission bits given, and remembers it.
place_file() {
  local path="$1" mode="$2"
  mkdir -p "$(dirname "$path")"
  temporary="$(mktemp "$(dirname "$path")/.vesperly.XXXXXX")"
  cat >"$temporary"
  chmod "$mode" "$temporary"
  mv -f "$temporary" "$path"
  temporary=""
  remember file "$path"
}

place_link() {
  local path="$1" target="$2"
  mkdir -p "$(dirname "$path")"
  ln -sfn "$target" "$path"
  remember link "$path"
}

# The entry and icons of an earlier install under their old names: removed where the manifest
# knows them as they are now. A file of the user's of that name stays.
retire_old_names() {
  [ -f "$manifest" ] || return 0
  local kind digest path old
  while read -r kind digest path; do
    for old in "${old_names[@]}"; do
      if [ "$path" = "$old" ] && [ -n "$digest" ] && [ "$(fingerprint "$kind" "$path")" = "$digest" ]; then
        rm -f -- "$path"
      fi
    done
  done <"$manifest"
}

# Keeps each line of the manifest once.
tidy_manifest() {
  temporary="$(mktemp "$dir/.vesperly.XXXXXX")"
  awk '!seen[$0]++' "$manifest" >"$temporary"
  mv -f "$temporary" "$manifest"
  temporary=""
}

# For an install made before the manifest existed: what this script puts in place, as its
# manifest would list it. The program in its own folder goes whatever its version; the entry and
# the icons only where they are what this script writes.
manifest_of_an_earlier_install() {
  printf 'file %s %s\n' "$(fingerprint file "$program")" "$program"
  printf 'link %s %s\n' "$(printf '%s' "$program" | sha256)" "$link"
  printf 'file %s %s\n' "$(desktop_entry | sha256)" "$entry"
  local i
  for i in "${!icon_files[@]}"; do
    printf 'file %s %s\n' "$(sha256 <"$repo/assets/icon/${icon_sources[$i]}" 2>/dev/null)" "$icons/${icon_files[$i]}"
  done
}

# Removes what the manifest lines on standard input name, where it is as it was put there, and
# says which of those paths hold something else now: that stays.
remove_listed() {
  local lines line kind digest path
  mapfile -t lines
  for line in "${lines[@]}"; do
    kind="${line%% *}"
    digest="${line#* }"
    digest="${digest%% *}"
    path="${line#* * }"
    if [ -n "$digest" ] && [ "$(fingerprint "$kind" "$path")" = "$digest" ]; then rm -f -- "$path"; fi
  done
  local -A told=()
  for line in "${lines[@]}"; do
    path="${line#* * }"
    if { [ -e "$path" ] || [ -L "$path" ]; } && [ -z "${told[$path]:-}" ]; then
      told[$path]=1
      echo "Kept $(shown "$path"): it is not as this script installed it."
    fi
  done
}

# Keeps the icon theme's cache, where the user has one, in step with the icon files.
refresh_icon_cache() {
  if [ -f "$icons/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null; then
    gtk-update-icon-cache --quiet --force "$icons" || true
  fi
}

# Where a path inside the home folder shows as ~/...
# shellcheck disable=SC2088  # a tilde to read, not to expand
shown() {
  case "$1" in
    "$HOME"/*) printf '~/%s' "${1#"$HOME"/}" ;;
    *) printf '%s' "$1" ;;
  esac
}

# The entry of "Start at login", which the program writes: removed when it starts this program in
# the background, as the program writes it.
remove_autostart() {
  [ -f "$autostart" ] || return 0
  if grep -qxF "Exec=$(exec_command) --background" "$autostart"; then
    rm -f -- "$autostart"
    echo "Vesperly no longer starts at login."
  else
    echo "Kept $(shown "$autostart"): it does not start this program."
  fi
}

run_uninstall() {
  if [ -f "$manifest" ]; then
    remove_listed <"$manifest"
  else
    remove_listed < <(manifest_of_an_earlier_install)
  fi
  rm -f "$manifest"
  remove_autostart
  refresh_icon_cache
  echo "Vesperly is uninstalled."
  if running; then
    echo "It is still running; it saves your settings in $(shown "$settings") when you close it."
  elif [ -d "$dir" ]; then
    rmdir "$dir" 2>/dev/null || true
  fi
  if [ -e "$settings" ]; then
    echo "Your settings are kept in $(shown "$settings"); delete $(shown "$dir") to remove them too."
  elif [ -d "$dir" ] && ! running; then
    echo "$(shown "$dir") is kept: it holds files of yours."
  fi
}

run_install() {
  if [ -z "$executable" ]; then
    bash "$repo/scripts/build.sh"
    executable="$repo/build/vesperly"
  fi
  if [ ! -f "$executable" ] || [ ! -x "$executable" ]; then refuse "not an executable: $executable"; fi
  for source in "${icon_sources[@]}"; do
    [ -f "$repo/assets/icon/$source" ] || refuse "missing icon: $repo/assets/icon/$source"
  done
  if [ -e "$link" ] && [ ! -L "$link" ]; then
    echo "$(shown "$link") exists and is not a link: leaving it alone" >&2
  fi
  local was_running=false
  if running; then was_running=true; fi

  mkdir -p "$dir"
  if [ "$executable" -ef "$program" ]; then
    remember file "$program"
  else
    place_file "$program" 755 <"$executable"
  fi
  if [ ! -e "$link" ] || [ -L "$link" ]; then place_link "$link" "$program"; fi
  local i
  for i in "${!icon_files[@]}"; do
    place_file "$icons/${icon_files[$i]}" 644 <"$repo/assets/icon/${icon_sources[$i]}"
  done
  retire_old_names
  refresh_icon_cache
  place_file "$entry" 644 < <(desktop_entry)
  tidy_manifest

  echo "Vesperly is installed in $(shown "$dir")."
  case ":${PATH:-}:" in
    *":$bin:"*) echo "Start it from your desktop's menu, or with: vesperly" ;;
    *) echo "Start it from your desktop's menu, or with: $(shown "$link") ($(shown "$bin") is not on your PATH)" ;;
  esac
  if [ -e "$settings" ]; then
    echo "Your settings in $(shown "$settings") are kept."
  else
    echo "It keeps your settings in $(shown "$settings")."
  fi
  if $was_running; then echo "Vesperly is running: the new version starts the next time you open it."; fi
}

"$mode"
