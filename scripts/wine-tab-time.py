#!/usr/bin/env python3
"""The first Tab of the Windows build under Wine: cold, and after the idle time.

The script writes twelve dictionaries as large as the program reaches (20
sections of 60 pages, 287,760 items, as scripts/filter-time.py writes them)
and a history of 610 lines into a fresh directory, and starts kobiran.exe
there under Wine in a pseudo-terminal (80 x 25) twice:

  - a character typed, then Tab pressed as soon as the first screen stands: the filter reads its
    files then (the idle time has not begun);
  - a character typed, then Tab pressed once the first screen has been up for IDLE seconds: the
    files were read in the idle time, Tab only looks at their stamps.

Each time is the wall time from writing Tab to the hit count on row 24
in the output, through Wine's console, so it holds Wine's own time to pass a
frame on; the difference between the two is the program's reading.

    scripts/wine-tab-time.py [KOBIRAN_EXE] [IDLE]

KOBIRAN_EXE defaults to build/windows/kobiran.exe (cmake --preset windows &&
cmake --build --preset windows), IDLE to 3. The Wine prefix is
KOBIRAN_WINEPREFIX when it is set (a prefix made by scripts/wine-run.sh),
else a fresh one under the directory (its first start takes a while).
"""
import os
import re
import select
import shutil
import sys
import tempfile
import termios
import time

import terminal_answers

SETTINGS = "#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0"
NAMES = ["あ", "か", "さ", "た", "な", "は", "ま", "や", "ら", "わ", "室名", "図名"]
STEMS = ["会議室", "木製扉 W900xH2000", "鋼製建具 SD-", "平面詳細図 S=1/50"]
HISTORY = ["EVﾎｰﾙ 3F", "会議室", "窓 (アルミサッシ)", "ｶｲｷﾞｼﾂ"]
# The hit count on row 24 ("Filter: N hits  1/M"), looked for in the output
# without its control sequences, carriage returns and blanks: Wine's console
# writes a row in pieces, with cursor moves between them.
NOTICE = b"hits1/"
CONTROLS = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]|[\r ]")
START_TIMEOUT = 180


def write_files(directory):
    for k, name in enumerate(NAMES):
        out = []
        for s in range(20):
            out.append("/s%02d\r\n" % s)
            for i in range(60 * 20 - 1):
                out.append("%s %d-%d-%d\r\n" % (STEMS[i % 4], k, s, i))
        with open(os.path.join(directory, name + ".TWD"), "wb") as f:
            f.write("".join(out).encode("cp932"))
    history = ["%s %d" % (HISTORY[i % 4], i) for i in range(610)]
    with open(os.path.join(directory, "history.txt"), "wb") as f:
        f.write(("\r\n".join([SETTINGS] + history) + "\r\n").encode("cp932"))
    with open(os.path.join(directory, "jwc_temp.txt"), "wb") as f:
        f.write(terminal_answers.CAD_FILE)


def read_until(fd, out, wanted, start, timeout=START_TIMEOUT):
    """Reads the far end until `wanted` appears after `start`; returns the output."""
    deadline = time.monotonic() + timeout
    while CONTROLS.sub(b"", out[start:]).find(wanted) < 0:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise SystemExit("no %r within %d s; the last output: %r" % (wanted, timeout, out[-600:]))
        data = os.read(fd, 1 << 20)
        if not data:
            raise SystemExit("the program ended")
        out += data
    return out


def first_tab(exe, work, wait_seconds):
    env = terminal_answers.environment(work)
    if os.environ.get("KOBIRAN_WINEPREFIX"):
        env["WINEPREFIX"] = os.environ["KOBIRAN_WINEPREFIX"]
    env.update(WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d")
    env.pop("DISPLAY", None)
    fd, pid, _ = terminal_answers.start_in_terminal(["wine", exe], work, env)
    out = read_until(fd, b"", b"1/30", 0)
    # Wine's console takes the terminal out of its line mode on its own
    # time, which may come just after the first screen: keys are typed after.
    while termios.tcgetattr(fd)[3] & (termios.ECHO | termios.ICANON):
        if select.select([fd], [], [], 0.01)[0]:
            out += os.read(fd, 1 << 20)
    deadline = time.monotonic() + wait_seconds
    while time.monotonic() < deadline:
        if select.select([fd], [], [], max(0.0, deadline - time.monotonic()))[0]:
            out += os.read(fd, 1 << 20)
    # A character typed first: the time of a frame that reads nothing.
    mark = len(out)
    t = time.monotonic()
    os.write(fd, "会".encode("utf-8"))
    out = read_until(fd, out, "会".encode("utf-8"), mark, 60)
    typed = time.monotonic() - t
    mark = len(out)
    t = time.monotonic()
    os.write(fd, b"\t")
    out = read_until(fd, out, NOTICE, mark, 60)
    took = time.monotonic() - t
    os.write(fd, b"\x03")  # Ctrl+C: nothing is placed
    os.waitpid(pid, 0)
    os.close(fd)
    return took, typed


def main():
    exe = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/windows/kobiran.exe")
    idle = float(sys.argv[2]) if len(sys.argv) > 2 else 3.0
    work = tempfile.mkdtemp(dir="/dev/shm" if os.access("/dev/shm", os.W_OK) else None)
    try:
        write_files(work)
        cold, typed_cold = first_tab(exe, work, 0)
        after, typed = first_tab(exe, work, idle)
        print("kobiran.exe under Wine, twelve maximal dictionaries and 610 history lines")
        print("  a character typed, to its frame            %7.1f ms, %7.1f ms" % (typed_cold * 1e3, typed * 1e3))
        print("  first Tab at once after the first screen   %7.1f ms" % (cold * 1e3))
        print("  first Tab %.0f s after the first screen      %7.1f ms" % (idle, after * 1e3))
    finally:
        shutil.rmtree(work)


main()
