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

# A prefix is made by wineboot; on a busy machine that can end early and
# leave a prefix without its system files, which shows only later as
# "could not load kernel32.dll". So the prefix is checked and made again.
prefix_ready() {
  [ -f "$WINEPREFIX/system.reg" ] && [ -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]
}
for attempt in 1 2 3; do
  prefix_ready && break
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  prefix_ready && break
  echo "wine-run: the Wine prefix $WINEPREFIX is not complete after wineboot (try $attempt of 3)" >&2
  wineserver -k >/dev/null 2>&1 || true
done
if ! prefix_ready; then
  echo "wine-run: could not make the Wine prefix $WINEPREFIX" >&2
  exit 1
fi
status=0
wine "$@" || status=$?
exit "$status"
