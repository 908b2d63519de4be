#!/bin/sh
# Screenshots of the options screen in English and Portuguese on four screen shapes
# (phone, laptop, 4:3 tablet, wide phone), into docs/. Portuguese is chosen by a tap on its
# tick box, found from the settings panel's layout: at 1.5 of the half width, 0.375 of the
# half height above the middle.
#   tools/options-screenshots.sh [build dir] [docs dir]
set -eu
build=${1:-build}
docs=${2:-docs}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for shape in 800x480 1280x720 1024x768 2400x1080; do
    w=${shape%x*}
    h=${shape#*x}
    hw=$((w / 2))
    hh=$((h / 2))
    # The Portuguese tick box, in touch pixels (from the bottom left).
    x=$((hw + hw / 2 + 12))
    y=$((h - (hh - hh * 3 / 8 + 25)))
    printf '2 touch 1 began %s %s\n3 touch 1 ended %s %s\n' "$x" "$y" "$x" "$y" > "$tmp/pt.txt"
    "$build/overtake" --headless --scene TelaOptions --frames 40 --screen "$shape" \
        --screenshot "39:$docs/options-controls-en-$shape.png" > /dev/null
    "$build/overtake" --headless --scene TelaOptions --frames 40 --screen "$shape" --input "$tmp/pt.txt" \
        --screenshot "39:$docs/options-controls-pt-$shape.png" > /dev/null
done
