#!/usr/bin/env bash
# Builds the Windows preset and packs the release: kobiran.exe, the preview
# and the dictionary checker, the data directory (history.txt and the twelve
# sample dictionaries), the example batch file and a short read-me, in
# build/windows/kobiran-windows.zip (one folder "kobiran" inside).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --windows
cmake --preset windows >/dev/null
cmake --build --preset windows --target kobiran kobiran_preview kobiran_dict_check kobiran_data

build=build/windows
stage=$build/release/kobiran
rm -rf "$build/release" "$build/kobiran-windows.zip"
mkdir -p "$stage"
for program in kobiran kobiran_preview kobiran_dict_check; do
  x86_64-w64-mingw32-strip -o "$stage/$program.exe" "$build/$program.exe"
done
cp -r "$build/kbrdat" "$stage/kbrdat"
cp data/windows/kobiran.bat data/windows/readme.txt "$stage/"
(cd "$build/release" && zip -qr ../kobiran-windows.zip kobiran)
echo "$build/kobiran-windows.zip"
