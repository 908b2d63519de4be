#!/usr/bin/env bash
# The window opens where the player left it: two runs on one profile under a window manager
# (Xvfb and openbox, which frames the window with a title bar) keep the same place.
#   window_place.sh OVERTAKE_BINARY
set -uo pipefail
bin="$1"
command -v Xvfb >/dev/null && command -v openbox >/dev/null || { echo "no Xvfb or openbox: skipped"; exit 77; }
work="$(mktemp -d)"
xvfb=""; wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# A display number no one else uses, chosen by the server itself.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
# The runs come after openbox has taken the display (it runs its startup command then),
# or on a loaded machine they would be placed by a bare X server, with no frame to keep.
openbox --sm-disable --startup "touch '$work/wm-ready'" >"$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 200); do [ -e "$work/wm-ready" ] && break; sleep 0.05; done
[ -e "$work/wm-ready" ] || { echo "openbox did not start"; cat "$work/openbox.log"; exit 1; }
place() { python3 -c 'import json,sys; w=json.load(open(sys.argv[1]))["window"]; print(w["x"], w["y"], w["width"], w["height"])' "$work/profile/settings.json"; }
mkdir -p "$work/profile"
# First run: placed by the window manager; then moved to a place of our own.
printf '{"format": 1, "window": {"width": 800, "height": 450, "x": 200, "y": 150, "fullscreen": false}}\n' >"$work/profile/settings.json"
for run in 1 2 3; do
  SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null timeout 30 "$bin" --windowed --scene TelaPlay --frames 40 --profile "$work/profile" >"$work/run$run.log" 2>&1 ||
    { echo "run $run failed"; cat "$work/run$run.log"; exit 1; }
  eval "p$run=\"$(place)\""
done
echo "kept place after each run: [$p1] [$p2] [$p3]"
[ "$p1" = "200 150 800 450" ] && [ "$p2" = "$p1" ] && [ "$p3" = "$p1" ] || { echo "the window moved between runs"; exit 1; }
