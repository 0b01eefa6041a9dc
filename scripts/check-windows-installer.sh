#!/usr/bin/env bash
# The per-user installer under Wine, as a user without administrator rights runs it: a silent
# install puts the program into %LOCALAPPDATA%\Programs\Quorel with its Start-menu shortcut,
# "Open with" for .pdf under HKCU\Software\Classes (the .pdf's default left alone), the folder
# on the user's PATH and its entry in Apps & features; the program started with the file as
# that class's command gives it opens the file; quorel-cli answers from the PATH; a silent
# uninstall leaves nothing of it behind but the preferences.
#
#   bash scripts/check-windows-installer.sh INSTALLER.exe
#
# Needs WINEPREFIX (a prefix made with wineboot) and DISPLAY (an X server, such as the private
# Xvfb of run-tests-windows.sh, which runs this as a test).
set -euo pipefail
installer=$(realpath "${1:?usage: check-windows-installer.sh INSTALLER.exe}")
: "${WINEPREFIX:?WINEPREFIX must name a Wine prefix}" "${DISPLAY:?DISPLAY must name an X server}"
for tool in wine xdotool iconv python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: run scripts/install-deps.sh --windows" >&2; exit 1; }
done

fail() {
  echo "check-windows-installer: $*" >&2
  exit 1
}

user=${USER:-$(id -un)}
profile="$WINEPREFIX/drive_c/users/$user"
[ -d "$profile" ] || fail "no user folder $profile in the prefix"
installed="$profile/AppData/Local/Programs/Quorel"
win_installed="C:\\users\\$user\\AppData\\Local\\Programs\\Quorel"
shortcut="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quorel.lnk"
prefs="$profile/AppData/Local/Quorel/preferences.json"
work=$(mktemp -d "$profile/quorel-installer.XXXXXX")
editor=""
# The prefix is shared with the other checks: its preferences are put back as they were.
saved_prefs=""
[ -f "$prefs" ] && saved_prefs=$(cat "$prefs")
cleanup() {
  [ -n "$editor" ] && kill "$editor" 2>/dev/null || true
  if [ -n "$saved_prefs" ]; then printf '%s' "$saved_prefs" >"$prefs"; else rm -f "$prefs"; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A registry key as text (reg export writes UTF-16); empty when the key is not there.
key() {
  rm -f "$work/key.reg"
  wine reg export "$1" "$(winepath -w "$work/key.reg")" /y >/dev/null 2>&1 || true
  [ -f "$work/key.reg" ] && iconv -f UTF-16 -t UTF-8 "$work/key.reg" | tr -d '\r' || true
}
# The user's PATH as the registry holds it (exported as UTF-16 bytes when it is expandable).
user_path() {
  key 'HKCU\Environment' | python3 -c '
import re, sys
text = re.sub(r"\\\n\s*", "", sys.stdin.read())
m = re.search(r"^\"Path\"=hex\(2\):([0-9a-f,]*)$", text, re.M)
if m:
    print(bytes(int(b, 16) for b in m.group(1).split(",") if b).decode("utf-16-le").rstrip("\0"))
else:
    m = re.search(r"^\"Path\"=\"(.*)\"$", text, re.M)
    print(m.group(1).replace("\\\\", "\\") if m else "")
'
}

path_before=$(user_path)
mkdir -p "$(dirname "$prefs")"
printf '{"language": "en"}' >"$prefs"

wine "$installer" /S >/dev/null 2>&1 || fail "the silent install failed"
for f in quorel.exe quorel-cli.exe uninstall.exe tcl86.dll tk86.dll LICENSE THIRD_PARTY_NOTICES.txt \
  lib/tk8.6/tk.tcl lang fonts/DejaVuSans.ttf; do
  [ -e "$installed/$f" ] || fail "$installed/$f was not installed"
done
[ -f "$shortcut" ] || fail "no Start-menu shortcut $shortcut"

command=$(key 'HKCU\Software\Classes\Quorel.PDF\shell\open\command')
grep -qF '@="\"'"${win_installed//\\/\\\\}"'\\quorel.exe\" \"%1\""' <<<"$command" ||
  fail "the open command of Quorel.PDF is not the installed program's: $command"
key 'HKCU\Software\Classes\.pdf\OpenWithProgids' | grep -q '"Quorel.PDF"=""' ||
  fail "Quorel.PDF is not among the .pdf's programs"
if key 'HKCU\Software\Classes\.pdf' | grep -q '^@='; then
  fail "the installer took the .pdf's default program"
fi
uninstall=$(key 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorel')
for value in '"DisplayName"="Quorel"' '"QuietUninstallString"=' '"DisplayVersion"='; do
  grep -qF "$value" <<<"$uninstall" || fail "Apps & features lacks $value: $uninstall"
done
case ";$(user_path);" in *";$win_installed;"*) ;; *) fail "the user's PATH lacks the folder: $(user_path)" ;; esac

# The command line from the PATH the installer set, as a new command prompt has it.
version=$(wine cmd /c "set PATH=$(user_path);%PATH% & quorel-cli --version" 2>/dev/null | tr -d '\r')
case "$version" in "quorel-cli "*) ;; *) fail "quorel-cli from the PATH answers '$version'" ;; esac

# "Open with": the ProgID's command on a file.
python3 "$(dirname "$0")/one_page_pdf.py" "$work/Жук été.pdf"
# Wine's shell reads only the machine's classes, not the user's: the registered command is
# run as the shell runs it, its %1 replaced by the file's name.
wine "$installed/quorel.exe" "$(winepath -w "$work/Жук été.pdf")" >/dev/null 2>&1 &
editor=$!
title=""
for _ in $(seq 1 300); do
  window=$(xdotool search --name "^Quorel" 2>/dev/null | head -1) || true
  [ -n "$window" ] && title=$(xdotool getwindowname "$window") && case "$title" in *"Жук été.pdf") break ;; esac
  sleep 0.1
done
case "$title" in *"Жук été.pdf") ;; *) fail "the program opened as Quorel.PDF's command shows '$title'" ;; esac
# Closed as the user closes it (nothing to save): start returns with it.
xdotool key --window "$window" alt+F4 2>/dev/null || true
for _ in $(seq 1 100); do kill -0 "$editor" 2>/dev/null || break; sleep 0.1; done
kill -0 "$editor" 2>/dev/null && fail "the program did not close"
editor=""

# The uninstaller runs a copy of itself from the temporary folder and returns at once: its work
# is over when the folder is gone.
wine "$installed/uninstall.exe" /S >/dev/null 2>&1 || fail "the silent uninstall failed to start"
for _ in $(seq 1 300); do
  [ -e "$installed" ] || break
  sleep 0.1
done
[ -e "$installed" ] && fail "the uninstall left $installed: $(ls -A "$installed")"
[ -e "$shortcut" ] && fail "the uninstall left the shortcut"
for k in 'HKCU\Software\Classes\Quorel.PDF' 'HKCU\Software\Classes\Applications\quorel.exe' \
  'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorel'; do
  [ -z "$(key "$k")" ] || fail "the uninstall left $k"
done
if key 'HKCU\Software\Classes\.pdf\OpenWithProgids' | grep -q 'Quorel'; then
  fail "the uninstall left Quorel.PDF among the .pdf's programs"
fi
[ "$(user_path)" = "$path_before" ] || fail "the PATH was '$path_before', is '$(user_path)'"
[ -f "$prefs" ] || fail "the uninstall removed the preferences"
echo "installed into $win_installed, opened a file as Quorel.PDF's command, uninstalled; preferences kept"
