#!/usr/bin/env bash
# The Windows program at 150 % under Wine: quorel.exe from the distributed folder is started on
# a one-page file once with the system's resolution at 96 dpi and once at 144 dpi (the
# `LogPixels` of HKCU\Control Panel\Desktop, as Windows' display settings write it), and the two
# screenshots are compared: at 144 dpi the sidebar's buttons are 1.5 times as wide, and the
# page is drawn in the screen's pixels, 1.5 times as many of them, with edges as sharp as at
# 96 dpi (a page drawn at 96 dpi and enlarged would have blurred ones).
#
#   bash scripts/check-windows-dpi.sh DIST_FOLDER
#
# Makes a prefix of its own (the resolution is set there alone) and needs DISPLAY (an X server
# without a window manager, which ctest gives this test alone); ImageMagick's `import` takes
# the screenshots.
set -euo pipefail
dist=$(realpath "${1:?usage: check-windows-dpi.sh DIST_FOLDER}")
. "$(dirname "$0")/lib.sh"
use_ctest_display
: "${DISPLAY:?DISPLAY must name an X server}"
for tool in wine wineserver xdotool import python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: run scripts/install-deps.sh --windows" >&2; exit 1; }
done

fail() {
  echo "check-windows-dpi: $*" >&2
  exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/quorel-dpi.XXXXXX")
prefix="$work/prefix"
editor=""
cleanup() {
  [ -n "$editor" ] && kill "$editor" 2>/dev/null || true
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export WINEPREFIX="$prefix"
wineboot -i >/dev/null 2>&1 || fail "wineboot could not make a prefix"
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
user_folder=$(ls -d "$prefix"/drive_c/users/*/AppData/Local 2>/dev/null | grep -v /Public/ | head -1)
[ -n "$user_folder" ] || fail "no user folder in the prefix"

# The word, and a black square of 100 points whose edges fall on whole pixels at both scales.
file="$prefix/drive_c/page.pdf"
python3 - "$file" "$(dirname "$0")" <<'EOF'
import sys
sys.path.insert(0, sys.argv[2])
from one_page_pdf import write
write(sys.argv[1], b"Bonjour", b"0 0 0 rg 100 400 100 100 re f")
EOF

# shot DPI: the screenshot of the editor showing the file at DPI, in $work/DPI.ppm.
shot() {
  local dpi=$1 window="" title=""
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
    fail "could not set LogPixels to $dpi"
  rm -rf "$user_folder/Quorel"  # the default window size, the default zoom
  wine "$dist/quorel.exe" 'C:\page.pdf' >"$work/editor-$dpi.log" 2>&1 &
  editor=$!
  for _ in $(seq 1 300); do
    window=$(xdotool search --name "page\.pdf" 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "at $dpi dpi the editor's window did not appear: $(cat "$work/editor-$dpi.log")"
  # Drawn when two screenshots a second apart are the same and show the black square.
  local previous=""
  for _ in $(seq 1 30); do
    sleep 1
    import -window root -depth 8 "$work/$dpi.ppm" 2>/dev/null || fail "import could not take a screenshot"
    current=$(md5sum <"$work/$dpi.ppm")
    [ "$current" = "$previous" ] && break
    previous=$current
  done
  kill "$editor" 2>/dev/null || true
  wait "$editor" 2>/dev/null || true
  editor=""
  wineserver -k 2>/dev/null || true
}

shot 96
shot 144

python3 - "$work/96.ppm" "$work/144.ppm" <<'EOF'
import sys

def read_ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b"P6" and fields[3] == b"255", "not an 8-bit P6 screenshot"
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height * 3]

def measure(path):
    width, height, px = read_ppm(path)
    def at(x, y):
        i = (y * width + x) * 3
        return px[i], px[i + 1], px[i + 2]
    def runs(y, test):
        out, start = [], None
        for x in range(width + 1):
            inside = x < width and test(at(x, y))
            if inside and start is None:
                start = x
            elif not inside and start is not None:
                out.append((start, x))
                start = None
        return out
    # The "Ouvrir PDF" button: the topmost run of the theme's button blue (#1F6AA5) that starts
    # in the left tenth of the screen; the sidebar's buttons span its column.
    blue = lambda c: abs(c[0] - 0x1F) < 8 and abs(c[1] - 0x6A) < 8 and abs(c[2] - 0xA5) < 8
    button = None
    for y in range(height):
        found = [r for r in runs(y, blue) if r[0] < width // 10 and r[1] - r[0] >= 60]
        if found:
            button = found[0][1] - found[0][0]
            break
    # The black square: the widest run of black with white on both sides.
    black = lambda c: max(c) < 16
    square, square_row, square_x = 0, None, None
    for y in range(0, height, 2):
        for a, b in runs(y, black):
            if b - a > square and a > 0 and b < width and min(at(a - 1, y)) > 200 and min(at(b, y)) > 200:
                square, square_row, square_x = b - a, y, (a, b)
    # Its edges across the rows through its middle: every pixel within two of an edge is black
    # or white, none grey (a picture enlarged after drawing has grey edges).
    grey = 0
    if square_row is not None:
        a, b = square_x
        for y in range(square_row - 20, square_row + 20):
            for x in list(range(a - 2, a + 2)) + list(range(b - 2, b + 2)):
                if 0 <= y < height and 0 <= x < width and 40 < max(at(x, y)) < 215:
                    grey += 1
    return {"button": button, "square": square, "grey": grey}

low, high = measure(sys.argv[1]), measure(sys.argv[2])
print(f"96 dpi: {low}; 144 dpi: {high}")
problems = []
if not low["button"] or not high["button"]:
    problems.append("the sidebar's Open button was not found")
elif not 1.4 <= high["button"] / low["button"] <= 1.6:
    problems.append(f"the sidebar's button is {high['button']} px at 144 dpi and {low['button']} px at 96 dpi, not 1.5 times as wide")
if low["square"] != 100:
    problems.append(f"at 96 dpi the 100-point square is {low['square']} px wide")
if high["square"] != 150:
    problems.append(f"at 144 dpi the 100-point square is {high['square']} px wide, not 150: the page is not drawn in the screen's pixels")
if low["grey"] or high["grey"]:
    problems.append(f"the square's edges have grey pixels ({low['grey']} at 96 dpi, {high['grey']} at 144 dpi)")
if problems:
    sys.exit("check-windows-dpi: " + "; ".join(problems))
EOF
