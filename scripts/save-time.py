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
import fcntl
import os
import pty
import select
import shutil
import statistics
import struct
import sys
import tempfile
import termios
import time

ANSWERS = [
    (b"\x1b[?1016$p", b"\x1b[?1016;2$y"),
    (b"\x1b[16t", b"\x1b[6;16;8t"),
    (b"\x1b[>c", b"\x1b[>41;380;0c"),
    (b"\x1b[c", b"\x1b[?62;22c"),
    (b"\x1b[6n", b"\x1b[2;3R"),
]
HISTORY = (b"#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0\r\n"
           + b"".join(b"text %d\r\n" % n for n in range(200)))
CAD_FILE = (b"hs 100 100 50 50 20 20 10 10 1 1 1 1 1 1 1 1\r\nhcw 2 2.5 3 3.5 4 5 6 7 8 10\r\n"
            b"hch 2 2.5 3 3.5 4 5 6 7 8 10\r\nhcd 0 0.2 0.3 0.3 0.4 0.5 0.6 0.7 0.8 1\r\n"
            b"hp1  2100 1100\r\nhp2  2000 1000\r\nlg0\r\nly2\r\ncn3\r\npn1\r\nlt1\r\nlc2\r\n")
SIZES = (10, 100_000)
MARKER = b" 1/"


def answer(out, scanned, fd):
    while True:
        found = [(out.find(q, scanned), q, a) for q, a in ANSWERS]
        found = [f for f in found if f[0] >= 0]
        if not found:
            return scanned
        at, query, reply = min(found)
        scanned = at + len(query)
        os.write(fd, reply)


def one_save(binary, cwd, env):
    with open(os.path.join(cwd, "history.txt"), "wb") as f:
        f.write(HISTORY)
    with open(os.path.join(cwd, "jwc_temp.txt"), "wb") as f:
        f.write(CAD_FILE)
    fd, slave = pty.openpty()
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 640, 400))
    slave_name = os.ttyname(slave)
    os.close(slave)
    os.chdir(cwd)
    pid = os.posix_spawn(binary, [binary], env, setsid=True, file_actions=[
        (os.POSIX_SPAWN_OPEN, 0, slave_name, os.O_RDWR, 0),
        (os.POSIX_SPAWN_DUP2, 0, 1),
        (os.POSIX_SPAWN_DUP2, 0, 2),
    ])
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
        scanned = answer(out, scanned, fd)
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
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8",
                   WINEPREFIX=os.path.join(work, "wine"))
        for name in ("LC_ALL", "LC_CTYPE", "COLUMNS", "LINES"):
            env.pop(name, None)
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
