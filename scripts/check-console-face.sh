#!/usr/bin/env bash
# Checks that the program speaks to the console only through its face:
#  - no source of the program outside src/console includes a header of the
#    terminal emulation (console/terminal/), but for src/shell/main.cpp,
#    which opens the real console;
#  - no source of the program outside src/console writes escape bytes of its
#    own (an ESC in any spelling: "\x1b", "\033", "\e", "\u001b", or the raw
#    byte); the floors above the console name a look of console/looks.h.
# The program's sources are the .cpp and .h files under src/ that the build
# puts into the floors: not the unit tests, fuzzers and benchmarks beside the
# code, nor the test fixtures (*_fixture.h), which read the screen model and
# expect the bytes the terminal is sent. tests/, tools/ and bench/ drive or
# imitate a terminal and are not under these rules.
# Prints each breach as file:line and exits 1 when there is one.
# Usage: scripts/check-console-face.sh [root]   (root: the source tree)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

program_sources() {
  find src -path src/console -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) \
    ! -name '*_test.cpp' ! -name '*_fuzz.cpp' ! -name '*_bench.cpp' ! -name '*_fixture.h' \
    -print | LC_ALL=C sort
}

mapfile -t sources < <(program_sources)
status=0
if [ "${#sources[@]}" -eq 0 ]; then
  echo "check-console-face.sh: no sources found under $PWD/src" >&2
  exit 1
fi

# An odd number of backslashes, then the escape of ESC.
esc_literal='(^|[^\\])(\\\\)*\\(x0*1[bB]|0?33([^0-7]|$)|e|u001[bB]|U0000001[bB])'
raw_esc=$'\x1b'

while IFS= read -r hit; do
  [ -n "$hit" ] || continue
  case "$hit" in src/shell/main.cpp:*) continue ;; esac
  echo "$hit: includes the terminal emulation (console/terminal/); use the console's face (src/console/*.h)" >&2
  status=1
done < <(grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]console/terminal/' "${sources[@]}" | cut -d: -f1,2 || true)

while IFS= read -r hit; do
  [ -n "$hit" ] || continue
  echo "$hit: writes escape bytes of its own; name a look of console/looks.h or add a console primitive" >&2
  status=1
done < <({ grep -nHE "$esc_literal" "${sources[@]}"; grep -nHF "$raw_esc" "${sources[@]}"; } | cut -d: -f1,2 | LC_ALL=C sort -u -t: -k1,1 -k2,2n || true)

exit "$status"
