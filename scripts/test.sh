#!/usr/bin/env bash
# Builds KOBIRAN with the test preset (warnings as errors, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test: the unit tests beside the
# code and the end-to-end tests that drive the real program in a terminal.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset test >/dev/null
cmake --build --preset test
# The end-to-end tests start the program in pseudo-terminals; keep the
# sanitizers quiet about leaks of the deliberately killed children.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
exec build/test/kobiran_tests "$@"
