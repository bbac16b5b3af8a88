#!/bin/bash
# Drives tools/svgeditor in a virtual X server with xdotool and checks what a user sees and saves:
# drawing, grip drags, rubber bands, arc sweep, wheel zoom, pan, saving, the clipboard, a use
# element with undo, and CPU while a three-point circle waits. Screenshots of the rotate and
# polar-array previews at zoom 2 (with their results) go to OUTDIR (default docs/screens).
# Needs Xvfb, xdotool, xclip, imagemagick and sysstat. Usage: showit.sh BUILD_DIR [OUTDIR]
set -u
BUILD=${1:?usage: showit.sh BUILD_DIR [OUTDIR]}
OUT=${2:-$(dirname "$0")/../../docs/screens}
EDITOR=$BUILD/tools/svgeditor/svgeditor
WORK=$(mktemp -d)
FAIL=0
mkdir -p "$OUT"

# A display number no other X server holds.
for n in $(seq 90 140); do [ -e /tmp/.X$n-lock ] || { DISP=$n; break; }; done
Xvfb :$DISP -screen 0 1024x768x24 >/dev/null 2>&1 &
XPID=$!
export DISPLAY=:$DISP
EPID=
cleanup() {
    [ -n "$EPID" ] && kill "$EPID" 2>/dev/null
    kill "$XPID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
sleep 1

check() { # check NAME CONDITION-RESULT
    if [ "$2" = 0 ]; then echo "ok   $1"; else echo "FAIL $1"; FAIL=1; fi
}
start() { # start FILE [ARGS...]: the editor on FILE, its output in $WORK/log
    [ -n "$EPID" ] && kill "$EPID" 2>/dev/null && wait "$EPID" 2>/dev/null
    "$EDITOR" "$@" --trace >"$WORK/log" 2>&1 &
    EPID=$!
    sleep 1.5
}
type_line() { xdotool type --delay 20 "$1"; xdotool key Return; sleep 0.3; }
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.3; }
drag() { # drag X1 Y1 X2 Y2 [modifier]
    [ -n "${5:-}" ] && xdotool keydown "$5"
    xdotool mousemove "$1" "$2" mousedown 1; sleep 0.1
    xdotool mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2)); sleep 0.1
    xdotool mousemove "$3" "$4"; sleep 0.1
    xdotool mouseup 1; sleep 0.3
    [ -n "${5:-}" ] && xdotool keyup "$5"
}
save() { xdotool key ctrl+s; sleep 0.5; }
last_grips() { grep '^grips:' "$WORK/log" | tail -1; }
last_sel() { grep '^selection:' "$WORK/log" | tail -1; }

echo '<svg xmlns="http://www.w3.org/2000/svg" width="600" height="400"/>' >"$WORK/empty.svg"

# A rectangle by two clicks, then its corner grip dragged.
start "$WORK/empty.svg" --out "$WORK/r.svg"
type_line R
click 10 20
xdotool mousemove 40 60; sleep 0.2
click 40 60
save
grep -q '<rect id="[a-z0-9]*" x="10" y="20" width="30" height="40" stroke="black" fill="#80b3ff"' "$WORK/r.svg"
check "R: rect x 10 y 20 width 30 height 40 fill #80B3FF" $?
click 20 30
[ "$(last_grips)" = "grips: (10,20) (40,20) (10,60) (40,60)" ]
check "grips at the corners" $?
drag 40 60 50 65
save
grep -q 'width="40" height="45"' "$WORK/r.svg"
check "grip drag (40,60) -> (50,65): 40 x 45" $?

# Ctrl keeps the aspect: 100 x 50 dragged to 120 x 80 becomes 160 x 80.
cat >"$WORK/aspect.svg" <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" width="600" height="400"><rect id="r" x="0" y="0" width="100" height="50" fill="#80b3ff"/></svg>
EOF
start "$WORK/aspect.svg" --out "$WORK/aspect-out.svg"
click 50 25
drag 100 50 120 80 ctrl
save
grep -q 'width="160" height="80"' "$WORK/aspect-out.svg"
check "Ctrl grip drag keeps the aspect: 160 x 80" $?

# Rubber bands: from the right a crossing band, from the left a window band.
cat >"$WORK/two.svg" <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" width="600" height="400"><rect id="a" x="20" y="20" width="40" height="30" fill="#ff0000"/><rect id="b" x="150" y="150" width="100" height="40" fill="#00ff00"/></svg>
EOF
start "$WORK/two.svg"
drag 200 200 1 1
[ "$(last_sel)" = "selection: a b" ]
check "band (200,200) -> (0,0) takes what it touches" $?
click 400 300
drag 1 1 200 200
[ "$(last_sel)" = "selection: a" ]
check "band (0,0) -> (200,200) takes what lies inside" $?

# The arc's sweep grip (at start + sweep = 45 degrees) dragged to 90 degrees clockwise.
start "$WORK/empty.svg" --out "$WORK/arc.svg"
xdotool key F9; sleep 0.2 # snap off: the release point is exact
for l in A 200,200 50 0 45; do type_line $l; done
drag 235 235 200 250
save
grep -o '<path[^>]*>\|<[a-z:]*arc[^>]*>' "$WORK/arc.svg"
/usr/bin/python3 - "$(last_grips)" <<'PY'
import math, re, sys
pts = [tuple(map(float, p)) for p in re.findall(r"\(([-0-9.e]+),([-0-9.e]+)\)", sys.argv[1])]
d = min(math.hypot(x - 200, y - 250) for x, y in pts)
print("nearest grip to the release point: %.2f px" % d)
sys.exit(0 if d <= 2 else 1)
PY
check "sweep grip rebuilt within 2 px of the release point" $?

# Wheel zoom, pan, and a save that equals the loaded file.
start "$WORK/r.svg" --out "$WORK/r2.svg"
xdotool mousemove 300 300 click 5; sleep 0.3
grep -q 'view: zoom 1.25 offset 0,0' "$WORK/log"
check "wheel down zooms x1.25" $?
xdotool click 4; sleep 0.3
[ "$(grep '^view:' "$WORK/log" | tail -1)" = "view: zoom 1 offset 0,0" ]
check "wheel up zooms x0.8" $?
xdotool key ctrl+Left ctrl+Up; sleep 0.3
[ "$(grep '^view:' "$WORK/log" | tail -1)" = "view: zoom 1 offset 100,100" ]
check "Ctrl+arrows pan" $?
save
cmp -s "$WORK/r.svg" "$WORK/r2.svg"
check "Ctrl+S after zoom and pan writes the loaded file again" $?

# The clipboard: Ctrl+C puts only the selected rect there, Ctrl+V adds a copy.
start "$WORK/two.svg" --out "$WORK/two-out.svg"
click 30 30
xdotool key ctrl+c; sleep 0.3
CLIP=$(xclip -selection clipboard -t image/x-inkscape-svg -o 2>/dev/null)
echo "$CLIP" | grep -q 'id="a"' && ! echo "$CLIP" | grep -q 'id="b"'
check "Ctrl+C: an SVG with only the selected rect" $?
xdotool key ctrl+v; sleep 0.3
save
[ "$(grep -o '<rect ' "$WORK/two-out.svg" | wc -l)" = 3 ]
check "Ctrl+V adds a copy" $?

# A use element: no grips, no error; a drag then Ctrl+Z restores the drawing.
cat >"$WORK/use.svg" <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="600" height="400"><defs><rect id="s" x="0" y="0" width="40" height="40" fill="#0000ff"/></defs><use id="u" xlink:href="#s" x="100" y="100"/></svg>
EOF
start "$WORK/use.svg" --out "$WORK/use-out.svg"
save
cp "$WORK/use-out.svg" "$WORK/use-before.svg"
click 120 120
[ "$(last_sel)" = "selection: u" ] && [ "$(last_grips)" = "grips:" ]
check "use: selected without grips" $?
drag 120 120 160 150
xdotool key ctrl+z; sleep 0.3
save
cmp -s "$WORK/use-before.svg" "$WORK/use-out.svg" && ! grep -qi error "$WORK/log"
check "use: drag then Ctrl+Z restores the drawing" $?

# CPU while a three-point circle waits for its third point.
start "$WORK/empty.svg"
type_line C3
click 100 100
click 200 100
xdotool mousemove 150 60; sleep 0.5
CPU=$(LC_ALL=C pidstat -p "$EPID" 1 5 | awk '/Average/ {print $8}')
/usr/bin/python3 -c "import sys; sys.exit(0 if float('${CPU:-100}') < 5 else 1)"
check "CPU while the three-point circle waits: ${CPU}%" $?

# Previews at zoom 2: rotate and polar array, each with its result.
cat >"$WORK/star.svg" <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" width="600" height="400"><polygon id="p" points="60,40 70,60 90,60 75,72 80,92 60,80 40,92 45,72 30,60 50,60" fill="#ff8040" stroke="#000000"/></svg>
EOF
start "$WORK/star.svg" --zoom 2
click 120 130 # the star's middle, at zoom 2
type_line Rotate
click 200 200 # centre (100, 100)
xdotool mousemove 200 300; sleep 0.5 # 90 degrees clockwise
import -window root -crop 420x420+0+0 "$OUT/editor-rotate-preview.png"
click 200 300
import -window root -crop 420x420+0+0 "$OUT/editor-rotate-result.png"

start "$WORK/star.svg" --zoom 2
click 120 130
for l in PA 6 y 150,110 70 30; do type_line $l; done
# The sweep: 120 degrees on from the start angle 30, at 150 degrees about the centre (300, 220).
xdotool mousemove 179 290; sleep 0.5
import -window root -crop 560x460+0+0 "$OUT/editor-polar-preview.png"
xdotool click 1; sleep 0.5
import -window root -crop 560x460+0+0 "$OUT/editor-polar-result.png"

exit $FAIL
