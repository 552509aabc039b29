#!/usr/bin/env python3
"""Time to the first screen of KOBIRAN, beside its floor, `less` of a file and `vim --clean`, in a pseudo-terminal.

The script plays the terminal, once as one that answers the usual queries at
once (as xterm does) and once as one that answers nothing (a serial line, a
logging pseudo-terminal). A run's time goes from the start of the program to
the last byte of its first screen (the byte after which the program stays
quiet for a while, its screen's marker text having come); for KOBIRAN and
its floor also to the end of the first frame itself (on a terminal that
answers, the switch to pixel mouse reports follows it once the answers are
back, and is then the last byte).

    scripts/startup-time.py [KOBIRAN_BINARY] [RUNS] [EARLIER_BINARY]

KOBIRAN_BINARY defaults to build/release/kobiran (cmake --preset release &&
cmake --build --preset release); RUNS to 15. EARLIER_BINARY, an earlier
build of KOBIRAN, is timed beside it in the same run (as "earlier"), so that
a change is seen before and after against the same floor (its first screen
on the terminal that answers nothing is checked to be the same bytes). Prints the median, the fastest
and the slowest run of each, in milliseconds, and each program's median as a
multiple of KOBIRAN's (also of the fastest runs, and of the processor time each
program used, which a busy machine changes least). The runs of the programs take turns, so that a machine
busy for a while slows them all alike. The floor is a static C program,
built here with `cc -static`, that writes the bytes of KOBIRAN's first
screen (as a first run wrote them on that terminal) and exits: the least a
program can take to show that screen (timed without answers: it reads
none, and answers would only come back as the terminal's echo). Beside the times stand the bytes of
KOBIRAN's first screen and, on the terminal that answers nothing (where
each frame of the first moments goes between marks of synchronized output),
its number of frames. `less` shows a file of 200 numbered
lines, without the input preprocessor of the user's environment (LESSOPEN).
"""
import os
import select
import shutil
import statistics
import sys
import tempfile
import time

import terminal_answers

QUIET_SECONDS = 0.4
# The last bytes of KOBIRAN's first frame, after its marker: the cursor shown
# at the input line.
FRAME_END = b"\x1b[?25h"
# The cursor after the wide character KOBIRAN writes at the start of row 2.
ANSWERS = terminal_answers.answers(b"\x1b[2;3R")
LESS_FILE = b"".join(b"line %03d of a plain text file for less to show\n" % n for n in range(1, 201))
HISTORY = terminal_answers.HISTORY
CAD_FILE = terminal_answers.CAD_FILE


def answer(out, scanned, fd):
    """Answers every query in out[scanned:], in order; returns the new scan start."""
    return terminal_answers.answer(out, scanned, fd, ANSWERS)


def one_run(argv, cwd, env, marker, answers):
    """The time to the last byte and the processor time, in milliseconds, the
    bytes, and the time to the end of the frame that holds the marker (the
    first KOBIRAN byte after it that shows the cursor; None for another
    program)."""
    fd, pid, start = terminal_answers.start_in_terminal(argv, cwd, env)
    out, scanned, last, seen, frame = b"", 0, None, False, None
    while True:
        ready, _, _ = select.select([fd], [], [], QUIET_SECONDS)
        if not ready:
            if seen:
                break
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        last = time.monotonic()
        out += data
        seen = seen or marker in out
        if frame is None and seen and FRAME_END in out[out.find(marker):]:
            frame = last
        if answers:
            scanned = answer(out, scanned, fd)
    os.kill(pid, 9)
    _, _, usage = os.wait4(pid, 0)
    os.close(fd)
    # The processor time of the whole run: after its first screen a program
    # waits for a key and uses none, so this is what the first screen cost,
    # whatever else the machine was doing meanwhile.
    return ((last - start) * 1000.0, (usage.ru_utime + usage.ru_stime) * 1000.0, out,
            None if frame is None else (frame - start) * 1000.0)


def build_floor(work, screen):
    """A static program that writes `screen` and exits; None without a C compiler."""
    cc = shutil.which("cc") or shutil.which("gcc")
    if not cc:
        return None
    source = os.path.join(work, "floor.c")
    binary = os.path.join(work, "floor")
    with open(source, "w") as f:
        f.write("#include <unistd.h>\nstatic const unsigned char screen[] = {%s};\n"
                "int main(void) {\n  const unsigned char *p = screen;\n  size_t n = sizeof screen;\n"
                "  while (n > 0) {\n    ssize_t w = write(1, p, n);\n    if (w <= 0) return 1;\n"
                "    p += w;\n    n -= (size_t)w;\n  }\n  return 0;\n}\n"
                % ",".join(str(b) for b in screen))
    if os.spawnvp(os.P_WAIT, cc, [cc, "-O2", "-static", "-o", binary, source]) != 0:
        return None
    return binary


def main():
    binary = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release/kobiran")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    earlier = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    work = tempfile.mkdtemp()
    try:
        with open(os.path.join(work, "history.txt"), "wb") as f:
            f.write(HISTORY)
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8",
                   WINEPREFIX=os.path.join(work, "wine"))
        for name in ("LC_ALL", "LC_CTYPE", "COLUMNS", "LINES"):
            env.pop(name, None)
        for name in ("LESS", "LESSOPEN", "LESSCLOSE", "PAGER"):
            env.pop(name, None)
        with open(os.path.join(work, "plain.txt"), "wb") as f:
            f.write(LESS_FILE)
        programs = [("kobiran", [binary], b" 1/30")]
        floors = {}
        for answers in (True, False):
            with open(os.path.join(work, "jwc_temp.txt"), "wb") as f:
                f.write(CAD_FILE)
            _, _, screen, _ = one_run([binary], work, env, b" 1/30", answers)
            floors[answers] = build_floor(os.path.join(work), screen)
            if floors[answers]:
                os.rename(floors[answers], floors[answers] + ("-answers" if answers else "-none"))
                floors[answers] += "-answers" if answers else "-none"
            line = "the first screen on a terminal that %s: %d bytes" % (
                "answers" if answers else "answers nothing", len(screen))
            if not answers:
                # A terminal that does not answer gets every frame of the first
                # moments between marks of synchronized output.
                frames = screen[:screen.find(b" 1/30")].count(b"\x1b[?2026h")
                line += " in %d frame%s" % (frames, "" if frames == 1 else "s")
            print(line)
            if earlier and not answers:
                # On this terminal the bytes do not depend on when answers
                # come (on the other the switch to pixel mouse reports goes
                # before the first frame or after it).
                with open(os.path.join(work, "jwc_temp.txt"), "wb") as f:
                    f.write(CAD_FILE)
                _, _, before, _ = one_run([earlier], work, env, b" 1/30", answers)
                print("  the earlier build's: %s" % (
                    "the same bytes" if before == screen else "%d bytes, not the same" % len(before)))
        if shutil.which("less"):
            programs.append(("less", ["less", "plain.txt"], b"line 023 of a plain"))
        if shutil.which("vim"):
            programs.append(("vim --clean", ["vim", "--clean"], b"VIM - Vi IMproved"))
        for answers in (True, False):
            print("a terminal that " + ("answers" if answers else "answers nothing"))
            these = list(programs)
            if floors[answers]:
                these.insert(1, ("floor", [floors[answers]], b" 1/30"))
            if earlier:
                these.insert(1, ("earlier", [earlier], b" 1/30"))
            times = {name: [] for name, _, _ in these}
            frames = {name: [] for name, _, _ in these}
            cpu = {name: [] for name, _, _ in these}
            for _ in range(runs):
                for name, argv, marker in these:
                    with open(os.path.join(work, "jwc_temp.txt"), "wb") as f:
                        f.write(CAD_FILE)
                    # The floor reads nothing: answered, it would only have
                    # the terminal echo the answers after its screen (it
                    # leaves the terminal in its line mode), bytes that are
                    # not part of the screen and would end its time late.
                    wall, used, _, frame = one_run(argv, work, env, marker,
                                                   answers and name != "floor")
                    times[name].append(wall)
                    if frame is not None:
                        frames[name].append(frame)
                    cpu[name].append(used)
            ours = statistics.median(times["kobiran"])
            ours_cpu = statistics.median(cpu["kobiran"])
            for name, _, _ in these:
                t = times[name]
                line = ("  %-12s median %6.1f ms   fastest %6.1f   slowest %6.1f   processor %5.1f ms"
                        % (name, statistics.median(t), min(t), max(t), statistics.median(cpu[name])))
                if name != "kobiran":
                    line += ("   kobiran / %s = %.2f (fastest %.2f, processor %.2f)"
                             % (name, ours / statistics.median(t), min(times["kobiran"]) / min(t),
                                ours_cpu / statistics.median(cpu[name])))
                print(line)
            if "floor" in times and frames["kobiran"] and frames["floor"]:
                # What comes after the first frame (on a terminal that
                # answers, the switch to pixel mouse reports once the answers
                # are back) left out: the time to the frame whole.
                floor = statistics.median(frames["floor"])
                line = ("  to the first frame whole: kobiran median %.2f ms, floor %.2f ms,"
                        " kobiran / floor = %.2f" % (statistics.median(frames["kobiran"]), floor,
                                                     statistics.median(frames["kobiran"]) / floor))
                if earlier and frames["earlier"]:
                    line += ", earlier / floor = %.2f" % (statistics.median(frames["earlier"]) / floor)
                print(line)
            if earlier and "floor" in times:
                floor = times["floor"]
                print("  earlier / floor = %.2f (fastest %.2f, processor %.2f)"
                      % (statistics.median(times["earlier"]) / statistics.median(floor),
                         min(times["earlier"]) / min(floor),
                         statistics.median(cpu["earlier"]) / statistics.median(cpu["floor"])))
    finally:
        shutil.rmtree(work)


main()
