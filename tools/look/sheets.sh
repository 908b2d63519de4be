#!/usr/bin/env bash
# Contact sheets of the game's look into docs/ (or OUT): every screen, the race at rest and in
# each scenery phase, 8 consecutive frames at 0.3, 0.6 and top speed, and a heavy crash.
# Needs ImageMagick (montage) and a build with look_shots.
#
#   tools/look/sheets.sh [BUILD] [OUT] [NAME]    # docs/look-screens-NAME.jpg, ... (NAME: after)
set -euo pipefail
cd "$(dirname "$0")/../.."
B=${1:-build}
OUT=${2:-docs}
NAME=${3:-after}
command -v montage >/dev/null || { echo "sheets.sh needs ImageMagick's montage"; exit 1; }
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
export LP_NUM_THREADS=${LP_NUM_THREADS:-4}
L="$B/tools/look/look_shots"
G="$B/overtake"
mkdir -p "$T/phases" "$T/s3" "$T/s6" "$T/s8" "$T/crash" "$T/screens" "$T/crop"
"$L" phases "$T/phases" >/dev/null & "$L" strip 0.3 "$T/s3" >/dev/null & "$L" strip 0.6 "$T/s6" >/dev/null &
"$L" strip 0.786 "$T/s8" >/dev/null & "$L" crash "$T/crash" >/dev/null & wait
printf '5 key Escape down\n6 key Escape up\n' > "$T/pause.txt"
shot() { "$G" --headless --scene "$1" --frames $(($2 + 1)) --screenshot "$2:$T/screens/$3.png" "${@:4}"; }
shot TelaIntro 40 1intro
shot TelaPlay 30 2menu
shot TelaOptions 60 3options
shot TelaCreditos 1800 4credits
shot PlayCarComum 30 5race
shot PlayCarComum 20 6pause --input "$T/pause.txt"
shot TelaGameOver 30 7gameover
m() { local out="${@: -1}"; montage "${@:1:$#-1}" -background '#222' "$out"; }
m "$T"/screens/*.png -tile 4x -geometry 400x225+2+2 "$OUT/look-screens-$NAME.jpg"
m "$T"/phases/*.png -tile 6x -geometry 320x180+2+2 "$OUT/look-phases-$NAME.jpg"
# The strips: the road's half of each frame, larger, 8 consecutive frames in two rows per speed.
for s in s3 s6 s8; do for f in "$T/$s"/strip*.png; do convert "$f" -crop 1280x400+0+320 +repage "$T/crop/$s-$(basename "$f")"; done; done
m "$T"/crop/s3-*.png "$T"/crop/s6-*.png "$T"/crop/s8-*.png -tile 4x -geometry 400x125+1+1 "$OUT/look-strips-$NAME.jpg"
for f in "$T"/crash/*.png; do convert "$f" -crop 560x300+360+300 +repage "$T/crop/$(basename "$f")"; done
m "$T"/crop/medium*.png "$T"/crop/heavy*.png -tile 8x -geometry 280x150+1+1 "$OUT/look-crash-$NAME.jpg"
mogrify -quality 78 "$OUT"/look-*-"$NAME".jpg
ls -l "$OUT"/look-*-"$NAME".jpg
