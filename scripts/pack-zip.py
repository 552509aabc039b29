#!/usr/bin/env python3
"""Packs a directory into a zip archive whose entry names are UTF-8 with the
zip format's UTF-8 flag (general purpose bit 11) on every name that is not
plain ASCII, so that Windows and every unzip take the dictionaries' Japanese
names (あ.TWD ...) as what they are instead of in the system's code page.

    scripts/pack-zip.py OUT.zip DIRECTORY

The archive holds DIRECTORY's own folder (its last name) with everything in
it, names in sorted order, directories as entries of their own. Files that
are not regular files or directories are refused.
"""
import os
import sys
import zipfile


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    out, top = argv[1], os.path.normpath(argv[2])
    base = os.path.dirname(top)
    entries = []
    for directory, subdirectories, files in os.walk(top):
        subdirectories.sort()
        entries.append(directory)
        entries.extend(os.path.join(directory, name) for name in sorted(files))
    tmp = out + ".part"
    # Python's zipfile writes a name as UTF-8 and sets bit 11 exactly when
    # the name is not ASCII; it is checked here once more all the same.
    with zipfile.ZipFile(tmp, "w", compression=zipfile.ZIP_DEFLATED) as archive:
        for path in entries:
            name = os.path.relpath(path, base).replace(os.sep, "/")
            if os.path.islink(path) or not (os.path.isdir(path) or os.path.isfile(path)):
                sys.stderr.write("pack-zip: %s is no regular file or directory\n" % path)
                return 1
            archive.write(path, name + "/" if os.path.isdir(path) else name)
    with zipfile.ZipFile(tmp) as archive:
        for info in archive.infolist():
            if not info.filename.isascii() and not info.flag_bits & 0x800:
                sys.stderr.write("pack-zip: %s lacks the UTF-8 flag\n" % info.filename)
                return 1
    os.replace(tmp, out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
