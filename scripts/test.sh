#!/usr/bin/env bash
# Builds KOBIRAN with the test preset (warnings as errors, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test: the unit tests beside the
# code and the end-to-end tests that drive the real program in a terminal.
# Before that it cross-builds the Windows preset (MinGW-w64) and runs its unit
# tests under Wine; the end-to-end tests then also drive that kobiran.exe
# under Wine in a terminal. Arguments go to the final test runner.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
windows=1
windows_status=0
scripts/install-deps.sh --windows || windows_status=$?
if [ "$windows_status" -eq 3 ]; then
  windows=0
  echo "########################################################################" >&2
  echo "test.sh: THE WINDOWS BUILD AND ITS TESTS ARE NOT RUN: its toolchain could not be installed" >&2
  echo "########################################################################" >&2
elif [ "$windows_status" -ne 0 ]; then
  exit "$windows_status"
fi

# The program speaks to the console through its face: no include of the
# terminal emulation and no escape bytes of its own outside src/console. The
# check must also catch a breach: a scratch tree with one of each.
scripts/check-console-face.sh
face_probe=$(mktemp -d "${TMPDIR:-/tmp}/kobiran-face-probe.XXXXXX")
mkdir -p "$face_probe/src/compose"
printf '#include "console/terminal/screen_model.h"\nconst char* const LOOK = "\\x1b[0;30;42m";\n' \
  >"$face_probe/src/compose/probe.cpp"
face_log=$(scripts/check-console-face.sh "$face_probe" 2>&1) && face_status=0 || face_status=$?
rm -rf "$face_probe"
if [ "$face_status" -eq 0 ] || ! grep -q '^src/compose/probe.cpp:1: includes' <<<"$face_log" ||
   ! grep -q '^src/compose/probe.cpp:2: writes escape bytes' <<<"$face_log"; then
  echo "test.sh: the console face check does not catch a breach:" >&2
  echo "$face_log" >&2
  exit 1
fi
echo "test.sh: the console's face holds (no terminal include, no escape bytes above src/console)"

cmake --preset test >/dev/null
cmake --build --preset test

# The floors hold: a source of compose/ that includes a header of shell/ must
# not compile, and must fail for that include, not for another reason.
breach_log=$(mktemp "${TMPDIR:-/tmp}/kobiran-floor-breach.XXXXXX")
if cmake --build --preset test --target kobiran_floor_breach >"$breach_log" 2>&1; then
  echo "test.sh: compose/ could include shell/run.h: the floors do not hold" >&2
  rm -f "$breach_log"
  exit 1
fi
if ! grep -Eq "shell/run\.h('|:)? (file not found|No such file)" "$breach_log"; then
  echo "test.sh: the floor breach probe failed, but not for its include of shell/:" >&2
  cat "$breach_log" >&2
  rm -f "$breach_log"
  exit 1
fi
rm -f "$breach_log"
echo "test.sh: the floors hold (compose/ cannot include shell/)"

wine_dir=""
cleanup() {
  if [ -n "$wine_dir" ]; then
    WINEPREFIX=$wine_dir/prefix wineserver -k >/dev/null 2>&1 || true
    rm -rf "$wine_dir"
  fi
}
trap cleanup EXIT

if [ "$windows" = 1 ]; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows
  # One Wine prefix of its own for the unit tests and the end-to-end tests.
  wine_dir=$(mktemp -d "${TMPDIR:-/tmp}/kobiran-wine.XXXXXX")
  export KOBIRAN_WINEPREFIX=$wine_dir/prefix
  echo "test.sh: the Windows unit tests under Wine"
  scripts/wine-run.sh build/windows/kobiran_tests.exe --gtest_brief=1
  export KOBIRAN_WINDOWS_BINARY="$PWD/build/windows/kobiran.exe"
fi

# The end-to-end tests start the program in pseudo-terminals; keep the
# sanitizers quiet about leaks of the deliberately killed children.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
status=0
build/test/kobiran_tests "$@" || status=$?
exit "$status"
