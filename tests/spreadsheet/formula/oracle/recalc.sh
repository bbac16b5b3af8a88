#!/bin/bash
# recalc.sh INDIR OUTDIR: LibreOffice headless opens every workbook of INDIR, recalculating all
# formulas on load (a private profile whose OOXMLRecalcMode is 0), and saves it as xlsx to OUTDIR.
set -euo pipefail
in=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
mkdir -p "$profile/user"
cat > "$profile/user/registrymodifications.xcu" <<'XCU'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
XCU
cd "$in"
# A run that stops early (a crash of the office) leaves files out: they are tried again.
for attempt in 1 2 3; do
    todo=()
    for f in ./*.xlsx; do [ -e "$out/$(basename "$f")" ] || todo+=("$f"); done
    [ ${#todo[@]} -eq 0 ] && break
    soffice --headless --norestore "-env:UserInstallation=file://$profile" \
        --convert-to xlsx --outdir "$out" "${todo[@]}" >/dev/null 2>&1 || true
done
