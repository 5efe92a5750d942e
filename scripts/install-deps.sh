#!/usr/bin/env bash
# Installs the Debian packages Arvelo needs to build, run and test.
# Quick when everything is already there: apt is only touched for what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libwxgtk3.2-dev libgtk-3-dev libxml2-dev zlib1g-dev liblzma-dev libpcre2-dev
  libgtest-dev libgmock-dev googletest
  xvfb xauth x11-utils imagemagick openbox
  poppler-utils ghostscript tidy
  desktop-file-utils appstream dpkg-dev file
  shared-mime-info libglib2.0-bin man-db libxml2-utils time bc python3
  clang libclang-rt-14-dev llvm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
