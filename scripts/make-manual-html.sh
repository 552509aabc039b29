#!/usr/bin/env bash
# Writes the manual page doc/kobiran.1 as one HTML page (mandoc -Thtml), the
# manual of the Windows package, which a browser opens by a double click.
#   scripts/make-manual-html.sh OUT.html
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: scripts/make-manual-html.sh OUT.html" >&2
  exit 2
fi
out=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cd "$(dirname "$0")/.."
# Only errors stop it: the page has no date on purpose (mandoc warns).
mandoc -Thtml -Werror doc/kobiran.1 > "$out.part"
mv "$out.part" "$out"
