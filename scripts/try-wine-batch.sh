#!/usr/bin/env bash
# Tries the batch file of examples/kobiran.bat under Wine as a CAD would run
# it: a fresh Wine prefix, the data directory put into its drive c: by
# kobiran-setup, the CAD's jwc_temp.txt in a drawing directory (its name with
# a blank and Japanese), and "wine cmd /c kobiran.bat" run there. A tmux
# session stands in for the terminal window; the text "abc" is typed and
# Enter pressed in it. Passes when the batch file waited for KOBIRAN, the
# answer is in the drawing's directory, the mark file is gone and the text is
# the newest line of the history in c:\jwc\kbrdat\.
# Needs wine and tmux; not part of the test run.
#   scripts/try-wine-batch.sh
set -euo pipefail

# The stand-in terminal window: runs the command in a detached tmux session
# of a tmux server of the trial's own (its socket in the trial directory, so
# a tmux server the user already runs is never asked, and the window gets the
# environment of Wine's side, WINEPREFIX and all) and waits until it has
# ended, as "xterm -e" would.
if [ "${1:-}" = --window ]; then
  shift
  socket=$KOBIRAN_TRIAL_SOCKET
  session=$KOBIRAN_TRIAL_SESSION
  tmux -S "$socket" new-session -d -s "$session" -x 80 -y 25 "$*; tmux -S '$socket' wait-for -S $session-done"
  tmux -S "$socket" wait-for "$session-done"
  exit 0
fi

cd "$(dirname "$0")/.."
top=$(pwd)
for tool in wine tmux; do
  command -v "$tool" >/dev/null || { echo "try-wine-batch: $tool is not installed" >&2; exit 1; }
done
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null

trial=$(mktemp -d /tmp/kobiran-wine.XXXXXX)
export WINEPREFIX=$trial/prefix WINEDEBUG=-all
export KOBIRAN_TRIAL_SESSION=kobiran-trial
export KOBIRAN_TRIAL_SOCKET=$trial/tmux.socket
batch=""
# Every way out (the end, a failure, Ctrl+C, a kill) ends what the trial
# started, its tmux server, its Wine server, and removes the trial directory.
cleanup() {
  status=$?
  trap - EXIT INT TERM HUP
  if [ -n "$batch" ] && kill -0 "$batch" 2>/dev/null; then kill "$batch" 2>/dev/null || true; fi
  tmux -S "$KOBIRAN_TRIAL_SOCKET" kill-server 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  if [ "$status" -ne 0 ] && [ -s "$trial/batch.log" ]; then
    echo "try-wine-batch: the batch file's output:" >&2
    sed 's/^/    /' "$trial/batch.log" >&2
  fi
  rm -rf "$trial"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
echo "try-wine-batch: in $trial"
cmake --install build/release --prefix "$trial/usr" >/dev/null
wine wineboot --init >"$trial/wineboot.log" 2>&1
"$trial/usr/bin/kobiran-setup" | tail -1

drawing="$trial/図面 1"
mkdir -p "$drawing"
printf '%s\r\n' 'hs 100 100 50 50 20 20 10 10 1 1 1 1 1 1 1 1' \
  'hcw 2 2.5 3 3.5 4 5 6 7 8 10' 'hch 2 2.5 3 3.5 4 5 6 7 8 10' \
  'hcd 0 0.2 0.3 0.3 0.4 0.5 0.6 0.7 0.8 1' 'hp1  2100 1100' 'hp2  2000 1000' \
  'lg0' 'ly2' 'cn3' 'pn1' 'lt1' 'lc2' > "$drawing/jwc_temp.txt"
# The installed batch file (which names the installed kobiran), with the
# stand-in window.
grep -q "^set KOBIRAN=$trial/usr/bin/kobiran" "$trial/usr/share/kobiran/examples/kobiran.bat" ||
  { echo "try-wine-batch: FAILED: the installed kobiran.bat does not name $trial/usr/bin/kobiran" >&2; exit 1; }
sed -e "s|^set KOBIRAN_WINDOW=.*|set KOBIRAN_WINDOW=$top/scripts/try-wine-batch.sh --window\r|" \
    "$trial/usr/share/kobiran/examples/kobiran.bat" > "$drawing/kobiran.bat"

cd "$drawing"
wine cmd /c kobiran.bat > "$trial/batch.log" 2>&1 &
batch=$!
# Wait for KOBIRAN's first screen in the stand-in window, then type.
for _ in $(seq 600); do
  if tmux -S "$KOBIRAN_TRIAL_SOCKET" capture-pane -p -t "$KOBIRAN_TRIAL_SESSION" 2>/dev/null | grep -q '文字入力'; then break; fi
  sleep 0.1
done
tmux -S "$KOBIRAN_TRIAL_SOCKET" capture-pane -p -t "$KOBIRAN_TRIAL_SESSION" | grep -q '文字入力' ||
  { echo "try-wine-batch: KOBIRAN's screen never came" >&2; exit 1; }
if ! kill -0 "$batch" 2>/dev/null; then
  echo "try-wine-batch: FAILED: the batch file ended while KOBIRAN still ran" >&2
  exit 1
fi
[ -e kobiran.run ] || { echo "try-wine-batch: FAILED: no mark file while KOBIRAN runs" >&2; exit 1; }
tmux -S "$KOBIRAN_TRIAL_SOCKET" send-keys -t "$KOBIRAN_TRIAL_SESSION" abc Enter
wait "$batch"
batch=""

answer=$(tr -d '\r' < jwc_temp.txt)
echo "try-wine-batch: jwc_temp.txt in $drawing now holds:"
echo "$answer" | sed 's/^/    /'
history=$(tr -d '\r' < "$WINEPREFIX/drive_c/jwc/kbrdat/history.txt")
if echo "$answer" | grep -q '^ch .* "abc$' && [ ! -e kobiran.run ] &&
   [ "$(echo "$history" | sed -n 2p)" = abc ]; then
  echo "try-wine-batch: passed: the batch file waited and the answer is in the drawing's directory"
else
  echo "try-wine-batch: FAILED" >&2
  exit 1
fi
