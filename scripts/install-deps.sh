#!/usr/bin/env bash
# Installs the Debian packages that building and testing KOBIRAN needs, when
# some are missing and we are root. Without root it only says what is missing.
# With --pictures also the font that the SVG pictures (the README's screens,
# kobiran_preview) name for their Japanese text, for a machine where they are
# looked at or turned into PNG; the tests do not need it.
# With --windows also what the Windows build needs: the MinGW-w64 cross
# compiler (the posix thread model), GoogleTest's sources, Wine and
# dpkg-source; when they cannot be installed it says so loudly and exits
# with status 3.
#   scripts/install-deps.sh [--pictures] [--windows]
set -euo pipefail

# libmigemo-dev and cmigemo-common: the filter's reading search (the C/Migemo
# library and its dictionary, made from the SKK dictionary at install).
packages=(cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
          libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev locales tmux
          groff-base mandoc python3 libmigemo-dev cmigemo-common)
windows=0
for option in "$@"; do
  case "$option" in
    --pictures) packages+=(fonts-noto-cjk) ;;
    --windows) windows=1 ;;
  esac
done
# dpkg-dev: dpkg-source, which unpacks cmigemo's source package for the
# Windows build (scripts/fetch-cmigemo-source.sh).
windows_packages=(g++-mingw-w64-x86-64-posix googletest wine wine64 dpkg-dev)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
windows_missing=()
for p in "${windows_packages[@]}"; do
  installed "$p" || windows_missing+=("$p")
done

# The Windows packages on their own: a failure there is reported, loudly, but
# leaves the POSIX build and its tests to run.
install_windows_packages() {
  [ "$windows" = 1 ] || return 0
  [ ${#windows_missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: THE WINDOWS TOOLCHAIN IS MISSING: ${windows_missing[*]} (run as root to install them)" >&2
    return 3
  fi
  echo "install-deps: installing ${windows_missing[*]}"
  if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "${windows_missing[@]}"; then
    apt-get update -qq || true
    if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${windows_missing[@]}"; then
      echo "########################################################################" >&2
      echo "install-deps: THE WINDOWS TOOLCHAIN COULD NOT BE INSTALLED: ${windows_missing[*]}" >&2
      echo "install-deps: the Windows build and its tests under Wine cannot run here." >&2
      echo "########################################################################" >&2
      return 3
    fi
  fi
}

# The number-format tests switch to a locale with a decimal comma; make one
# when we may (it needs the locales package and root).
ensure_comma_locale() {
  if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then return 0; fi
  if [ "$(id -u)" -eq 0 ] && command -v localedef >/dev/null; then
    localedef -i de_DE -f UTF-8 de_DE.UTF-8 2>/dev/null || true
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  ensure_comma_locale
  status=0
  install_windows_packages || status=$?
  exit "$status"
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq || true
apt-get install -y -qq "${missing[@]}"
ensure_comma_locale
status=0
install_windows_packages || status=$?
exit "$status"
