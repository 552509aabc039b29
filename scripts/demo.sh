#!/usr/bin/env bash
# Builds KOBIRAN and runs it on demo data as the host CAD would: the CAD
# stand-in kobiran_cad writes the CAD's interchange file "jwc_temp.txt"
# (scales, character sizes, two indicated points far enough apart for a
# leader, current attributes) into demo/, keeps a copy of it in
# jwc_request.txt, starts KOBIRAN there and, when KOBIRAN has ended, says what
# the answer places and writes its picture, demo/preview.svg.
#
# Each run starts the demo afresh: history.txt with the built-in settings and
# a few earlier texts, and the twelve sample dictionaries, replace what the
# last run left. With KOBIRAN_DEMO_RESET=0 they are kept (the texts placed,
# the settings saved and dictionaries edited in earlier demo runs).
# KOBIRAN_DEMO_DIR names another directory than demo/. Options after the
# command go to kobiran_cad (scripts/demo.sh --help lists them), for example
# --p2 1100,1050 for a text without a leader.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

scripts/install-deps.sh
# The build's own progress lines, so that a first build of some minutes is
# seen going on; a build with nothing to do says so in one line.
echo "demo.sh: building KOBIRAN (build/release; the first build takes a few minutes)"
cmake --preset release >/dev/null
cmake --build --preset release

# The help of kobiran_cad, and nothing of the demo data touched.
for argument in "$@"; do
  case $argument in
    -h|--help) exec "$top/build/release/kobiran_cad" --help ;;
  esac
done

demo=${KOBIRAN_DEMO_DIR:-$top/demo}
if [ "${KOBIRAN_DEMO_RESET:-1}" = 0 ]; then
  scripts/make-demo-data.sh --keep "$demo"
else
  scripts/make-demo-data.sh "$demo"
fi

echo "KOBIRAN starts in $demo."
echo "Type a text and press Enter to place it; F1 shows the keys, Ctrl+C cancels."
sleep 1
exec "$top/build/release/kobiran_cad" -C "$demo" "$@"
