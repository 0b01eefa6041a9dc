#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running need.
# Idempotent: does nothing when everything is present. With --fuzz, also what the fuzz targets
# need (`make fuzz-build`): clang and its sanitizer and libFuzzer runtimes.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  tk-dev tcl-dev
  libopenjp2-7-dev libjbig2dec0-dev libjpeg-dev libharfbuzz-dev libfreetype-dev zlib1g-dev
  nlohmann-json3-dev uuid-dev libpixman-1-dev libutf8proc-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth x11-utils
  fonts-liberation fonts-noto-color-emoji fonts-dejavu-core fonts-droid-fallback
  qpdf poppler-utils acl
  imagemagick
)

if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
