#!/usr/bin/env bash
# First a plain JUCE window left idle: its frame timer stops and a later repaint still reaches it.
# Then the editor in a real window: the built VST3 bundle hosted under Xvfb with audio running,
# a screenshot saved to build-release/artefacts/editor-window.png, then worked with xdotool (a
# band dragged, ">" clicked, Ctrl+Z pressed: the edit comes back; Tab, a click and Shift+Tab: the
# focus ring shows, hides and shows again), the plug-in unloaded cleanly. Then the CLAP's editor
# embedded in a plain X11 window by our CLAP host: with no audio running, a band dragged with
# xdotool reaches the host as a gesture with its values (through params.flush); with audio, at
# 700 x 280 and zoomed to 200%, the host asked for 1400 x 560 and the window grown to it
# (screenshot editor-window-clap-200.png). Last the Standalone: started, a band dragged, SIGTERM
# or SIGINT sent, started again: its settings are kept.
# Reuses the release build of stage 10.
set -euo pipefail
source tests/ci/common.sh

dir=$RELEASE_BUILD
cmake --build "$dir" --target brume2-window-test brume2-clap-window-test Brume2_VST3 Brume2_CLAP Brume2_Standalone \
    brume2_factory_presets
# BRUME2_WINDOW_BUNDLE picks another bundle, e.g. a Debug build, in which JUCE's leak detector
# is compiled in and reports on unload (Release compiles it out).
bundle=${BRUME2_WINDOW_BUNDLE:-"$dir/Brume2_artefacts/Release/VST3/Brume 2.vst3"}
mkdir -p "$dir/artefacts"
log="$dir/artefacts/editor-window.log"

# The hosted plug-in uses the real user folders: point them at a throw-away directory.
scratch=$(mktemp -d)
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" HOME="$scratch/home"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$HOME"
# The factory presets where an installed plug-in finds them, so ">" has a preset to load.
mkdir -p "$XDG_DATA_HOME/Zuvotone/Brume 2"
cp -r "$dir/factory-presets" "$XDG_DATA_HOME/Zuvotone/Brume 2/Factory Presets"

display_number=97
while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
    display_number=$((display_number + 1))
done
Xvfb ":$display_number" -screen 0 1024x600x24 -noreset -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
cleanup() { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -rf "$scratch"; }
trap cleanup EXIT
export DISPLAY=":$display_number"
for _ in $(seq 1 100); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.1
done
# No window manager runs, so nobody has created the atoms JUCE only looks up (and then uses
# unchecked). Setting a root property by a name interns the atom; then announce the state atom.
for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
            _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_STATE _NET_WM_STATE_HIDDEN \
            _NET_FRAME_EXTENTS _NET_WORKAREA _MOTIF_WM_HINTS _NET_WM_ALLOWED_ACTIONS; do
    xprop -root -f "$atom" 8s -set "$atom" x
    xprop -root -remove "$atom"
done
xprop -root -f _NET_SUPPORTED 32a -set _NET_SUPPORTED _NET_WM_STATE

status=0
"$dir/tests/window/brume2-window-test" "$bundle" "$dir/artefacts/editor-window.png" 1.0 --undo-check >"$log" 2>&1 || status=$?
cat "$log"

# The CLAP: its window sits at the top left of ours (no window manager). Haas Band 2's bar
# crosses the zero line at (101, 158); the zoom button is at (12, 17) and, in its menu, 200% at
# (42, 137). A zoom setting of its own, from 100%.
clap_status=0
clap_log="$dir/artefacts/editor-window-clap-edit.log"
XDG_CONFIG_HOME="$scratch/clap-config" "$dir/tests/window/brume2-clap-window-test" \
    "$dir/Brume2_artefacts/Release/CLAP/Brume 2.clap" "$dir/artefacts/editor-window-clap-edit.png" 4 --no-audio >"$clap_log" 2>&1 &
clap_pid=$!
sleep 2
xdotool mousemove 101 158 mousedown 1
for y in 150 140 130 120 110; do sleep 0.1; xdotool mousemove 101 "$y"; done
sleep 0.2
xdotool mouseup 1
wait "$clap_pid" || clap_status=$?
cat "$clap_log"
# The gesture's begin, values towards L (negative ms), its end: in that order.
if ! grep -E "^(begin|value|end) 1( |$)" "$clap_log" | tr '\n' ' ' | grep -qE "^begin 1 (value 1 -[0-9.e-]+ )+end 1 $"; then
    echo "editor window: the CLAP's edit did not reach the host as a gesture with its values" >&2
    clap_status=1
fi

clap_log="$dir/artefacts/editor-window-clap.log"
XDG_CONFIG_HOME="$scratch/clap-config" "$dir/tests/window/brume2-clap-window-test" \
    "$dir/Brume2_artefacts/Release/CLAP/Brume 2.clap" "$dir/artefacts/editor-window-clap-200.png" 5 >"$clap_log" 2>&1 &
clap_pid=$!
sleep 2
xdotool mousemove 12 17 click 1
sleep 0.7
xdotool mousemove 42 137 click 1
wait "$clap_pid" || clap_status=$?
cat "$clap_log"
for line in "editor 700 x 280" "resize 1400 x 560" "window 1400 x 560"; do
    if ! grep -qx "$line" "$clap_log"; then
        echo "editor window: the CLAP's log lacks \"$line\"" >&2
        clap_status=1
    fi
done
[ "$clap_status" -eq 0 ] || status=1
# The leak detector (compiled in wherever JUCE_CHECK_MEMORY_LEAKS is on) reports on unload.
if grep -E "Leaked objects" "$log"; then
    echo "editor window: JUCE's leak detector reported leaked objects" >&2
    status=1
fi
# A Debug plug-in unloaded right after its window closed asserts once in JUCE's own shutdown
# (the image cache's purge timer is still running, juce_Timer.cpp); shown, not failed.
grep -E "JUCE Assertion failure" "$log" | sed 's/^/editor window: warning: /' || true
bash tests/window/standalone-signals.sh "$dir/Brume2_artefacts/Release/Standalone/Brume 2" || status=1
if [ "$status" -eq 0 ] && [ -s "$dir/artefacts/editor-window.png" ]; then
    echo "1 0" >> "$BRUME2_RESULTS"
    echo "editor window: passed, screenshot in $dir/artefacts/editor-window.png"
else
    echo "0 1" >> "$BRUME2_RESULTS"
    echo "editor window: FAILED (status $status)" >&2
    exit 1
fi
