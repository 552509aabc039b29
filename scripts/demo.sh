#!/usr/bin/env bash
# Builds KOBIRAN and runs it on demo data, as the host CAD would: a directory
# with the CAD's interchange file "jwc_temp.txt" (scales, character sizes, two
# indicated points, current attributes), a "history.txt" with a few texts and
# the twelve sample dictionaries.
# When KOBIRAN ends, prints the records it wrote and writes an SVG preview.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null

demo=${KOBIRAN_DEMO_DIR:-$top/demo}
mkdir -p "$demo"
cd "$demo"

# The CAD's side: DOS text (CR LF). Scales of the 16 layer groups, the width,
# height and spacing of the 10 character types (sheet millimetres), the two
# points the user indicated (a leader from hp1 to hp2; their numbers start at
# the sixth byte of the line), current attributes.
printf '%s\r\n' \
  'hs 100 100 50 50 20 20 10 10 1 1 1 1 1 1 1 1' \
  'hcw 2 2.5 3 3.5 4 5 6 7 8 10' \
  'hch 2 2.5 3 3.5 4 5 6 7 8 10' \
  'hcd 0 0.2 0.3 0.3 0.4 0.5 0.6 0.7 0.8 1' \
  'hp1  1000 1000' \
  'hp2  2500 1800' \
  'lg0' 'ly2' 'cn3' 'pn1' 'lt1' 'lc2' > jwc_temp.txt

# KOBIRAN's memory: the settings line, then earlier texts, newest first, in
# Shift-JIS as the program keeps them.
if [ ! -f history.txt ] || [ "${KOBIRAN_DEMO_RESET:-1}" = 1 ]; then
  printf '%s\r\n' \
    '#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0' \
    '会議室1' '木製扉//W900xH2000' '床：フローリング t=15' '窓 (アルミサッシ)' '<仮>倉庫' \
    | iconv -f UTF-8 -t CP932 > history.txt
fi

# The twelve sample dictionaries beside the history file, where KOBIRAN looks
# for them when it finds history.txt in the current directory.
if [ "${KOBIRAN_DEMO_RESET:-1}" = 1 ]; then
  "$top/scripts/make-dictionaries.sh" "$demo"
else
  "$top/scripts/make-dictionaries.sh" --keep "$demo"
fi

echo "KOBIRAN starts in $demo: compose a text, Enter places it, ESC ends too."
sleep 1
status=0
"$top/build/release/kobiran" || status=$?

echo
echo "KOBIRAN ended with status $status. Records written to jwc_temp.txt:"
echo "------------------------------------------------------------------"
iconv -f CP932 -t UTF-8 jwc_temp.txt | tr -d '\r'
echo "------------------------------------------------------------------"
if "$top/build/release/kobiran_preview" jwc_temp.txt preview.svg; then
  echo "Preview of the result: $demo/preview.svg"
fi
exit "$status"
