"""What the timing scripts play: a terminal's answers to KOBIRAN's queries and the files of a run.

Imported by scripts/startup-time.py, scripts/search-time.py, scripts/memory-peak.py
and scripts/save-time.py.
"""
import fcntl
import os
import pty
import struct
import termios
import time


def answers(cursor_report):
    """The queries of a terminal that knows SGR pixel mouse reports, each with
    its answer; `cursor_report` answers the cursor position query."""
    return [
        (b"\x1b[?1016$p", b"\x1b[?1016;2$y"),
        (b"\x1b[16t", b"\x1b[6;16;8t"),
        (b"\x1b[>c", b"\x1b[>41;380;0c"),
        (b"\x1b[c", b"\x1b[?62;22c"),
        (b"\x1b[6n", cursor_report),
    ]


def answer(out, scanned, fd, queries):
    """Answers every query of `queries` in out[scanned:], in order; returns the new scan start."""
    while True:
        found = [(out.find(q, scanned), q, a) for q, a in queries]
        found = [f for f in found if f[0] >= 0]
        if not found:
            return scanned
        at, query, reply = min(found)
        scanned = at + len(query)
        os.write(fd, reply)


def environment(work):
    """The environment of a timed run: a terminal of the kind answered here, a
    UTF-8 locale, the window's size from the terminal, and a Wine prefix of
    its own under `work` (for a Windows binary)."""
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8",
               WINEPREFIX=os.path.join(work, "wine"))
    for name in ("LC_ALL", "LC_CTYPE", "COLUMNS", "LINES"):
        env.pop(name, None)
    return env


def start_in_terminal(argv, cwd, env):
    """Starts argv in `cwd` on a new pseudo-terminal of 80 x 25 cells, as the
    leader of a session whose controlling terminal it is, by posix_spawn (no
    copy of this interpreter is made for it). Returns the terminal's far end,
    the process id and the monotonic time just before the start."""
    fd, slave = pty.openpty()
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 640, 400))
    slave_name = os.ttyname(slave)
    os.close(slave)
    os.chdir(cwd)
    start = time.monotonic()
    pid = os.posix_spawnp(argv[0], argv, env, setsid=True, file_actions=[
        (os.POSIX_SPAWN_OPEN, 0, slave_name, os.O_RDWR, 0),
        (os.POSIX_SPAWN_DUP2, 0, 1),
        (os.POSIX_SPAWN_DUP2, 0, 2),
    ])
    return fd, pid, start


HISTORY = b"#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0\r\nabc\r\n"
CAD_FILE = (b"hs 100 100 50 50 20 20 10 10 1 1 1 1 1 1 1 1\r\nhcw 2 2.5 3 3.5 4 5 6 7 8 10\r\n"
            b"hch 2 2.5 3 3.5 4 5 6 7 8 10\r\nhcd 0 0.2 0.3 0.3 0.4 0.5 0.6 0.7 0.8 1\r\n"
            b"hp1  2100 1100\r\nhp2  2000 1000\r\nlg0\r\nly2\r\ncn3\r\npn1\r\nlt1\r\nlc2\r\n")
