#!/usr/bin/env bash
# Writes the manual as one HTML page (mandoc -Thtml), which a browser opens by
# a double click: the manual of the Windows package (the Windows form of
# doc/kobiran.1, see scripts/manual-source.py), or with --posix the manual
# page itself.
#   scripts/make-manual-html.sh [--posix] OUT.html
set -euo pipefail
platform=windows
if [ "${1:-}" = --posix ]; then
  platform=posix
  shift
fi
if [ $# -ne 1 ]; then
  echo "usage: scripts/make-manual-html.sh [--posix] OUT.html" >&2
  exit 2
fi
out=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cd "$(dirname "$0")/.."
# Only errors stop it: the page has no date on purpose (mandoc warns).
scripts/manual-source.py "$platform" > "$out.roff"
mandoc -Thtml -Werror "$out.roff" > "$out.part"
rm -f "$out.roff"
mv "$out.part" "$out"
