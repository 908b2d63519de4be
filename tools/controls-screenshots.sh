#!/bin/sh
# Screenshots of the controls, into docs/: the options screen in English and Portuguese on
# four screen shapes (phone, laptop, 4:3 tablet, wide phone), and the first race's hint of
# the controls for keys, pad and touch. Portuguese is chosen by a tap on its tick box,
# found from the settings panel's layout: at 1.5 of the half width, 0.375 of the half
# height above the middle.
#   tools/controls-screenshots.sh [build dir] [docs dir]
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
# The hint follows the input used last: a key, a pad trigger, a finger on the accelerator.
printf '1 key W down\n' > "$tmp/keys.txt"
printf '1 key Pad Right Trigger down\n' > "$tmp/pad.txt"
printf '1 touch 1 began 1000 100\n' > "$tmp/touch.txt"
for used in keys pad touch; do
    "$build/overtake" --headless --scene PlayCarComum --frames 60 --input "$tmp/$used.txt" \
        --screenshot "59:$docs/hint-$used-en.png" > /dev/null
done
