#!/bin/sh
# Remakes the block fonts carried in resources/fonts from fonts-liberation2 (Liberation Sans
# stands in for Arial, the face the templates use). A block's 16-bit offsets hold about a dozen
# small sizes, so each face comes in three blocks. usage: tools/mkbmpfont/make_fonts.sh BUILD_DIR
set -e
tool="$1/tools/mkbmpfont/mkbmpfont"
src=/usr/share/fonts/truetype/liberation2
out="$(dirname "$0")/../../resources/fonts"
small="6 7 8 9 10 11 12 14 16 18 20 24"
large="28 32 36"
huge="40 48"
mkdir -p "$out"
for face in Regular:0:arial Bold:1:arial-bold; do
  style=${face%%:*} rest=${face#*:}
  code=${rest%%:*} file=${rest#*:}
  "$tool" "$src/LiberationSans-$style.ttf" arial "$code" "$out/$file.qvbf" $small
  "$tool" "$src/LiberationSans-$style.ttf" arial "$code" "$out/$file-large.qvbf" $large
  "$tool" "$src/LiberationSans-$style.ttf" arial "$code" "$out/$file-huge.qvbf" $huge
done
