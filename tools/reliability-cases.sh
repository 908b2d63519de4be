#!/usr/bin/env bash
# Runs every hostile case of docs/reliability.md against a built game and prints its row:
# exit status, the first line of the message, wall time and peak resident memory.
#   tools/reliability-cases.sh [BUILD_DIR]     (default: build)
set -uo pipefail
build="${1:-build}"
bin="$(cd "$build" && pwd)/overtake"
[ -x "$bin" ] || { echo "no $bin: build first"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"
cp -r "$build/data/assets" "$work/data/" 2>/dev/null
[ -d "$build/data/fonts" ] && cp -r "$build/data/fonts" "$work/data/"
mkdir -p "$work/data/scenes/prefabs"
scene() { printf '%s' "$2" > "$work/data/scenes/$1.json"; }
repeat() { local s="$1" n="$2" out=""; out=$(printf "%${n}s" | sed "s/ /$s/g"); printf '%s' "$out"; }

# Scenes
scene Stoi '{"objects":[{"name":"P","components":[{"type":"FinalPainelPontos","digKms":"X{0..4294967296}"}]}]}'
scene Fifty '{"objects":[{"name":"P","components":[{"type":"FinalPainelPontos","digKms":"X{0..50000000}"}]}]}'
scene Product '{"objects":[{"name":"P","components":[{"type":"FinalPainelPontos","digKms":"X{0..999}{0..999}{0..99}"}]}]}'
scene IntEnd '{"objects":[{"name":"P","components":[{"type":"FinalPainelPontos","digKms":"X{2147483640..2147483647}"}]}]}'
python3 - "$work/data/scenes" <<'EOF'
import sys
d = sys.argv[1]
open(d + "/Arrays.json", "w").write('{"objects":' + "[" * 150000 + "]" * 150000 + "}")
open(d + "/Children50k.json", "w").write('{"objects":[' + '{"name":"C","children":[' * 50000 + "]}" * 50000 + "]}")
open(d + "/Children5k.json", "w").write('{"objects":[' + '{"name":"C","children":[' * 5000 + "]}" * 5000 + "]}")
for level in range(7):
    body = '{"name":"Leaf"}' if level == 6 else \
        '{"name":"N","children":[{"name":"K{i}","repeat":10,"prefab":"P%d"}]}' % (level + 1)
    open(d + "/prefabs/P%d.json" % level, "w").write(body)
open(d + "/Fan.json", "w").write('{"objects":[{"name":"Root","prefab":"P0"}]}')
EOF
# Assets
mkdir -p "$work/data/assets/sounds" "$work/data/assets/textures"
{
  printf 'otsong 1\nrate 22050\nbpm 120\ntpb 4\nlen 4000\npeak 0.5\nvoice 0 square 0.3 0 0.01 0.05 0.7 590 0.5 0\n'
  for i in $(seq 0 299); do printf 'n 0 %d 8 60 1\n' "$i"; done
} > "$work/data/assets/sounds/slow.song"
printf 'otsong 1\nrate 22050\nbpm 120\ntpb 4\nlen 64\npeak 0.5\nvoice 0 square nan 0 0.01 0.05 0.7 0.05 0.5 0\nn 0 0 4 60 1\n' \
  > "$work/data/assets/sounds/nan.song"
scene Slow '{"objects":[{"name":"A","audio":{"clip":"slow","playOnStart":true}}]}'
scene NaNSong '{"objects":[{"name":"A","audio":{"clip":"nan","playOnStart":true}}]}'
python3 - "$work/data/assets" <<'EOF'
import sys, struct, zlib
d = sys.argv[1]
def chunk(k, b): return struct.pack(">I", len(b)) + k + b + struct.pack(">I", zlib.crc32(k + b) & 0xffffffff)
w = h = 16000
raw = zlib.compress(b"\0" * (1 + w * 4) * 16)  # the first rows only: the size is in the header
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) + chunk(b"IDAT", raw) + chunk(b"IEND", b"")
open(d + "/textures/huge.png", "wb").write(png)
n = 1 << 30
hdr = b"RIFF" + struct.pack("<I", 36 + n) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, 22050, 44100, 2, 16) + b"data" + struct.pack("<I", n)
with open(d + "/sounds/big.wav", "wb") as f:
    f.write(hdr)
    f.truncate(len(hdr) + n)
EOF
scene HugePng '{"objects":[{"name":"A","renderer":{"texture":"huge"}}]}'
scene BigWav '{"objects":[{"name":"A","audio":{"clip":"big"}}]}'
# Scripts and recordings
printf '0 key W down\n5 text \\s\n6 text \\x23\n' > "$work/space.txt"
"$bin" --headless --scene TesteGUI --frames 8 --input "$work/space.txt" --record "$work/typed.rec" >/dev/null 2>&1
"$bin" --headless --scene PlayCarComum --frames 120 --record "$work/full.rec" >/dev/null 2>&1
head -c $(( $(wc -c < "$work/full.rec") - 7 )) "$work/full.rec" > "$work/cut.rec"
printf '0 dt 0\n1 dt 0\n' > "$work/dt0.txt"
printf '9223372036854775807 key W down\n' > "$work/frame.txt"
printf '0 touch 4294967297 began 10 10\n' > "$work/touch.txt"
printf '0 \033[31mred\007 key W down\n' > "$work/binary.txt"
truncate -s 218M "$work/huge.txt"
cp "$work/full.rec" "$work/old.rec" && sed -i 's/^0 version .*/0 version 0.0.1/' "$work/old.rec"
: > "$work/script.txt"

# Recordings that ask for more than their size (a board replays strangers' files)
python3 - "$work" <<'EOF2'
import sys
w = sys.argv[1]
open(w + "/brackets.rec", "w").write("0 settings " + "[" * (60 << 20) + "\n")
open(w + "/touches.rec", "w").write("".join("0 touch %d began 1 1\n" % i for i in range(200000)))
open(w + "/billion.rec", "w").write("1000000000 dt 0.0166666675\n")
EOF2
# Pictures named .png in another format the image library reads
printf 'P6\n8192 2048\n255\n' > "$work/data/assets/textures/pnm.png"
scene Pnm '{"objects":[{"name":"A","renderer":{"texture":"pnm"}}]}'
# Kept files: a profile with what another user or a killed game left in it
prof="$work/profile"
mkdir -p "$prof" && chmod 0777 "$prof"
printf 'the victim\n' > "$work/victim"
ln -s "$work/victim" "$prof/settings.json.tmp"
mkfifo "$prof/records.json.tmp"
printf 'half a file' > "$prof/records.json.tmp-deadbeef"
printf '{"format": 18446744073709551615}' > "$prof/settings.json"
printf '{' > "$prof/records.json" && printf 'older' > "$prof/records.json.bad"
ln -s "$work/victim" "$work/rec.rec.tmp"

row() {  # label, then the arguments
  local label="$1"; shift
  local out status
  out=$( { /usr/bin/time -f "TIME %e %M" timeout 120 "$bin" "$@" >/dev/null; } 2>&1 )
  status=$?
  local t m msg
  t=$(printf '%s\n' "$out" | awk '/^TIME/ {print $2}')
  m=$(printf '%s\n' "$out" | awk '/^TIME/ {printf "%.0f", $3/1024}')
  msg=$(printf '%s\n' "$out" | grep -v '^TIME' | grep -v 'Command exited' | head -1 | sed "s|$work|…|g" | cut -c1-200)
  printf '| %s | %s | %s | %s s | %s MB |\n' "$label" "$status" "${msg:-—}" "$t" "$m"
}
rowsh() {  # label, then a shell command whose first line on stderr is the message
  local label="$1"; shift
  local out status t m msg
  out=$( { /usr/bin/time -f "TIME %e %M" timeout 120 bash -c "$1" >/dev/null; } 2>&1 )
  status=$?
  t=$(printf '%s\n' "$out" | awk '/^TIME/ {print $2}')
  m=$(printf '%s\n' "$out" | awk '/^TIME/ {printf "%.0f", $3/1024}')
  msg=$(printf '%s\n' "$out" | grep -v '^TIME' | grep -v 'Command exited' | head -1 | sed "s|$work|…|g" | cut -c1-200)
  printf '| %s | %s | %s | %s s | %s MB |\n' "$label" "$status" "${msg:-—}" "$t" "$m"
}
h="--headless --data $work/data --frames 2"
echo "| case | exit | message | time | peak memory |"
echo "|---|---|---|---|---|"
row '`digKms{0..4294967296}`' $h --scene Stoi
row '`X{0..50000000}`' $h --scene Fifty
row '`X{0..999}{0..999}{0..99}`' $h --scene Product
row '`X{2147483640..2147483647}`' $h --scene IntEnd
row '150k nested arrays (300 KB)' $h --scene Arrays
row '50k nested `children`' $h --scene Children50k
row '5,000 nested `children` (149 KB)' $h --scene Children5k
row '7-level prefab fan-out, `repeat 10`' $h --scene Fan
row '`.song`, release 590 s, 300 notes' $h --scene Slow
row '`.song` with a NaN volume' $h --scene NaNSong
row 'PNG of 16000 × 16000' $h --scene HugePng
row 'WAV of 1 GB (header read)' $h --scene BigWav
row 'typed Space and `#`, recorded and replayed' --headless --replay "$work/typed.rec"
row 'recording cut mid-line' --headless --replay "$work/cut.rec"
row 'recorded `dt 0`' --headless --replay "$work/dt0.txt" --dump last
row 'recording of another version' --headless --replay "$work/old.rec"
row '`--record /dev/full`' --headless --frames 2 --record /dev/full
row '`--screenshot 1:/dev/full`' --headless --frames 2 --screenshot 1:/dev/full
row 'screenshot past `--frames`' --headless --frames 2 --screenshot 5:"$work/x.png"
row 'two screenshots of one frame' --headless --frames 2 --screenshot 1:"$work/a.png" --screenshot 1:"$work/b.png"
row '`--record X --input X`' --headless --frames 2 --input "$work/script.txt" --record "$work/script.txt"
row '`--replay` of a folder' --headless --replay "$work"
row '`--replay /dev/zero`' --headless --replay /dev/zero
row 'script of 218 MB' --headless --input "$work/huge.txt"
row 'frame 9223372036854775807' --headless --input "$work/frame.txt"
row 'touch id 4294967297' --headless --input "$work/touch.txt"
row 'terminal escapes in a script' --headless --input "$work/binary.txt"
row 'missing `--data` folder' --headless --data "$work/nowhere"
row '`0 settings` and 60 MB of `[`' --headless --replay "$work/brackets.rec"
row '200,000 touches begun in one frame' --headless --replay "$work/touches.rec"
row '`1000000000 dt 0.0166666675` (27 bytes)' --headless --replay "$work/billion.rec"
row 'a PNM picture named `.png`' $h --scene Pnm
row '`--headless=1`' --headless=1 --frames 1
row '`--fullscreen=no`' --fullscreen=no
row '`--seed` given twice' --headless --seed 1 --seed 2 --frames 1
row '`--screenshot 1:/proc/version`' --headless --frames 2 --screenshot 1:/proc/version
rowsh 'a profile folder others can write, with a link, a FIFO and a dead game'"'"'s file at the temporary names, a bad records file beside an older `.bad`, format 2⁶⁴−1' \
  "log=\$('$bin' --headless --frames 2 --profile '$prof' --dump 0 | python3 -c 'import json,sys; print(\" / \".join(l.split(\"/\")[-1] for l in json.load(sys.stdin)[\"log\"]))'); echo \"folder \$(stat -c %a '$prof'); in it: \$(ls '$prof' | tr '\\n' ' '); victim: \$(cat '$work/victim'); log: \$log\" >&2"
rowsh 'a link at the recording'"'"'s `FILE.tmp`' "'$bin' --headless --frames 30 --record '$work/rec.rec' && echo \"victim: \$(cat '$work/victim'); recording: \$(wc -l < '$work/rec.rec') lines\" >&2"
if [ "$(id -u)" -eq 0 ]; then
  mkdir -p "$work/tiny" && mount -t tmpfs -o size=4k tmpfs "$work/tiny" &&
    rowsh '`--record` onto a full disk' "m=\$('$bin' --headless --scene PlayCarComum --frames 600 --record '$work/tiny/r.rec' 2>&1 >/dev/null); s=\$?; echo \"files left: \$(ls -A '$work/tiny' | wc -l); \$m\" >&2; exit \$s"
  umount "$work/tiny" 2>/dev/null
fi
rowsh 'two games ending together on one profile, 100 rounds' "'$build/tests/test_state' --gtest_filter='KeptFiles.Two*' | grep -E 'PASSED|FAILED' >&2"
if command -v Xvfb >/dev/null && command -v openbox >/dev/null; then
  rowsh 'the window opened three times under a window manager' "'$(dirname "$0")/../tests/window/window_place.sh' '$bin' >&2"
fi
if [ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null; then
  # Two moves of the window a moment apart: the second is still waiting to be written (at
  # most one write a second) when the hangup comes.
  rowsh 'SIGHUP to the window just after a settings change' "OVERTAKE_PROFILE='$work/hup' SDL_AUDIODRIVER=dummy '$bin' --windowed --scene TelaPlay 2>/dev/null & p=\$!; sleep 2; wid=\$(xdotool search --pid \$p | tail -1); xdotool windowmove \$wid 100 100; sleep 0.3; xdotool windowmove \$wid 300 200; sleep 0.2; kill -HUP \$p; wait \$p; s=\$?; echo \"exit \$s; kept: \$(python3 -c 'import json,sys; w=json.load(open(sys.argv[1]))[\"window\"]; print(w[\"x\"], w[\"y\"])' '$work/hup/settings.json')\" >&2; exit \$s"
fi
site="$work/site" && mkdir -p "$site" && printf '<!doctype html>' > "$site/index.html" && printf 'plain' > "$site/app.js" && ln -s /etc/passwd "$site/app.js.br"
python3 "$(dirname "$0")/web/serve.py" "$site" --port 18731 --quiet >/dev/null 2>&1 & srv=$!
sleep 0.5
rowsh '`serve.py`: `app.js.br -> /etc/passwd`' "echo \"\$(curl -s -H 'Accept-Encoding: br' http://127.0.0.1:18731/app.js)\" >&2"
rowsh '`serve.py`: a silent client' "exec 3<>/dev/tcp/127.0.0.1/18731; s=\$(date +%s); cat <&3 >/dev/null; echo \"closed by the server after \$(( \$(date +%s) - s )) s\" >&2"
rowsh '`serve.py`: `Range: bytes=0-3`' "curl -s -D - -o /dev/null -H 'Range: bytes=0-3' http://127.0.0.1:18731/index.html | head -1 >&2"
kill $srv 2>/dev/null
