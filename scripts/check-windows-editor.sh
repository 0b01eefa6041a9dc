#!/usr/bin/env bash
# The Windows program as a user runs it, under Wine: quorel.exe from the distributed folder opens
# a PDF with an accented name, takes a text in Cyrillic, Greek and Chinese typed into the page
# (pasted from the clipboard), saves over the file, and pdftotext reads the text back on the
# Linux side; the preferences are in the prefix's LOCALAPPDATA\Quorel\preferences.json.
#
#   bash scripts/check-windows-editor.sh DIST_FOLDER
#
# Needs WINEPREFIX (a prefix made with wineboot) and DISPLAY (an X server without a window
# manager, such as the private Xvfb of run-tests-windows.sh, which runs this as a test). The
# clicks are at the places of the French layout's buttons in a window of the default size.
set -euo pipefail
dist=$(realpath "${1:?usage: check-windows-editor.sh DIST_FOLDER}")
: "${WINEPREFIX:?WINEPREFIX must name a Wine prefix}" "${DISPLAY:?DISPLAY must name an X server}"
for tool in wine winepath xdotool xclip pdftotext; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: run scripts/install-deps.sh --windows" >&2; exit 1; }
done

fail() {
  echo "check-windows-editor: $*" >&2
  exit 1
}

work=$(mktemp -d "$WINEPREFIX/drive_c/quorel-check.XXXXXX")
file="$work/relevé été Жук.pdf"
editor="" clipboard=""
cleanup() {
  [ -n "$editor" ] && kill "$editor" 2>/dev/null || true
  [ -n "$clipboard" ] && kill "$clipboard" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# One page with "Bonjour" in Helvetica, written object by object with its cross-reference table.
python3 "$(dirname "$0")/one_page_pdf.py" "$file"

# Wine names the profile's folder after USER; cmd would print it in the console's code page,
# which cannot hold every name.
local_app_data="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Local"
[ -d "$local_app_data" ] || fail "no folder $local_app_data in the prefix"
prefs="$local_app_data/Quorel/preferences.json"
rm -f "$prefs"

wine "$dist/quorel.exe" "$(winepath -w "$file")" >"$work/editor.log" 2>&1 &
editor=$!
window=""
for _ in $(seq 1 300); do
  window=$(xdotool search --name "^Quorel" 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "the editor's window did not appear: $(cat "$work/editor.log")"
# The title names the file once it is open.
for _ in $(seq 1 100); do
  title=$(xdotool getwindowname "$window")
  case "$title" in *"relevé été Жук.pdf") break ;; esac
  sleep 0.1
done
case "$title" in *"relevé été Жук.pdf") ;; *) fail "the window is '$title', not the file's" ;; esac
sleep 1

click() {  # x y [count]: a click at a place of the window
  xdotool mousemove --window "$window" "$1" "$2" click --repeat "${3:-1}" 1 2>/dev/null
  sleep 0.7
}
click 152 393             # "Texte": a new text on the page
click 451 208 2           # a double click edits it, its words selected
# xclip serves the clipboard until it is stopped.
printf 'Привет Κόσμε 世界' | xclip -selection clipboard -i -quiet >/dev/null 2>&1 &
clipboard=$!
sleep 0.3
xdotool key --window "$window" ctrl+v 2>/dev/null
sleep 0.5
xdotool key --window "$window" Return 2>/dev/null
sleep 0.5
click 152 198             # "Enregistrer"

for _ in $(seq 1 50); do
  text=$(pdftotext "$file" - 2>/dev/null | tr '\n' ' ')
  case "$text" in *"Привет Κόσμε 世界"*) break ;; esac
  sleep 0.2
done
case "$text" in
  *"Привет Κόσμε 世界"*"Bonjour"* | *"Bonjour"*"Привет Κόσμε 世界"*) ;;
  *) fail "the saved file reads '$text' (pdftotext)" ;;
esac
[ -f "$prefs" ] || fail "no preferences in $prefs"
grep -q '"last_directory": "C:\\\\quorel-check' "$prefs" || fail "$prefs does not hold the file's folder: $(cat "$prefs")"
echo "saved and read back: $text; preferences in $prefs"
