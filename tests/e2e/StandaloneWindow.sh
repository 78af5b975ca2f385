#!/usr/bin/env bash
# The built Standalone starts on the X display it is given and shows the
# plug-in's window: a viewable top-level window named "Torvane XR7114" the size
# of the editor (plus the Standalone's title and notice bars), with the
# artwork drawn. Screenshots for review go into the snapshot folder:
# standalone-screen.png (the whole display, ImageMagick's import -window root)
# and standalone-window.png (the window alone).
#
# usage: StandaloneWindow.sh <Standalone executable> <snapshot folder>
# Exits 77 (skipped) without a display.
#
# The Standalone runs with a temporary home, so it writes its settings, the
# editor's settings file and any presets there. JUCE's Standalone ignores X
# protocol errors, so it runs under a bare X server with no window manager.
set -euo pipefail

app="$1"
snapshots="$2"

if [ -z "${DISPLAY:-}" ]; then
    echo "no display: run under xvfb-run" >&2
    exit 77
fi
for tool in xwininfo import identify; do
    command -v "$tool" > /dev/null || { echo "missing $tool (x11-utils, imagemagick)" >&2; exit 1; }
done

home="$(mktemp -d)"
pid=""
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2> /dev/null; then
        kill "$pid" 2> /dev/null || true
        wait "$pid" 2> /dev/null || true
    fi
    rm -rf "$home"
}
trap cleanup EXIT

HOME="$home" XDG_CONFIG_HOME= XDG_DOCUMENTS_DIR= "$app" > "$home/standalone.log" 2>&1 &
pid=$!

# The window, by its name: "0x400006 "Torvane XR7114": (...)  327x558+349+105 ...".
window=""
for _ in $(seq 1 200); do
    kill -0 "$pid" 2> /dev/null || { echo "the Standalone ended:"; cat "$home/standalone.log"; exit 1; }
    window="$(xwininfo -root -tree | awk '/"Torvane XR7114": \(/ { print $1; exit }')"
    if [ -n "$window" ] && xwininfo -id "$window" | grep -q "Map State: IsViewable"; then
        break
    fi
    window=""
    sleep 0.1
done
[ -n "$window" ] || { echo "no viewable window named Torvane XR7114 appeared"; exit 1; }

info="$(xwininfo -id "$window")"
width="$(awk '/Width:/ { print $2 }' <<< "$info")"
height="$(awk '/Height:/ { print $2 }' <<< "$info")"
echo "window $window: ${width} x ${height}"

# The editor is 325 x 500; the Standalone adds a border, its title bar and
# the notice that audio input is muted.
if [ "$width" -lt 325 ] || [ "$width" -gt 345 ] || [ "$height" -lt 500 ] || [ "$height" -gt 620 ]; then
    echo "the window is not the size of the editor"
    exit 1
fi

# Let the editor's first timer ticks and the first paint happen.
sleep 1
kill -0 "$pid" 2> /dev/null || { echo "the Standalone ended:"; cat "$home/standalone.log"; exit 1; }

mkdir -p "$snapshots"
import -window root "$snapshots/standalone-screen.png"
import -window "$window" "$snapshots/standalone-window.png"
echo "screenshots: $snapshots/standalone-screen.png, $snapshots/standalone-window.png"

# The artwork is drawn: a blank or one-colour window has only a few colours.
colours="$(identify -format '%k' "$snapshots/standalone-window.png")"
echo "colours in the window: $colours"
if [ "$colours" -lt 500 ]; then
    echo "the window shows no artwork"
    exit 1
fi

kill -0 "$pid" 2> /dev/null || { echo "the Standalone ended:"; cat "$home/standalone.log"; exit 1; }
