#!/usr/bin/env bash
# Writes the demo's KOBIRAN files into a directory: "history.txt" with the
# built-in settings line and a few earlier texts (Shift-JIS, CR LF, as KOBIRAN
# keeps them), and the twelve sample dictionaries beside it, where KOBIRAN
# looks for them when it finds history.txt in the current directory. With
# --keep, files already there are left as they are (the history of earlier
# demo runs, a dictionary the user edited). The CAD's jwc_temp.txt is not
# written here.
#   scripts/make-demo-data.sh [--keep] DIRECTORY
set -euo pipefail
keep=
if [ "${1:-}" = --keep ]; then
  keep=--keep
  shift
fi
if [ $# -ne 1 ]; then
  echo "usage: $0 [--keep] DIRECTORY" >&2
  exit 2
fi
out=$1
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
if [ -z "$keep" ] || [ ! -f "$out/history.txt" ]; then
  printf '%s\r\n' \
    '#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0' \
    '会議室1' '木製扉//W900xH2000' '床：フローリング t=15' '窓 (アルミサッシ)' '<仮>倉庫' \
    | iconv -f UTF-8 -t CP932 > "$out/history.txt.tmp"
  mv "$out/history.txt.tmp" "$out/history.txt"
fi
"$here/make-dictionaries.sh" $keep "$out"
