#!/usr/bin/env bash
# Checks every catalogue of LINGUAS: it compiles with all of msgfmt's checks (the header, the
# plural forms, the placeholders of each translation against the English text), its Language
# and its number of plural forms are those of its language, and at least 98 % of it is
# translated (fuzzy translations count as untranslated: the program does not show them).
set -uo pipefail
po=${1:-$(cd "$(dirname "$0")" && pwd)}
failed=0
declare -A plurals=([de]=2 [es]=2 [fr]=2 [it]=2 [nl]=2 [pt_BR]=2 [pl]=3 [ru]=3 [ja]=1 [zh_CN]=1)
for language in $(grep -v '^#' "$po/LINGUAS"); do
  file="$po/$language.po"
  if ! stats=$(LC_ALL=C msgfmt --check --statistics -o /dev/null "$file" 2>&1); then
    echo "$language: msgfmt --check failed:"
    echo "$stats"
    failed=1
    continue
  fi
  translated=$(grep -oE '^[0-9]+ translated' <<<"$stats" | grep -oE '^[0-9]+' || echo 0)
  fuzzy=$(grep -oE '[0-9]+ fuzzy' <<<"$stats" | grep -oE '^[0-9]+' || echo 0)
  untranslated=$(grep -oE '[0-9]+ untranslated' <<<"$stats" | grep -oE '^[0-9]+' || echo 0)
  total=$((translated + fuzzy + untranslated))
  percent=$((total > 0 ? translated * 1000 / total : 0))
  echo "$language: $translated of $total translated ($((percent / 10)).$((percent % 10)) %)"
  if ((percent < 980)); then
    echo "$language: less than 98 % translated"
    failed=1
  fi
  header_language=$(grep -m1 -oE '^"Language: [^\\]*' "$file" | cut -d' ' -f2)
  if [ "$header_language" != "$language" ]; then
    echo "$language: the header says Language: $header_language"
    failed=1
  fi
  expected=${plurals[$language]:-}
  forms=$(grep -m1 -oE 'nplurals=[0-9]+' "$file" | cut -d= -f2)
  if [ -n "$expected" ] && [ "$forms" != "$expected" ]; then
    echo "$language: $forms plural forms, $expected expected"
    failed=1
  fi
done
exit $failed
