#!/usr/bin/env python3
"""Peak memory of KOBIRAN given large input files, beside the same run with small ones.

Each case starts KOBIRAN in a pseudo-terminal in a directory of its own,
waits for its first screen (and, for a dictionary, for the dictionary view
that opens it), then ends it and reads the peak resident size the system
reports for the process (VmHWM). The time to the first screen is given
as well.

    scripts/memory-peak.py [RUNS] [BINARY ...]

RUNS defaults to 3, BINARY to build/release/kobiran (two binaries give a
before and an after). The cases: a history.txt of a few lines (the
baseline), a history.txt of the settings line and 1 GiB of NUL bytes (a
sparse file), a history.txt of 100000 short lines, and the first (あ.TWD)
dictionary as a 64 MiB UTF-8 file (opened by Left at the start of the input
line and Right in the index). Prints the median peak in MiB and the time to the first screen.
"""
import os
import select
import shutil
import statistics
import sys
import tempfile
import time

import terminal_answers

SETTINGS = b"#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0\r\n"
CAD_FILE = terminal_answers.CAD_FILE
FIRST_SCREEN = b" 1/30"
ROOM_NAMES = "あ.TWD".encode()
# The cursor after the wide character KOBIRAN writes at the start of row 2.
ANSWERS = terminal_answers.answers(b"\x1b[2;3R")


def one_run(binary, cwd, env, open_dictionary):
    fd, pid, start = terminal_answers.start_in_terminal([binary], cwd, env)
    out, scanned, first, asked, shown = b"", 0, None, False, False
    asked_at = 0
    deadline = start + 120
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.3)
        if not ready:
            if first is not None and (not open_dictionary or shown):
                break  # quiet after what was waited for
            continue
        data = os.read(fd, 65536)
        if not data:
            break
        out += data
        scanned = terminal_answers.answer(out, scanned, fd, ANSWERS)
        if first is None and FIRST_SCREEN in out:
            first = time.monotonic()
            if open_dictionary:
                os.write(fd, b"\x1b[D")  # Left at the start of the input line: the index
        if first is not None and open_dictionary and not asked and "図名".encode() in out:
            os.write(fd, b"\x1b[C")  # Right: the dictionary highlighted opens
            asked = True
            asked_at = len(out)
        # Its first section's name shown: the dictionary has been read.
        shown = shown or (asked and "住宅".encode() in out[asked_at:])
    # The peak of the program's own memory since its exec (ru_maxrss would
    # also count this interpreter's, which the started process was a copy of).
    with open("/proc/%d/status" % pid) as f:
        peak = [int(line.split()[1]) for line in f if line.startswith("VmHWM:")][0]
    os.kill(pid, 9)
    os.wait4(pid, 0)
    os.close(fd)
    if first is None:
        raise RuntimeError("no first screen: %r" % out[-300:])
    return peak / 1024.0, (first - start) * 1000.0


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    binaries = [os.path.abspath(b) for b in sys.argv[2:]] or [os.path.abspath("build/release/kobiran")]
    work = tempfile.mkdtemp()
    try:
        env = terminal_answers.environment(work)
        cases = []

        def case(name, history, dictionary=None):
            d = os.path.join(work, "case%d" % len(cases))
            os.mkdir(d)
            with open(os.path.join(d, "jwc_temp.txt"), "wb") as f:
                f.write(CAD_FILE)
            path = os.path.join(d, "history.txt")
            history(path)
            if dictionary:
                dictionary(os.path.join(d.encode(), ROOM_NAMES))
            cases.append((name, d, dictionary is not None))

        def small(path):
            with open(path, "wb") as f:
                f.write(SETTINGS + "会議室\r\n倉庫\r\n".encode("cp932"))

        def nul_gib(path):
            with open(path, "wb") as f:
                f.write(SETTINGS)
            os.truncate(path, len(SETTINGS) + (1 << 30))

        def many_lines(path):
            with open(path, "wb") as f:
                f.write(SETTINGS + b"".join(b"text %06d\r\n" % n for n in range(100_000)))

        def big_dictionary(path):
            line = "会議室・倉庫・廊下・玄関ホール\r\n".encode()
            with open(path, "wb") as f:
                f.write("/住宅\r\n".encode())
                n = ((64 << 20) - 64) // len(line)
                f.write(line * n)

        case("a history of a few lines", small)
        case("a history of 1 GiB of NUL bytes", nul_gib)
        case("a history of 100000 lines", many_lines)
        case("a few lines and a 64 MiB UTF-8 dictionary opened", small, big_dictionary)
        for b in binaries:
            print(b)
            for name, d, open_dictionary in cases:
                peaks, firsts = [], []
                for _ in range(runs):
                    peak, first = one_run(b, d, env, open_dictionary)
                    peaks.append(peak)
                    firsts.append(first)
                print("  %-52s peak %8.1f MiB   first screen %8.1f ms"
                      % (name, statistics.median(peaks), statistics.median(firsts)))
    finally:
        shutil.rmtree(work)


main()
