#!/usr/bin/env bash
# In Ardour 7 (Debian's "ardour", run headless through its Lua runner with
# the dummy audio backend): a program picked from Ardour's preset list for the
# built VST3 and then edited keeps its values when the session is saved and
# loaded again in a new process. Ardour applies the remembered program, then
# restores the plug-in's state, then runs audio: the values the plug-in
# reports for the program change must not come back over the restore.
#
# usage: ArdourProgramReload.sh <VST3 bundle>
#        DISABLED=1 ArdourProgramReload.sh ...   the plug-in switched off in
#        Ardour before the save (its host bypass on while the session loads)
# Exits 77 (skipped) when Ardour is not installed.
set -euo pipefail

bundle="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
runner="$(ls /usr/bin/ardour*-lua 2> /dev/null | head -1 || true)"
scanner="$(ls /usr/lib/ardour*/ardour-vst3-scanner 2> /dev/null | head -1 || true)"
if [ -z "$runner" ] || [ -z "$scanner" ]; then
    echo "Ardour is not installed (apt-get install ardour)" >&2
    exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
# The copy keeps its time: Ardour scans a bundle only when it is newer than
# its cache.
mkdir -p "$HOME/.vst3" && cp -a "$bundle" "$HOME/.vst3/"
LD_LIBRARY_PATH="$(dirname "$scanner")" "$scanner" -f "$HOME/.vst3/$(basename "$bundle")" > "$work/scan.log" 2>&1 \
    || { echo "Ardour's VST3 scanner failed:" >&2; cat "$work/scan.log" >&2; exit 1; }
# The class id the plug-in gives Ardour (the "uid" of its scan).
VST3_UID="$(grep -o 'uid="[0-9A-F]*"' "$HOME"/.cache/ardour*/vst/*.v3i | head -1 | cut -d'"' -f2)"
export VST3_UID SESSDIR="$work/session"

set_line="$(PHASE=make "$runner" "$here/ArdourProgramReload.lua" 2> /dev/null | sed -n 's/^set: *//p')"
loaded_line="$(PHASE=check "$runner" "$here/ArdourProgramReload.lua" 2> /dev/null | sed -n 's/^loaded: *//p')"
echo "set:    $set_line"
echo "loaded: $loaded_line"
if [ -z "$set_line" ] || [ "$set_line" != "$loaded_line" ]; then
    echo "the program's values changed over the session reload" >&2
    exit 1
fi
