#!/usr/bin/env python3
"""The filter's time in the real program from each key to its frame, beside fzf.

The script writes twelve dictionaries as large as the program reaches (20
sections of 60 pages, 287,760 items, each text its own) and a history of 610
lines into a fresh directory, starts each KOBIRAN binary given there in a
pseudo-terminal (80 x 25, playing a terminal that answers its queries), and
times:

  - the first screen: from the start to the history list's page indicator;
  - the first Tab, a second after the first screen and the sentence's first
    text typed: from the key to the end of its frame, which shows that
    text's hits;
  - every key of a sentence typed into the filter (characters and BS, as
    bench/filter_bench.cpp types them): from the key to the end of its frame;

A frame has ended when the program has read the key, written its output
(all of it read here) and sleeps in poll or select for the next key (from
/proc); the output itself is drawn by difference and has no fixed end.
  - the memory: the resident set after the first screen, the resident set
    held once the sentence is typed and its peak until then, beside the
    bytes of the files.

In the same run it times `fzf -e --no-sort --filter TEXT` for each text the
sentence passes through, over the same lines (the history and every item,
in UTF-8): fzf reads its lines and filters them for each text, as a filter
that starts afresh at every key would.

    scripts/filter-time.py KOBIRAN_BINARY [KOBIRAN_BINARY...]

Several binaries (one built before a change, one after) are timed on the
same files one after the other. Linux only (/proc).
"""
import fcntl
import os
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

ANSWERS = [
    (b"\x1b[?1016$p", b"\x1b[?1016;2$y"),
    (b"\x1b[16t", b"\x1b[6;16;8t"),
    (b"\x1b[>c", b"\x1b[>41;380;0c"),
    (b"\x1b[c", b"\x1b[?62;22c"),
    (b"\x1b[6n", b"\x1b[1;1R"),
]
SETTINGS = "#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0"
CAD_FILE = (b"hs 100 100 50 50 20 20 10 10 1 1 1 1 1 1 1 1\r\nhcw 2 2.5 3 3.5 4 5 6 7 8 10\r\n"
            b"hch 2 2.5 3 3.5 4 5 6 7 8 10\r\nhcd 0 0.2 0.3 0.3 0.4 0.5 0.6 0.7 0.8 1\r\n"
            b"hp1  2100 1100\r\nhp2  2000 1000\r\nlg0\r\nly2\r\ncn3\r\npn1\r\nlt1\r\nlc2\r\n")
NAMES = ["あ", "か", "さ", "た", "な", "は", "ま", "や", "ら", "わ", "室名", "図名"]
STEMS = ["会議室", "木製扉 W900xH2000", "鋼製建具 SD-", "平面詳細図 S=1/50"]
HISTORY = ["EVﾎｰﾙ 3F", "会議室", "窓 (アルミサッシ)", "ｶｲｷﾞｼﾂ"]
# The sentence: text typed, then so many BS.
SENTENCE = [("会議室", 3), ("ＥＶホール", 5), ("木製扉 W900xH2000", 16), ("かいぎしつ", 5),
            ("鋼製建具 ＳＤ－1", 10)]
BS = b"\x7f"


def write_files(directory):
    lines = []
    for k, name in enumerate(NAMES):
        out = []
        for s in range(20):
            out.append("/s%02d\r\n" % s)
            for i in range(60 * 20 - 1):
                text = "%s %d-%d-%d" % (STEMS[i % 4], k, s, i)
                out.append(text + "\r\n")
                lines.append(text)
        with open(os.path.join(directory, name + ".TWD"), "wb") as f:
            f.write("".join(out).encode("cp932"))
    history = ["%s %d" % (HISTORY[i % 4], i) for i in range(610)]
    with open(os.path.join(directory, "history.txt"), "wb") as f:
        f.write(("\r\n".join([SETTINGS] + history) + "\r\n").encode("cp932"))
    with open(os.path.join(directory, "jwc_temp.txt"), "wb") as f:
        f.write(CAD_FILE)
    return history + lines


def texts_typed():
    """Each key of the sentence (bytes to send) and the text after it; the
    first text is typed before Tab, so that Tab's frame shows its hits."""
    keys, text = [], ""
    for typed, erase in SENTENCE:
        for c in typed:
            text += c
            keys.append((c.encode("utf-8"), text))
        for _ in range(erase):
            text = text[:-1]
            keys.append((BS, text))
    return keys[len(SENTENCE[0][0]):]


def memory_kib(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


class Terminal:
    """The far end of the program's pseudo-terminal: answers its queries, and
    tells when the program has handled the keys sent and waits for more."""

    def __init__(self, fd, slave, pid):
        self.fd, self.slave, self.pid, self.out, self.scanned = fd, slave, pid, b"", 0

    def read_until(self, found, start):
        """Reads until found(output after start) is true."""
        while not found(self.out[start:]):
            ready, _, _ = select.select([self.fd], [], [], 30)
            if not ready:
                raise SystemExit("the program said nothing for 30 s; its last output: %r"
                                 % self.out[-300:])
            self.take()

    def take(self):
        data = os.read(self.fd, 1 << 20)
        if not data:
            raise SystemExit("the program ended")
        self.out += data
        self.answer()

    def switches(self):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches:"):
                    return int(line.split()[1])
        return 0

    def waiting(self, switches):
        """True when the program has slept since `switches` was read, has read
        every byte sent, has no output left unread and sleeps in poll or
        select for input."""
        if self.switches() <= switches:
            return False
        if struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0" * 4))[0] != 0:
            return False
        with open("/proc/%d/stat" % self.pid) as f:
            if f.read().rsplit(")", 1)[1].split()[0] != "S":
                return False
        with open("/proc/%d/wchan" % self.pid) as f:
            wchan = f.read()
        if "poll" not in wchan and "select" not in wchan:
            return False
        return not select.select([self.fd], [], [], 0)[0]

    def wait_handled(self, switches):
        """Reads the output until the program waits for the next key, having
        slept since `switches` was read (before the key was sent)."""
        deadline = time.monotonic() + 30
        while not self.waiting(switches):
            if select.select([self.fd], [], [], 0)[0]:
                self.take()
            elif time.monotonic() > deadline:
                raise SystemExit("the program did not come back to wait for a key in 30 s")

    def answer(self):
        while True:
            found = [(self.out.find(q, self.scanned), q, a) for q, a in ANSWERS]
            found = [f for f in found if f[0] >= 0]
            if not found:
                return
            at, query, reply = min(found)
            self.scanned = at + len(query)
            os.write(self.fd, reply)


def time_binary(binary, work):
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
    for name in ("LC_ALL", "LC_CTYPE", "COLUMNS", "LINES"):
        env.pop(name, None)
    master, slave = os.openpty()
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 640, 400))
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for k in range(3):
            os.dup2(slave, k)
        os.close(master)
        os.chdir(work)
        os.execvpe(binary, [binary], env)
    term = Terminal(master, slave, pid)
    term.read_until(lambda out: b" 1/30" in out, 0)
    first_screen = time.monotonic() - start
    rss_first = memory_kib(pid, "VmRSS")
    switches = term.switches()
    os.write(master, SENTENCE[0][0].encode("utf-8"))
    term.wait_handled(switches)
    # A second with the text on the input line (the program may work meanwhile).
    deadline = time.monotonic() + 1.0
    while time.monotonic() < deadline:
        if select.select([master], [], [], max(0.0, deadline - time.monotonic()))[0]:
            term.take()
    switches = term.switches()
    t = time.monotonic()
    os.write(master, b"\t")
    term.wait_handled(switches)
    first_tab = time.monotonic() - t
    keys = []
    for key, _ in texts_typed():
        switches = term.switches()
        t = time.monotonic()
        os.write(master, key)
        term.wait_handled(switches)
        keys.append(time.monotonic() - t)
    rss_peak = memory_kib(pid, "VmHWM")
    rss_held = memory_kib(pid, "VmRSS")
    os.write(master, b"\x03")  # Ctrl+C: nothing is placed
    os.waitpid(pid, 0)
    os.close(master)
    os.close(slave)
    return first_screen, first_tab, keys, rss_first, rss_held, rss_peak


def time_fzf(lines_path):
    times = []
    for _, text in texts_typed():
        with open(lines_path, "rb") as lines:
            t = time.monotonic()
            proc = subprocess.Popen(["fzf", "-e", "--no-sort", "--filter", text], stdin=lines,
                                    stdout=subprocess.DEVNULL, env=dict(os.environ,
                                                                        LANG="C.UTF-8"))
            proc.wait()
            times.append(time.monotonic() - t)
    return times


def percentile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    binaries = [os.path.abspath(b) for b in sys.argv[1:]]
    work = tempfile.mkdtemp(dir="/dev/shm" if os.access("/dev/shm", os.W_OK) else None)
    try:
        lines = write_files(work)
        data = sum(os.path.getsize(os.path.join(work, n)) for n in os.listdir(work))
        lines_path = os.path.join(tempfile.mkdtemp(), "lines.txt")
        with open(lines_path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        n = len(texts_typed())
        print("%d lines (610 history lines, %d items), files %.1f MiB, %d keys"
              % (len(lines), len(lines) - 610, data / 2**20, n))
        fzf = time_fzf(lines_path)
        for binary in binaries:
            first_screen, first_tab, keys, rss_first, rss_held, rss_peak = time_binary(binary, work)
            slower = sum(1 for k, z in zip(keys, fzf) if k > z)
            print(binary)
            print("  first screen %7.1f ms   first Tab (1 s after it) %7.2f ms"
                  % (first_screen * 1e3, first_tab * 1e3))
            print("  key to frame: p50 %6.2f ms  p99 %6.2f ms  max %6.2f ms  mean %6.2f ms"
                  % (percentile(keys, 0.5) * 1e3, percentile(keys, 0.99) * 1e3,
                     max(keys) * 1e3, statistics.mean(keys) * 1e3))
            print("  keys slower than fzf on the same text: %d of %d; largest ratio %.2f"
                  % (slower, n, max(k / z for k, z in zip(keys, fzf))))
            if os.environ.get("FILTER_TIME_KEYS"):
                for (_, text), k, z in zip(texts_typed(), keys, fzf):
                    print("    %-20s %8.2f ms   fzf %8.2f ms" % (text, k * 1e3, z * 1e3))
            print("  memory: first screen %.1f MiB, held once the sentence is typed %.1f MiB,"
                  " peak %.1f MiB; limit 1.5 x first screen + files = %.1f MiB"
                  % (rss_first / 1024, rss_held / 1024, rss_peak / 1024,
                     1.5 * rss_first / 1024 + data / 2**20))
        print("fzf -e --no-sort --filter (reads the lines each time):")
        print("  per text: p50 %6.2f ms  p99 %6.2f ms  min %6.2f ms  max %6.2f ms"
              % (percentile(fzf, 0.5) * 1e3, percentile(fzf, 0.99) * 1e3, min(fzf) * 1e3,
                 max(fzf) * 1e3))
        shutil.rmtree(os.path.dirname(lines_path))
    finally:
        shutil.rmtree(work)


main()
