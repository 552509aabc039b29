#!/usr/bin/env bash
# Installs the Debian packages that building and testing KOBIRAN needs, when
# some are missing and we are root. Without root it only says what is missing.
# With --pictures also the font that the SVG pictures (the README's screens,
# kobiran_preview) name for their Japanese text, for a machine where they are
# looked at or turned into PNG; the tests do not need it.
#   scripts/install-deps.sh [--pictures]
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
          libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev locales tmux
          groff-base)
if [ "${1:-}" = --pictures ]; then
  packages+=(fonts-noto-cjk)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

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
  exit 0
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
