#!/usr/bin/env bash
# The Windows program's own file dialogs under Wine, with names outside ASCII typed into them, in
# a prefix whose user folder has an accent (run-tests-windows.sh names the user so): the folder
# of the program is unzipped under the user's "Téléchargements\Mes outils", and the open, save,
# picture and add dialogs are given paths with accents and Cyrillic; the save dialog proposes the
# document's name in its folder; the Modify tab takes one file once under two spellings of its
# name; the settings dialog's "Licences et mentions" shows the notices found beside the program.
#
#   bash scripts/check-windows-dialogs.sh DIST_FOLDER
#
# Needs WINEPREFIX (a prefix made with wineboot), DISPLAY (an X server without a window manager,
# such as the private Xvfb of run-tests-windows.sh, which runs this as a test) and USER naming a
# user whose name has a character outside ASCII. A path is typed by pasting it from the clipboard
# into the dialog's name field; a field is read back by copying it. The clicks are at the places
# of the French layout's buttons in a window of the default size.
set -euo pipefail
dist=$(realpath "${1:?usage: check-windows-dialogs.sh DIST_FOLDER}")
: "${WINEPREFIX:?WINEPREFIX must name a Wine prefix}" "${DISPLAY:?DISPLAY must name an X server}"
for tool in wine xdotool xclip pdftotext pdfinfo pdfimages python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: run scripts/install-deps.sh --windows" >&2; exit 1; }
done

fail() {
  echo "check-windows-dialogs: $*" >&2
  exit 1
}

user=${USER:-}
LC_ALL=C grep -q '[^ -~]' <<<"$user" || fail "USER ('$user') has no character outside ASCII"
profile="$WINEPREFIX/drive_c/users/$user"
[ -d "$profile" ] || fail "no user folder $profile in the prefix"
win_profile="C:\\users\\$user"
folder="$profile/Relevés 2026" win_folder="$win_profile\\Relevés 2026"
program="$profile/Téléchargements/Mes outils/Quorel"
prefs="$profile/AppData/Local/Quorel/preferences.json"

editor="" clipboard=""
cleanup() {
  [ -n "$editor" ] && kill "$editor" 2>/dev/null || true
  [ -n "$clipboard" ] && kill "$clipboard" 2>/dev/null || true
  rm -rf "$folder" "$profile/Téléchargements"
}
trap cleanup EXIT
rm -rf "$folder" "$program" "$prefs"
mkdir -p "$folder" "$(dirname "$program")"
cp -r "$dist" "$program"

# Two one-page files with a word each, and a small picture.
python3 - "$folder" "$(dirname "$0")" <<'EOF'
import struct, sys, zlib
folder = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from one_page_pdf import write as pdf
pdf(folder + "/Жук.pdf", b"Bonjour")
pdf(folder + "/été.pdf", b"Salut")
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + b"\xc8\x1e\x1e" * 40 for _ in range(30))
open(folder + "/image Жук.png", "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 40, 30, 8, 2, 0, 0, 0))
                                           + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
EOF

# wait_window REGEX [TENTHS]: the id of the newest window whose name matches, once it is there.
wait_window() {
  local id=""
  for _ in $(seq 1 "${2:-150}"); do
    id=$(xdotool search --name "$1" 2>/dev/null | tail -1) && [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
wait_gone() {  # window id
  for _ in $(seq 1 100); do
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the window $1 ($(xdotool getwindowname "$1")) stays open"
}
clip() {  # text: served on the clipboard until the next call
  [ -n "$clipboard" ] && kill "$clipboard" 2>/dev/null || true
  printf '%s' "$1" | xclip -selection clipboard -i -quiet >/dev/null 2>&1 &
  clipboard=$!
  sleep 0.3
}
# file_dialog TITLE TEXT [EXPECTED]: in the file dialog TITLE, checks that the name field holds
# EXPECTED when given, replaces it with TEXT and confirms.
file_dialog() {
  local d
  d=$(wait_window "^$1\$") || fail "no '$1' dialog appeared"
  sleep 0.5
  if [ $# -ge 3 ]; then
    clip ""
    xdotool key --window "$d" End shift+Home ctrl+c 2>/dev/null
    sleep 0.3
    local shown
    shown=$(xclip -selection clipboard -o 2>/dev/null || true)
    [ "$shown" = "$3" ] || fail "the '$1' dialog proposes '$shown', not '$3'"
  fi
  clip "$2"
  xdotool key --window "$d" End shift+Home ctrl+v 2>/dev/null
  sleep 0.3
  xdotool key --window "$d" Return 2>/dev/null
  wait_gone "$d"
}
success() {  # the information dialog of a save or a merge, closed
  local d
  d=$(wait_window "^Succès\$") || fail "no success message: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
  sleep 0.3
  xdotool key --window "$d" Return 2>/dev/null
  wait_gone "$d"
}
click() {  # x y: a click at a place of the main window
  xdotool mousemove --window "$window" "$1" "$2" click 1 2>/dev/null
  sleep 0.7
}
title_ends() {  # text: waits until the main window's title ends with it
  local title=""
  for _ in $(seq 1 100); do
    title=$(xdotool getwindowname "$window")
    case "$title" in *"$1") return 0 ;; esac
    sleep 0.1
  done
  fail "the window is '$title', not ending in '$1'"
}
words() { pdftotext "$1" - 2>/dev/null | tr -s '\n\f ' ' ' | sed 's/^ //; s/ $//'; }

wine "$program/quorel.exe" >"$WINEPREFIX/drive_c/quorel-dialogs.log" 2>&1 &
editor=$!
window=$(wait_window "^Quorel" 300) || fail "the editor's window did not appear"
sleep 2

# Open: the full path typed into the dialog.
click 152 160  # "Ouvrir PDF"
file_dialog Open "$win_folder\\Жук.pdf"
title_ends " - Жук.pdf"

# Save as: proposed under the document's name in its folder; a bare new name lands there.
click 152 228  # "Enregistrer sous…"
file_dialog Save "copie été.pdf" "Жук.pdf"
success
[ -f "$folder/copie été.pdf" ] || fail "Save as wrote no $folder/copie été.pdf: $(ls "$folder")"
title_ends " - copie été.pdf"

# A picture from a file with a Cyrillic name, saved into the document.
click 150 500  # "Formes"
click 150 666  # "Image"
file_dialog Open "$win_folder\\image Жук.png"
title_ends " *"
click 152 198  # "Enregistrer"
success
pdfimages -list "$folder/copie été.pdf" | grep -q ' image ' || fail "the saved file holds no picture"

# The Modify tab: two files added through its dialog, the second once more under another case of
# its name (the same file), then merged into a file named in the save dialog.
click 571 96   # "MODIFIER"
click 142 250  # "Tout effacer"
for name in "Жук.pdf" "été.pdf" "ÉTÉ.PDF"; do
  click 142 174  # "+ Ajouter PDF"
  file_dialog Open "$win_folder\\$name"
  sleep 1
done
click 142 336  # "FUSIONNER"
file_dialog Save "$win_folder\\fusion été Жук.pdf"
success
merged="$folder/fusion été Жук.pdf"
[ -f "$merged" ] || fail "the merge wrote no $merged: $(ls "$folder")"
[ "$(words "$merged")" = "Bonjour Salut" ] || fail "the merged file reads '$(words "$merged")' (pdfinfo: $(pdfinfo "$merged" | grep Pages))"

# The licences and notices, found beside the program wherever it was unzipped.
click 1254 44  # "⚙"
settings=$(wait_window "^Paramètres\$") || fail "the settings dialog did not open"
sleep 0.5
xdotool mousemove --window "$settings" 185 168 click 1 2>/dev/null  # "Licences et mentions"
wait_window "^Licences et mentions\$" 50 >/dev/null ||
  fail "no licence window: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"

grep -q '"last_directory": "C:\\\\users\\\\'"$user"'\\\\Relevés 2026"' "$prefs" ||
  fail "$prefs does not hold the folder: $(cat "$prefs")"
echo "open, save as, picture and add dialogs took names outside ASCII under $win_profile; the notices opened"
