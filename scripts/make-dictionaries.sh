#!/usr/bin/env bash
# Writes the twelve sample dictionaries into a directory as KOBIRAN reads
# them: Shift-JIS (CP932) text with CR LF line ends, named by their index name
# with ".TWD" (あ.TWD ... わ.TWD, 室名.TWD, 図名.TWD). The sources are the
# UTF-8 files in data/dictionaries/. With --keep, files already in the
# directory are left as they are (a user's own edits survive).
#   scripts/make-dictionaries.sh [--keep] DIRECTORY
set -euo pipefail
keep=0
if [ "${1:-}" = --keep ]; then
  keep=1
  shift
fi
if [ $# -ne 1 ]; then
  echo "usage: $0 [--keep] DIRECTORY" >&2
  exit 2
fi
out=$1
sources="$(cd "$(dirname "$0")/.." && pwd)/data/dictionaries"
mkdir -p "$out"
for source in "$sources"/*.txt; do
  name=$(basename "$source" .txt)
  target="$out/$name.TWD"
  if [ "$keep" = 1 ] && [ -e "$target" ]; then
    continue
  fi
  # iconv fails on a character that CP932 cannot hold, so no entry is lost.
  LC_ALL=C sed 's/\r$//; s/$/\r/' "$source" | iconv -f UTF-8 -t CP932 > "$target.tmp"
  mv "$target.tmp" "$target"
done
