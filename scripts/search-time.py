#!/usr/bin/env python3
"""Processor time of a whole dictionary search in the real program, beside `grep -F`.

The script writes the twelve largest dictionaries the program reaches (20
sections of 60 pages, as bench/dictionary_search_bench.cpp makes them) into a
fresh directory with a history and an interchange file, starts KOBIRAN there
in a pseudo-terminal (80 x 25, playing a terminal that answers its queries),
types a text that no dictionary holds, and presses Ctrl+Down: the search runs
through every page of every dictionary to its end, which rings the bell. It
does that SEARCHES times in the same run and takes the program's processor
time (user + system, from /proc; once the idle time's reading of the
filter's files is over) over all of them, and the wall time from
each Ctrl+Down to its bell. In the same run it times `LC_ALL=C grep -F` for
the same text over the same files (the child's resource usage).

    scripts/search-time.py [KOBIRAN_BINARY] [SEARCHES]

KOBIRAN_BINARY defaults to build/release/kobiran (cmake --preset release &&
cmake --build --preset release); SEARCHES to 30. Linux only (/proc).
"""
import fcntl
import os
import pty
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

import terminal_answers

ANSWERS = terminal_answers.answers(b"\x1b[1;1R")
HISTORY = terminal_answers.HISTORY
CAD_FILE = terminal_answers.CAD_FILE
NAMES = ["あ", "か", "さ", "た", "な", "は", "ま", "や", "ら", "わ", "室名", "図名"]
STEMS = ["会議室", "木製扉 W900xH2000", "鋼製建具 SD-", "平面詳細図 S=1/50"]
PATTERN = "玄関"  # in no line of any file
CTRL_DOWN = b"\x1b[1;5B"
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def write_dictionaries(directory):
    files = []
    for name in NAMES:
        lines = []
        for s in range(20):
            lines.append("/s%02d\r\n" % s)
            for i in range(60 * 20 - 1):
                lines.append("%s %d-%d\r\n" % (STEMS[i % 4], s, i))
        path = os.path.join(directory, name + ".TWD")
        with open(path, "wb") as f:
            f.write("".join(lines).encode("cp932"))
        files.append(path)
    return files


def cpu_seconds(pid):
    """User + system time of a running process, from /proc."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


class Terminal:
    """The far end of the program's pseudo-terminal: answers its queries."""

    def __init__(self, fd):
        self.fd, self.out, self.scanned = fd, b"", 0

    def read_until(self, wanted, start):
        """Reads until `wanted` appears in the output after `start`; returns where."""
        while True:
            at = self.out.find(wanted, start)
            if at >= 0:
                return at
            ready, _, _ = select.select([self.fd], [], [], 30)
            if not ready:
                raise SystemExit("the program said nothing for 30 s")
            data = os.read(self.fd, 1 << 20)
            if not data:
                raise SystemExit("the program ended")
            self.out += data
            self.answer()

    def read_quiet(self, seconds):
        """Reads until the program has been quiet for a while."""
        while True:
            ready, _, _ = select.select([self.fd], [], [], seconds)
            if not ready:
                return
            try:
                data = os.read(self.fd, 1 << 20)
            except OSError:  # the program has ended and closed the terminal
                return
            if not data:
                return
            self.out += data
            self.answer()

    def answer(self):
        self.scanned = terminal_answers.answer(self.out, self.scanned, self.fd, ANSWERS)


def time_searches(binary, work, searches):
    env = terminal_answers.environment(work)
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(work)
        os.execvpe(binary, [binary], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 640, 400))
    term = Terminal(fd)
    term.read_until(b" 1/30", 0)
    os.write(fd, PATTERN.encode("utf-8"))
    term.read_until("関".encode("utf-8"), 0)  # the text on the input line
    term.read_quiet(0.3)
    # The program reads the filter's files in the idle time after the first
    # screen: the searches are timed once that work is done (its processor
    # time has stood still for half a second).
    deadline = time.monotonic() + 60
    before = cpu_seconds(pid)
    while time.monotonic() < deadline:
        term.read_quiet(0.5)
        now = cpu_seconds(pid)
        if now == before:
            break
        before = now
    walls = []
    cpu_before = cpu_seconds(pid)
    for _ in range(searches):
        mark = len(term.out)
        start = time.monotonic()
        os.write(fd, CTRL_DOWN)
        term.read_until(b"\x07", mark)  # the bell at the end of the search
        walls.append(time.monotonic() - start)
    cpu = cpu_seconds(pid) - cpu_before
    os.write(fd, b"\x03")  # Ctrl+C: nothing is placed
    term.read_quiet(0.5)
    os.waitpid(pid, 0)
    os.close(fd)
    return cpu / searches, walls


def grep_cpu(files, runs):
    times = []
    for _ in range(runs):
        proc = subprocess.Popen(["grep", "-F", "-c", "-e", PATTERN.encode("cp932")] + files,
                                stdout=subprocess.DEVNULL, env=dict(os.environ, LC_ALL="C"))
        _, status, usage = os.wait4(proc.pid, 0)
        if os.waitstatus_to_exitcode(status) != 1:
            raise SystemExit("grep -F found the text or failed")
        times.append(usage.ru_utime + usage.ru_stime)
    return times


def main():
    binary = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release/kobiran")
    searches = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    work = tempfile.mkdtemp(dir="/dev/shm" if os.access("/dev/shm", os.W_OK) else None)
    try:
        files = write_dictionaries(work)
        with open(os.path.join(work, "history.txt"), "wb") as f:
            f.write(HISTORY)
        with open(os.path.join(work, "jwc_temp.txt"), "wb") as f:
            f.write(CAD_FILE)
        size = sum(os.path.getsize(p) for p in files)
        grep = grep_cpu(files, searches)
        cpu, walls = time_searches(binary, work, searches)
        grep_least, grep_median = min(grep), statistics.median(grep)
        print("twelve dictionaries, %.1f MB, %d searches finding nothing" % (size / 1e6, searches))
        print("  kobiran  CPU per search %7.2f ms   wall median %7.2f ms   fastest %7.2f"
              % (cpu * 1e3, statistics.median(walls) * 1e3, min(walls) * 1e3))
        print("  grep -F  CPU median     %7.2f ms   least %7.2f ms   (LC_ALL=C)"
              % (grep_median * 1e3, grep_least * 1e3))
        print("  kobiran / grep: %.2f (to the median), %.2f (to the least)"
              % (cpu / grep_median, cpu / grep_least))
    finally:
        shutil.rmtree(work)


main()
