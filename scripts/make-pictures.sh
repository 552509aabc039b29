#!/usr/bin/env bash
# Makes the README's pictures of KOBIRAN's screen again: for each line of
# doc/pictures/pictures.txt (a name and the keys pressed from the first
# screen) kobiran_screenshot runs KOBIRAN's screen on the demo data and writes
# NAME.svg into doc/pictures/, or into the directory given.
#   scripts/make-pictures.sh [OUTPUT-DIRECTORY]
# KOBIRAN_SCREENSHOT names the tool to use (the optimised build's by default,
# which is built first); KOBIRAN_PICTURE_DATA a directory to make the demo
# data in and keep (a temporary one by default).
# The pictures name the font Noto Sans Mono CJK JP (or IPAGothic, VL Gothic)
# for their Japanese text: scripts/install-deps.sh --pictures installs it
# where they are looked at.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
out=${1:-$top/doc/pictures}
tool=${KOBIRAN_SCREENSHOT:-}
if [ -z "$tool" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release >/dev/null
  tool=$top/build/release/kobiran_screenshot
fi
data=${KOBIRAN_PICTURE_DATA:-}
if [ -z "$data" ]; then
  data=$(mktemp -d)
  trap 'rm -rf "$data"' EXIT
fi
scripts/make-demo-data.sh "$data"
# The CAD's file, so that the first screen has no notice of its absence.
printf '%s\r\n' 'hs 100 100 50 50 20 20 10 10 1 1 1 1 1 1 1 1' \
  'hcw 2 2.5 3 3.5 4 5 6 7 8 10' 'hch 2 2.5 3 3.5 4 5 6 7 8 10' \
  'hcd 0 0.2 0.3 0.3 0.4 0.5 0.6 0.7 0.8 1' 'hp1  1000 1000' 'hp2  2500 1800' \
  'lg0' 'ly2' 'cn3' 'pn1' 'lt1' 'lc2' > "$data/jwc_temp.txt"
mkdir -p "$out"
while read -r name keys; do
  case $name in ''|'#'*) continue ;; esac
  # The keys are words: no quoting, no globbing.
  set -f
  # shellcheck disable=SC2086
  "$tool" -o "$out/$name.svg" "$data" $keys
  set +f
  echo "make-pictures: $out/$name.svg"
done < doc/pictures/pictures.txt
