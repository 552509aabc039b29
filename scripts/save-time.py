#!/usr/bin/env python3
"""Time of a save (Enter to the end of the run) in a small and in a big drawing directory.

KOBIRAN is started in a pseudo-terminal in a directory that holds its
history.txt, jwc_temp.txt and N other files; the script waits for the first
screen, types a text, presses Enter and takes the time from the Enter to the
end of the process (the history rewritten, the CAD's file answered). Each
directory size is timed against each binary given, the runs taking turns.

    scripts/save-time.py [RUNS] [BINARY ...]

RUNS defaults to 15, BINARY to build/release/kobiran (two binaries give a
before and an after). The directory sizes are 10 and 100000 files. Prints the
median and fastest run per binary and size, and the median of the big
directory as a multiple of the small one's.
"""
import os
import select
import shutil
import statistics
import sys
import tempfile
import time

import terminal_answers

ANSWERS = terminal_answers.answers(b"\x1b[2;3R")
HISTORY = (b"#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0\r\n"
           + b"".join(b"text %d\r\n" % n for n in range(200)))
CAD_FILE = terminal_answers.CAD_FILE
SIZES = (10, 100_000)
MARKER = b" 1/"


def one_save(binary, cwd, env):
    with open(os.path.join(cwd, "history.txt"), "wb") as f:
        f.write(HISTORY)
    with open(os.path.join(cwd, "jwc_temp.txt"), "wb") as f:
        f.write(CAD_FILE)
    fd, pid, _ = terminal_answers.start_in_terminal([binary], cwd, env)
    out, scanned, enter = b"", 0, None
    typed = False
    while True:
        ready, _, _ = select.select([fd], [], [], 5.0)
        if not ready:
            raise RuntimeError("no output for 5 s: %r" % out[-300:])
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        out += data
        scanned = terminal_answers.answer(out, scanned, fd, ANSWERS)
        if not typed and MARKER in out:
            os.write(fd, b"abc")
            typed = True
        if typed and enter is None and b"abc" in out[out.find(MARKER):]:
            enter = time.monotonic()
            os.write(fd, b"\r")
    _, status, usage = os.wait4(pid, 0)
    end = time.monotonic()
    os.close(fd)
    if enter is None or os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError("the run did not end with status 0")
    return (end - enter) * 1000.0


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 15
    binaries = [os.path.abspath(b) for b in sys.argv[2:]] or [os.path.abspath("build/release/kobiran")]
    work = tempfile.mkdtemp()
    try:
        env = terminal_answers.environment(work)
        dirs = {}
        for size in SIZES:
            d = os.path.join(work, "dir%d" % size)
            os.mkdir(d)
            for n in range(size):
                open(os.path.join(d, "drawing%06d.jww" % n), "wb").close()
            dirs[size] = d
        times = {(b, s): [] for b in binaries for s in SIZES}
        for _ in range(runs):
            for b in binaries:
                for s in SIZES:
                    times[(b, s)].append(one_save(b, dirs[s], env))
        for b in binaries:
            print(b)
            for s in SIZES:
                t = times[(b, s)]
                print("  %6d files: save median %7.2f ms  fastest %7.2f ms" % (s, statistics.median(t), min(t)))
            ratio = statistics.median(times[(b, SIZES[1])]) / statistics.median(times[(b, SIZES[0])])
            print("  %d files / %d files = %.2f" % (SIZES[1], SIZES[0], ratio))
    finally:
        shutil.rmtree(work)


main()
