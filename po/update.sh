#!/usr/bin/env bash
# Brings the message catalogues up to date with the program's texts.
#
#   po/update.sh              extracts the texts from src/ and merges them into every
#                             po/<language>.po of po/LINGUAS (new texts come in untranslated,
#                             changed ones fuzzy, with the text they had before)
#   po/update.sh --pot FILE   only writes the template of the texts to FILE
#   po/update.sh --stats      tells how much of each catalogue is translated against the texts
#                             the sources have now, without changing anything
set -euo pipefail
po=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$po")

# The template of every text the sources mark: _("..."), N_("..."), C_("context", "..."),
# NC_("context", "..."),
# i18n::tr_fmt("...", ...) and i18n::tr_plural(n, "...", "..."). Texts with {} placeholders are
# marked python-brace-format (fmt's syntax is Python's), so that msgfmt --check compares the
# placeholders of each translation with the English ones.
extract() {
  local out=$1 list
  list=$(mktemp)
  (cd "$root" && find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort) >"$list"
  (cd "$root" && xgettext --language=C++ --from-code=UTF-8 \
    --keyword --keyword=_ --keyword=N_ --keyword=C_:1c,2 --keyword=NC_:1c,2 --keyword=tr_fmt:1 --keyword=tr_plural:2,3 \
    --add-comments=TRANSLATORS: --package-name=Vesperly --foreign-user --force-po \
    --files-from="$list" -o "$out")
  rm -f "$list"
  python3 "$po/brace_format.py" "$out"
}

languages() { grep -v '^#' "$po/LINGUAS"; }

case "${1:-}" in
  --pot)
    mkdir -p "$(dirname "$2")"
    extract "$2"
    ;;
  --stats)
    pot=$(mktemp --suffix=.pot)
    extract "$pot"
    for language in $(languages); do
      merged=$(mktemp --suffix=.po)
      msgmerge --quiet --no-fuzzy-matching -o "$merged" "$po/$language.po" "$pot"
      printf '%-6s ' "$language"
      msgfmt --statistics -o /dev/null "$merged" 2>&1
      rm -f "$merged"
    done
    rm -f "$pot"
    ;;
  "")
    pot=$(mktemp --suffix=.pot)
    extract "$pot"
    for language in $(languages); do
      msgmerge --quiet --update --backup=none --previous "$po/$language.po" "$pot"
    done
    rm -f "$pot"
    bash "$po/check.sh" "$po"
    ;;
  *)
    sed -n '2,10p' "$0" >&2
    exit 2
    ;;
esac
