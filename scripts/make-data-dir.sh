#!/usr/bin/env bash
# Writes KOBIRAN's ready data directory into a directory: "history.txt"
# holding only the settings line of the built-in settings, and the twelve
# sample dictionaries, all as KOBIRAN reads them (Shift-JIS, CR LF). The build
# makes it for the install (share/kobiran/kbrdat/), from where kobiran-setup
# copies it to the place KOBIRAN looks for it.
#   scripts/make-data-dir.sh DIRECTORY
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 DIRECTORY" >&2
  exit 2
fi
out=$1
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
printf '%s\r\n' '#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0' > "$out/history.txt.tmp"
mv "$out/history.txt.tmp" "$out/history.txt"
"$here/make-dictionaries.sh" "$out"
