#!/bin/sh
# Screenshots of the document view painting a template through the canvas and through the
# frame buffer, each in a real window under Xvfb, taken with ImageMagick's import.
# usage: tools/svgview/framebuf_shots.sh SVGVIEW TEMPLATE.svg OUTDIR
# writes OUTDIR/view-canvas.png and OUTDIR/view-framebuf.png
set -eu
if [ -z "${INNER:-}" ]; then
  INNER=1 exec xvfb-run -a -s "-screen 0 1000x760x24" "$0" "$@"
fi
view=$1 svg=$2 out=$3
mkdir -p "$out"
for mode in canvas framebuf; do
  flag=""
  [ "$mode" = framebuf ] && flag=--framebuf
  "$view" "$svg" $flag 2>/dev/null &
  pid=$!
  xdotool search --sync --onlyvisible --name "$(basename "$svg")" >/dev/null
  sleep 1 # let the first paint finish
  import -window root "$out/view-$mode.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done
