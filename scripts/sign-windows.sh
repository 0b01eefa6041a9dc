#!/usr/bin/env bash
# Signs a Windows program (Authenticode, SHA-256) in place with osslsigncode, with the
# certificate and key of a PKCS#12 file whose password is the first line of PASSWORD_FILE. The
# build runs it on both programs and on the installer and its uninstaller when a certificate is
# given (cmake -DQUOREL_SIGN_PKCS12=… -DQUOREL_SIGN_PASSWORD_FILE=…).
#
#   bash scripts/sign-windows.sh FILE.exe CERT.p12 PASSWORD_FILE
set -euo pipefail
file=${1:?usage: sign-windows.sh FILE.exe CERT.p12 PASSWORD_FILE}
pkcs12=${2:?usage: sign-windows.sh FILE.exe CERT.p12 PASSWORD_FILE}
password_file=${3:?usage: sign-windows.sh FILE.exe CERT.p12 PASSWORD_FILE}
command -v osslsigncode >/dev/null || { echo "osslsigncode is not installed: run scripts/install-deps.sh --windows" >&2; exit 1; }
# The password goes through a file, never the command line that other users can read.
osslsigncode sign -pkcs12 "$pkcs12" -readpass "$password_file" -h sha256 -n Quorel \
  -in "$file" -out "$file.signed" >/dev/null
mv "$file.signed" "$file"
