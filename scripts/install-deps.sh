#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running need.
# Idempotent: does nothing when everything is present. With --fuzz, also what the fuzz targets
# need (`make fuzz-build`): clang and its sanitizer and libFuzzer runtimes; with --windows, what
# the Windows build and its tests under Wine need (`make windows`, `make test-windows`).
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git ccache patch
  tk-dev tcl-dev
  libopenjp2-7-dev libjbig2dec0-dev libjpeg-dev libharfbuzz-dev libfreetype-dev zlib1g-dev
  nlohmann-json3-dev uuid-dev libpixman-1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth x11-utils
  fonts-liberation fonts-noto-color-emoji fonts-dejavu-core fonts-droid-fallback fonts-urw-base35
  qpdf poppler-utils acl
  imagemagick
)

case "${1:-}" in
  --fuzz) PACKAGES+=(clang libclang-rt-14-dev) ;;
  # The Windows build: the cross-compiler, pixman's build tools, Wine for the tests, zip and
  # unzip (the zip's check), the pointer and clipboard tools of the scripted checks of the
  # distributed editor, python3 (its icon, the checks' files), nsis (the installer) and
  # osslsigncode with openssl (signing, and its check with a throwaway certificate).
  --windows) PACKAGES+=(g++-mingw-w64-x86-64-posix meson ninja-build wine wine64 zip unzip xdotool xclip python3
    nsis osslsigncode openssl) ;;
esac

. "$(dirname "$0")/lib.sh"
install_missing "${PACKAGES[@]}"
