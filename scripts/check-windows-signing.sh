#!/usr/bin/env bash
# The signing path of the Windows build, with a throwaway self-signed certificate: both
# programs and an installer (with its uninstaller, signed by makensis as it writes it) are
# signed by scripts/sign-windows.sh, and osslsigncode verifies each against that certificate.
#
#   bash scripts/check-windows-signing.sh BUILD_FOLDER
set -euo pipefail
build=$(realpath "${1:?usage: check-windows-signing.sh BUILD_FOLDER}")
root=$(cd "$(dirname "$0")/.." && pwd)
for tool in openssl osslsigncode makensis; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: run scripts/install-deps.sh --windows" >&2; exit 1; }
done
fail() {
  echo "check-windows-signing: $*" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'jetable\n' >"$work/password"
openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -subj "/CN=Quorel test signing" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -passout "file:$work/password" \
  -out "$work/cert.p12"
sign=("$root/scripts/sign-windows.sh")

verify() {  # file: signed by the throwaway certificate, and intact
  osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$work/verify.txt" 2>&1 ||
    fail "$(basename "$1") does not verify: $(tail -5 "$work/verify.txt")"
  grep -q "Subject: /CN=Quorel test signing\|Subject: CN=Quorel test signing" "$work/verify.txt" ||
    fail "$(basename "$1") is not signed by the test certificate: $(cat "$work/verify.txt")"
}

for exe in quorel.exe quorel-cli.exe; do
  cp "$build/$exe" "$work/$exe"
  if osslsigncode verify -CAfile "$work/cert.pem" -in "$work/$exe" >/dev/null 2>&1; then
    fail "$exe verifies before it is signed"
  fi
  bash "${sign[@]}" "$work/$exe" "$work/cert.p12" "$work/password"
  verify "$work/$exe"
done

# An installer of a small folder, signed as the build signs it: makensis runs the signing
# command on the uninstaller it writes and on the installer once it is written.
mkdir -p "$work/dist"
cp "$root/LICENSE" "$work/dist/"
cp "$work/quorel-cli.exe" "$work/dist/"
command="bash $root/scripts/sign-windows.sh %1 $work/cert.p12 $work/password"
makensis -V2 -DVERSION=0.1 "-DDIST=$work/dist" "-DICON=$build/resources/quorel.ico" \
  "-DOUT=$work/setup.exe" "-DSIGN=$command" "$root/resources/windows/installer.nsi" >"$work/nsis.txt" 2>&1 ||
  fail "makensis failed: $(tail -20 "$work/nsis.txt")"
verify "$work/setup.exe"
echo "both programs and the installer were signed and verify against the test certificate"
