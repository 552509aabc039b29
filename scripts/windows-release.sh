#!/usr/bin/env bash
# Builds the Windows preset and packs the release: kobiran.exe, the CAD
# stand-in kobiran_cad.exe, the preview and the dictionary checker, the data
# directory (history.txt and the twelve sample dictionaries), the example
# batch file, the Windows manual as HTML (kobiran.html, made from doc/kobiran.1
# and the README's Windows section by scripts/make-manual-html.sh) and
# a read-me, in build/windows/kobiran-windows.zip (one folder "kobiran"
# inside, the Japanese names of the dictionaries marked as UTF-8).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --windows
cmake --preset windows >/dev/null
programs=(kobiran kobiran_cad kobiran_preview kobiran_dict_check)
cmake --build --preset windows --target "${programs[@]}" kobiran_data

build=build/windows
stage=$build/release/kobiran
rm -rf "$build/release" "$build/kobiran-windows.zip"
mkdir -p "$stage"
for program in "${programs[@]}"; do
  x86_64-w64-mingw32-strip -o "$stage/$program.exe" "$build/$program.exe"
done
cp -r "$build/kbrdat" "$stage/kbrdat"
cp data/windows/kobiran.bat data/windows/readme.txt "$stage/"
scripts/make-manual-html.sh "$stage/kobiran.html"
scripts/pack-zip.py "$build/kobiran-windows.zip" "$stage"
echo "$build/kobiran-windows.zip"
