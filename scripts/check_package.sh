#!/usr/bin/env bash
# Builds the Debian package in a clean copy of the tracked files (the program and its unit tests,
# two jobs at a time) and checks it as a distribution would: lintian with no error or warning, the
# desktop entry, the AppStream metainfo, and the files where the desktop looks for them, the
# catalogues of every language among them.
#
#   bash scripts/check_package.sh [FOLDER]   also copies the package into FOLDER
set -euo pipefail
keep="${1:-}"
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "package check: $1" >&2
  exit 1
}

mkdir "$work/vesperly"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$work/vesperly"
(cd "$work/vesperly" && DEB_BUILD_OPTIONS="parallel=2" dpkg-buildpackage -b -us -uc >"$work/build.log" 2>&1) ||
  { tail -n 60 "$work/build.log"; fail "dpkg-buildpackage failed"; }
version="$(dpkg-parsechangelog -l debian/changelog -S Version)"
deb="$work/vesperly_${version}_$(dpkg-architecture -q DEB_HOST_ARCH).deb"
[ -f "$deb" ] || fail "no $(basename "$deb")"
grep -qE '^[0-9]+% tests passed, 0 tests failed' "$work/build.log" || fail "the unit tests did not run in the build"

lintian --fail-on error,warning --suppress-tags-from-file /dev/null "$work"/vesperly_"${version}"_*.changes ||
  fail "lintian"

dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/vesperly usr/share/applications/app.vesperly.Vesperly.desktop \
  usr/share/metainfo/app.vesperly.Vesperly.metainfo.xml usr/share/dbus-1/services/app.vesperly.Vesperly.service \
  usr/share/man/man1/vesperly.1.gz usr/share/icons/hicolor/scalable/apps/app.vesperly.Vesperly.svg \
  usr/share/icons/hicolor/48x48/apps/app.vesperly.Vesperly.png usr/share/icons/hicolor/256x256/apps/app.vesperly.Vesperly.png \
  usr/libexec/vesperly/vesperly-wake-helper; do
  [ -f "$work/root/$file" ] || fail "the package lacks /$file"
done
for language in $(grep -v '^#' po/LINGUAS); do
  [ -f "$work/root/usr/share/locale/$language/LC_MESSAGES/vesperly.mo" ] || fail "the package lacks the $language catalogue"
done
desktop-file-validate "$work/root/usr/share/applications/app.vesperly.Vesperly.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/app.vesperly.Vesperly.metainfo.xml" ||
  fail "appstreamcli validate"
grep -qx "Exec=/usr/bin/vesperly" "$work/root/usr/share/dbus-1/services/app.vesperly.Vesperly.service" ||
  fail "the D-Bus service does not start /usr/bin/vesperly"
# The helper that wakes the computer gets its right from the postinst, and only the helper does.
dpkg-deb -e "$deb" "$work/control"
grep -q 'setcap cap_wake_alarm+ep "$helper"' "$work/control/postinst" &&
  grep -qx 'helper=/usr/libexec/vesperly/vesperly-wake-helper' "$work/control/postinst" ||
  fail "the postinst does not give the wake-up helper its right"
if [ -n "$keep" ]; then cp "$deb" "$keep/"; fi
echo "package check passed: $(basename "$deb")"
