#!/usr/bin/env python3
"""Writes the manual's roff source for one platform to standard output.

    scripts/manual-source.py posix|windows

doc/kobiran.1 is the one source of both manuals: it is the POSIX manual page
as it stands, and it holds the Windows manual's own words beside the page's
where the two differ, in blocks that man never shows:

    .\\" posix {
    the page's text
    .\\" } windows {
    .ig
    the Windows manual's text for the same thing
    ..
    .\\" }

(either half may be empty). The Windows manual takes the second half of each
block, and the Windows section of README.md as its section THE WINDOWS
PACKAGE, before SEE ALSO. A block that is not closed, or one whose Windows
half is not inside .ig, stops it with an error.
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
POSIX_BEGIN = '.\\" posix {'
SWITCH = '.\\" } windows {'
END = '.\\" }'


def fail(line_number, message):
    sys.exit(f"doc/kobiran.1:{line_number}: {message}")


def platform_lines(lines, platform):
    out = []
    state = "both"  # both, posix, windows-open, windows
    for number, line in enumerate(lines, 1):
        if line == POSIX_BEGIN:
            if state != "both":
                fail(number, "a block inside a block")
            state = "posix"
            continue
        if line == SWITCH:
            if state != "posix":
                fail(number, "'} windows {' outside a posix block")
            state = "windows-open"
            continue
        if state == "windows-open":
            if line != ".ig":
                fail(number, "the Windows half of a block must begin with .ig")
            state = "windows"
            continue
        if state == "windows" and line == "..":
            state = "windows-closed"
            continue
        if line == END:
            if state not in ("posix", "windows-closed"):
                fail(number, "'}' without its block, or the Windows half not ended by ..")
            state = "both"
            continue
        if state == "windows-closed":
            fail(number, "text after the Windows half's .. and before '}'")
        if state == "both" or (state == "posix") == (platform == "posix"):
            out.append(line)
    if state != "both":
        fail(len(lines), "a block is not closed")
    return out


def roff_text(text):
    """Markdown inline text as roff: `code` in bold, [text](link) as text."""
    text = text.replace("\\", "\\e")
    text = re.sub(r"\[([^\]]+)\]\([^)]+\)", r"\1", text)
    text = re.sub(r"`([^`]+)`", r"\\fB\1\\fR", text)
    return text


def roff_line(line):
    return "\\&" + line if line.startswith((".", "'")) else line


def readme_windows_section():
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        readme = f.read().split("\n")
    try:
        start = readme.index("## Windows") + 1
    except ValueError:
        sys.exit("README.md: no section '## Windows'")
    body = []
    for line in readme[start:]:
        if line.startswith("## "):
            break
        body.append(line)
    out = ['.SH "THE WINDOWS PACKAGE"']
    paragraph = []
    code = []

    def end_paragraph():
        if paragraph:
            if not out[-1].startswith(".SH"):
                out.append(".PP")
            out.extend(roff_line(roff_text(l)) for l in paragraph)
            paragraph.clear()

    def end_code():
        if code:
            while code and not code[-1].strip():
                code.pop()
            out.extend([".PP", ".RS", ".nf"])
            out.extend(roff_line(l.replace("\\", "\\e")) for l in code)
            out.extend([".fi", ".RE"])
            code.clear()

    for line in body:
        if line.startswith("    ") and not paragraph:
            code.append(line[4:])
        elif not line.strip():
            if code:
                code.append("")
            end_paragraph()
        else:
            end_code()
            paragraph.append(line.strip())
    end_paragraph()
    end_code()
    return out


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in ("posix", "windows"):
        sys.exit("usage: scripts/manual-source.py posix|windows")
    platform = sys.argv[1]
    with open(os.path.join(ROOT, "doc", "kobiran.1"), encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    out = platform_lines(lines, platform)
    if platform == "windows":
        see_also = out.index('.SH "SEE ALSO"')
        out[see_also:see_also] = readme_windows_section()
    sys.stdout.write("\n".join(out) + "\n")


main()
