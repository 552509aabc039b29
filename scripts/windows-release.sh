#!/usr/bin/env bash
# Builds the Windows preset and packs the release: kobiran.exe, the CAD
# stand-in kobiran_cad.exe, the preview and the dictionary checker, the data
# directory (history.txt and the twelve sample dictionaries), the example
# batch file, the Windows manual as HTML (kobiran.html, made from doc/kobiran.1
# and the README's Windows section by scripts/make-manual-html.sh), a
# read-me, and the folder cmigemo of the filter's reading search (C/Migemo's
# dictionary migemo-dict and its tables in Shift-JIS, from Debian's
# cmigemo-common, and the library's licence; the library itself, built here
# from Debian's source package, is linked into kobiran.exe), in
# build/windows/kobiran-windows.zip (one folder "kobiran" inside, the
# Japanese names of the dictionaries marked as UTF-8).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --windows
cmake --preset windows >/dev/null
programs=(kobiran kobiran_cad kobiran_preview kobiran_dict_check)
cmake --build --preset windows --target "${programs[@]}" kobiran_data migemo_dictionary

build=build/windows
stage=$build/release/kobiran
rm -rf "$build/release" "$build/kobiran-windows.zip"
mkdir -p "$stage"
for program in "${programs[@]}"; do
  x86_64-w64-mingw32-strip -o "$stage/$program.exe" "$build/$program.exe"
done
cp -r "$build/kbrdat" "$stage/kbrdat"
cp -r "$build/cmigemo" "$stage/cmigemo"
cp data/windows/kobiran.bat data/windows/readme.txt "$stage/"
scripts/make-manual-html.sh "$stage/kobiran.html"
scripts/pack-zip.py "$build/kobiran-windows.zip" "$stage"
echo "$build/kobiran-windows.zip"
