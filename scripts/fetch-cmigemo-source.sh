#!/usr/bin/env bash
# Brings Debian's source package of cmigemo (the reading search's library)
# into DIRECTORY, unpacked with Debian's patches applied, for the Windows
# build to compile. apt-get runs with a configuration of its own beside
# DIRECTORY (a deb-src line for the release this machine runs, its own lists
# and cache), so the system's apt setup is neither read for sources nor
# changed.
#   scripts/fetch-cmigemo-source.sh DIRECTORY
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 DIRECTORY" >&2
  exit 2
fi
target=$1
work="$target.apt"
rm -rf "$work"
mkdir -p "$work/sources.list.d" "$work/preferences.d" "$work/lists/partial" \
         "$work/cache/archives/partial" "$work/download"
work=$(cd "$work" && pwd)

codename=bookworm
if [ -r /etc/os-release ]; then
  # shellcheck disable=SC1091
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
fi
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat > "$work/sources.list.d/cmigemo-source.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename
Components: main
Signed-By: $keyring
SOURCES
cat > "$work/apt.conf" <<CONF
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$work/sources.list.d";
Dir::Etc::Preferences "/dev/null";
Dir::Etc::PreferencesParts "$work/preferences.d";
Dir::State "$work";
Dir::State::Lists "$work/lists";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$work/cache";
Debug::NoLocking "true";
APT::Sandbox::User "root";
CONF
export APT_CONFIG="$work/apt.conf"
apt-get -qq update
(cd "$work/download" && apt-get -qq source --download-only cmigemo)
dsc=$(cd "$work/download" && ls cmigemo_*.dsc | head -n 1)
# Unpacked beside the files apt-get checked against the release's signed
# index; dpkg-source checks them against the .dsc again.
(cd "$work/download" && dpkg-source -x "$dsc" unpacked >/dev/null 2>&1)
rm -rf "$target"
mv "$work/download/unpacked" "$target"
rm -rf "$work"
echo "fetch-cmigemo-source: $(basename "$dsc") unpacked into $target"
