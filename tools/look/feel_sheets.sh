#!/usr/bin/env bash
# Contact sheets of how the race feels, at 1280x720 and 2400x1080 (a 6.5" phone lying down):
# every scenery phase held and driven into, a light, a medium and a heavy crash (8 frames
# each, from the impact), 30 consecutive frames in a curve at speed, and the turn of a day
# in English and Portuguese. Needs ImageMagick (montage) and a build with look_shots.
#
#   tools/look/feel_sheets.sh [BUILD] [OUT] [NAME]   # OUT/feel-phases-NAME-1280.jpg, ...
set -euo pipefail
cd "$(dirname "$0")/../.."
B=${1:-build}
OUT=${2:-build/look}
NAME=${3:-after}
command -v montage >/dev/null || { echo "feel_sheets.sh needs ImageMagick's montage"; exit 1; }
L="$B/tools/look/look_shots"
G="$B/overtake"
mkdir -p "$OUT"
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
export LP_NUM_THREADS=${LP_NUM_THREADS:-3}
for size in 1280x720 2400x1080; do
    w=${size%x*}
    mkdir -p "$T/$w/held" "$T/$w/crash" "$T/$w/curve"
    "$L" held "$T/$w/held" "$size" >/dev/null &
    "$L" crash "$T/$w/crash" "$size" >/dev/null &
    "$L" curve 0.62 30 "$T/$w/curve" "$size" >/dev/null &
    wait
    m() { local out="${@: -1}"; montage "${@:1:$#-1}" -background '#222' "$out"; }
    m "$T/$w"/held/held*.png -tile 4x -geometry 480x+2+2 "$OUT/feel-phases-$NAME-$w.jpg"
    m "$T/$w"/crash/light*.png "$T/$w"/crash/medium*.png "$T/$w"/crash/heavy*.png -tile 8x -geometry 320x+1+1 \
        "$OUT/feel-crash-$NAME-$w.jpg"
    m "$T/$w"/curve/curve*.png -tile 6x -geometry 320x+1+1 "$OUT/feel-curve-$NAME-$w.jpg"
done
# The turn of a day in both languages (as a 6.5" phone shows it), where the build has the mode.
for lang in en pt; do
    mkdir -p "$T/day-$lang"
    if [ "$lang" = pt ]; then export OT_LOOK_LANG=pt; else unset OT_LOOK_LANG; fi
    if "$L" newday "$T/day-$lang" 2400x1080 >/dev/null 2>&1; then
        montage "$T/day-$lang"/newday*.png -tile 4x -geometry 600x+2+2 -background '#222' "$OUT/feel-newday-$NAME-$lang.jpg"
    fi
done
mogrify -quality 80 "$OUT"/feel-*-"$NAME"*.jpg
ls -l "$OUT"/feel-*-"$NAME"*.jpg
