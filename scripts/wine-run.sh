#!/usr/bin/env bash
# Runs a Windows program of the Windows build under Wine, headless and
# without touching the user's own Wine setup: a Wine prefix of its own in a
# temporary directory (made on first use, about five seconds), no debug
# output, no X display needed (console programs only), and the prefix's Wine
# server ended and the prefix removed afterwards.
#
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]
#
# KOBIRAN_WINEPREFIX names a prefix to use and keep instead. Fails clearly
# when Wine is not installed.
set -euo pipefail

if ! command -v wine >/dev/null 2>&1; then
  echo "wine-run: wine is not installed (scripts/install-deps.sh --windows installs it)" >&2
  exit 1
fi

if [ -n "${KOBIRAN_WINEPREFIX:-}" ]; then
  export WINEPREFIX=$KOBIRAN_WINEPREFIX
  keep=1
else
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/kobiran-wine.XXXXXX")
  export WINEPREFIX=$tmp/prefix
  keep=0
fi
export WINEDEBUG=-all
# No Mono or Gecko installers, no menu entries: console programs need none.
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ "$keep" = 0 ]; then rm -rf "$tmp"; fi
}
trap cleanup EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
fi
status=0
wine "$@" || status=$?
exit "$status"
