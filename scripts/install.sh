#!/usr/bin/env bash
# Installs Vesperly for the current user, with a menu entry and an icon; no root rights needed.
#
#   bash scripts/install.sh                     builds the release executable if needed, installs it
#   bash scripts/install.sh --executable PATH   installs an executable that is already built
#   bash scripts/install.sh --uninstall         removes all of it but your settings
#
# What goes where (XDG_DATA_HOME is ~/.local/share unless set):
#   $XDG_DATA_HOME/vesperly/vesperly              the program; it keeps settings.json beside itself
#   ~/.local/bin/vesperly                         a symbolic link to it, to start it from a terminal
#   $XDG_DATA_HOME/applications/vesperly.desktop  the menu entry
#   $XDG_DATA_HOME/icons/hicolor/*/apps/vesperly.*  the icon at 48, 128 and 256 pixels, and scalable
# Installing again replaces the program and keeps settings.json, also while Vesperly runs.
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

[ -n "${HOME:-}" ] || { echo "HOME is not set: nowhere to install to" >&2; exit 1; }
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ]; then
  echo "Note: this is for root, in $HOME; without sudo it is for $SUDO_USER." >&2
fi
data="${XDG_DATA_HOME:-}"
case "$data" in
  /*) ;;
  *) data="$HOME/.local/share" ;;  # a relative XDG_DATA_HOME is not valid and counts as unset
esac
dir="$data/vesperly"
program="$dir/vesperly"
settings="$dir/settings.json"
bin="$HOME/.local/bin"
link="$bin/vesperly"
entry="$data/applications/vesperly.desktop"
icons="$data/icons/hicolor"
icon_files=(48x48/apps/vesperly.png 128x128/apps/vesperly.png 256x256/apps/vesperly.png scalable/apps/vesperly.svg)
icon_sources=(vesperly_48.png vesperly_128.png vesperly_256.png vesperly.svg)

# Whether a Vesperly runs now with the settings.json in $dir: while it runs it listens on a Unix
# socket named "vesperly/" and the SHA-256 of that document's final path (links followed).
running() {
  local final name
  final="$(realpath -m -- "$settings" 2>/dev/null)" || return 1
  name="@vesperly/$(printf '%s' "$final" | sha256sum | cut -d ' ' -f 1)"
  awk -v name="$name" '$NF == name { found = 1 } END { exit !found }' /proc/net/unix 2>/dev/null
}

# A path as one argument of a desktop entry's Exec key: quoted when it holds anything but plain
# characters, with the escapes of the quoting and then those of the file's string values.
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

run_uninstall() {
  rm -f "$program" "$entry"
  for file in "${icon_files[@]}"; do rm -f "$icons/$file"; done
  refresh_icon_cache
  if [ -L "$link" ] && [ "$(readlink "$link")" = "$program" ]; then rm -f "$link"; fi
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
  [ -f "$executable" ] && [ -x "$executable" ] || { echo "not an executable: $executable" >&2; exit 1; }
  for source in "${icon_sources[@]}"; do
    [ -f "$repo/assets/icon/$source" ] || { echo "missing icon: $repo/assets/icon/$source" >&2; exit 1; }
  done
  case "$program" in
    *$'\n'*) echo "cannot install into a folder whose name holds a line break: $dir" >&2; exit 1 ;;
  esac
  if [ -e "$link" ] && [ ! -L "$link" ]; then
    echo "$(shown "$link") exists and is not a link: leaving it alone" >&2
  fi
  local was_running=false
  if running; then was_running=true; fi

  mkdir -p "$dir" "$bin" "$(dirname "$entry")"
  # The program is replaced by a rename: a copy that runs keeps its own file until it ends.
  if [ ! "$executable" -ef "$program" ]; then
    temporary="$(mktemp "$dir/.vesperly.XXXXXX")"
    cp "$executable" "$temporary"
    chmod 755 "$temporary"
    mv -f "$temporary" "$program"
  fi
  if [ ! -e "$link" ] || [ -L "$link" ]; then ln -sfn "$program" "$link"; fi

  local i
  for i in "${!icon_files[@]}"; do
    mkdir -p "$(dirname "$icons/${icon_files[$i]}")"
    cp "$repo/assets/icon/${icon_sources[$i]}" "$icons/${icon_files[$i]}"
    chmod 644 "$icons/${icon_files[$i]}"
  done
  refresh_icon_cache

  local try_exec="${program//\\/\\\\}"
  temporary="$(mktemp "$entry.XXXXXX")"
  cat >"$temporary" <<EOF
[Desktop Entry]
Type=Application
Name=Vesperly
GenericName=Clock
Comment=Pomodoro focus cycles, timers, alarms and a stopwatch
Keywords=pomodoro;focus;timer;countdown;alarm;stopwatch;clock;
Categories=Utility;Clock;
Icon=vesperly
TryExec=$try_exec
Exec=$(exec_argument "$program")
Terminal=false
StartupWMClass=VESPERLY
EOF
  chmod 644 "$temporary"
  mv -f "$temporary" "$entry"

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
