#!/usr/bin/env bash
# A fuzzing campaign: builds the libFuzzer targets (the fuzz preset: Clang,
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every one of them
# at the same time for the given number of seconds, each in one worker that
# goes on after a crash, starting from the small seed sets in
# tests/fuzz_seeds. The corpora, logs and crash inputs stay in the work
# directory; at the end one line per target gives its executions, its time
# and the crashes found. Exit status 1 when any target found a crash, a
# timeout or an out-of-memory input.
#
#   scripts/fuzz.sh [SECONDS [WORK_DIRECTORY]]     (default: 620 s, /tmp/kobiran-fuzz)
#
# FUZZ_OPTIONS adds libFuzzer options for every target, for instance
# FUZZ_OPTIONS=-max_len=16384 for inputs longer than the 4096 bytes it starts
# with. A corpus already in the work directory is fuzzed on.
#
# Not part of the test command; a crash input is replayed by passing its file
# to the target: build/fuzz/output_pass_fuzz WORK/crashes/output_pass/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-620}"
work="${2:-/tmp/kobiran-fuzz}"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

mkdir -p "$work/bin"
targets=()
for binary in build/fuzz/*_fuzz; do
    name="$(basename "$binary" _fuzz)"
    targets+=("$name")
    # A copy, so that a rebuild during the campaign does not change what runs.
    cp "$binary" "$work/bin/"
    mkdir -p "$work/corpus/$name" "$work/crashes/$name"
    if [ -d "tests/fuzz_seeds/$name" ]; then cp -n "tests/fuzz_seeds/$name/"* "$work/corpus/$name/"; fi
done

pids=()
for name in "${targets[@]}"; do
    "$work/bin/${name}_fuzz" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$work/crashes/$name/" ${FUZZ_OPTIONS:-} "$work/corpus/$name" \
        >"$work/$name.log" 2>&1 &
    pids+=($!)
done
echo "fuzzing ${targets[*]} for $seconds s each; logs in $work"
for pid in "${pids[@]}"; do wait "$pid" || true; done

found=0
for name in "${targets[@]}"; do
    # The last progress line of the fork mode: "#EXECS: cov: ... time: Ns ...".
    last="$(grep -E '^#[0-9]+: cov:' "$work/$name.log" | tail -n 1 || true)"
    executions="$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")"
    elapsed="$(sed -E 's/.*time: ([0-9]+)s.*/\1/' <<<"$last")"
    faults="$(sed -E 's@.*oom/timeout/crash: ([0-9/]+).*@\1@' <<<"$last")"
    inputs="$(find "$work/crashes/$name" -type f | wc -l)"
    printf '%-14s %12s executions in %5s s, oom/timeout/crash %s, %s inputs kept\n' \
        "$name" "${executions:-?}" "${elapsed:-?}" "${faults:-?}" "$inputs"
    if [ "$inputs" -ne 0 ]; then found=1; fi
done
exit "$found"
