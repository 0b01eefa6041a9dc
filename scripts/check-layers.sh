#!/usr/bin/env bash
# The model library stays below the PDF and GUI layers: none of its sources, nor any header
# they reach, includes MuPDF, Tcl/Tk or a header of src/pdf or src/gui.
# Usage: check-layers.sh SOURCE_DIR FILE... (files relative to SOURCE_DIR, or absolute)
set -euo pipefail
root=$1
shift
src=$root/src
declare -A seen=()
queue=()
for f in "$@"; do
  case $f in /*) ;; *) f=$root/$f ;; esac
  queue+=("$f")
done
faults=0
while [ ${#queue[@]} -gt 0 ]; do
  f=${queue[0]}
  queue=("${queue[@]:1}")
  [ -n "${seen[$f]:-}" ] && continue
  seen[$f]=1
  while IFS= read -r line; do
    inc=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"$line")
    case $inc in
      mupdf/* | tcl.h | tk.h | tcl*/* | pdf/* | gui/*)
        echo "${f#"$root"/}: includes $inc"
        faults=$((faults + 1))
        ;;
      *)
        [ -f "$src/$inc" ] && queue+=("$src/$inc")
        ;;
    esac
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$f" || true)
done
if [ "$faults" -gt 0 ]; then
  echo "$faults include(s) of a layer above the model"
  exit 1
fi
echo "the model's ${#seen[@]} files include no layer above it"
