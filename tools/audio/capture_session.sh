#!/usr/bin/env bash
# Hears the game without a sound card: plays a scripted race in a window (SDL's offscreen
# video driver, no display needed) with OpenAL Soft's wave writer as the sound device, then
# measures the captured mix with measure_capture.py.
#
#   [DATA=folder] tools/audio/capture_session.sh [BINARY] [OUT.wav]
#
# The race: throttle from the start, the brake held for 1.5 s (its squeal is restarted every
# frame), throttle again, then steering onto the grass for 2 s (the grass rumble, restarted
# every frame), then back onto the road.
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN=${1:-build/overtake}
OUT=${2:-build/session.wav}
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
cat > "$T/race.txt" <<'IN'
0 key W down
240 key W up
240 key S down
330 key S up
330 key W down
450 key A down
570 key A up
570 key D down
600 key D up
719 key W up
IN
cat > "$T/alsoft.conf" <<CONF
[general]
drivers=wave
[wave]
file=$OUT
CONF
rm -f "$OUT"
SDL_VIDEODRIVER=offscreen ALSOFT_CONF="$T/alsoft.conf" ALSOFT_DRIVERS=wave LP_NUM_THREADS=2 \
  "$BIN" ${DATA:+--data "$DATA"} --scene PlayCarComum --replay "$T/race.txt" --frames 720 >/dev/null 2>"$T/err.txt" || { cat "$T/err.txt"; exit 1; }
[ -s "$OUT" ] || { echo "no sound was captured"; cat "$T/err.txt"; exit 1; }
python3 tools/audio/measure_capture.py "$OUT"
