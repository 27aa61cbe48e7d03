#!/usr/bin/env bash
# The Standalone keeps its settings through SIGTERM (what a desktop session sends at logout) and
# SIGINT (Ctrl+C), as through a quit from its window: started, a band dragged, the signal sent,
# started again. Needs an X display with a fresh HOME (the Standalone keeps its settings in
# ~/.config/Brume 2.settings).
#
#   standalone-signals.sh STANDALONE_EXECUTABLE
set -euo pipefail
standalone=$1
settings="$HOME/.config/Brume 2.settings"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

fail() { echo "standalone signals: $*" >&2; cat "$log" >&2; exit 1; }

# The saved plug-in state, as the settings file holds it.
saved_state() { grep -o 'filterState" val="[^"]*' "$settings" 2>/dev/null || true; }

# Starts the Standalone, waits for its window, runs "$2" with the window's id, sends signal "$1"
# and waits for a clean exit (status 0, not death by the signal).
run_once() {
    local signal=$1 action=$2 pid window status=0
    "$standalone" >"$log" 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 1 100); do
        window=$(xdotool search --onlyvisible --name '^Brume 2$' 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { kill -KILL "$pid" 2>/dev/null || true; fail "no window"; }
    sleep 1   # the editor's first paint and tick
    "$action" "$window"
    kill "-$signal" "$pid"
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid"
        fail "still running 10 s after SIG$signal"
    fi
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "SIG$signal ended it with status $status instead of a quit"
}

nothing() { :; }

# Drags band 3 of the Haas page up by 50 pixels. The editor (700 x 280 at 100 %) fills the
# bottom of the window, under the Standalone's own bars; its band area starts 41 px from the left
# and 58 px from the top, 643 x 202.
drag_band() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    local x=$((X + 41 + 643 * 5 / 32)) y=$((Y + HEIGHT - 280 + 58 + 101))
    xdotool mousemove "$x" "$y" mousedown 1 sleep 0.1 mousemove "$x" $((y - 25)) sleep 0.1 \
            mousemove "$x" $((y - 50)) sleep 0.1 mouseup 1
    sleep 0.3
}

run_once TERM nothing
untouched=$(saved_state)
[ -n "$untouched" ] || fail "nothing saved on SIGTERM"

run_once TERM drag_band
edited=$(saved_state)
[ "$edited" != "$untouched" ] || fail "the dragged band was not saved on SIGTERM"

# Started again, it shows the edited state, and SIGINT saves it back as it was.
run_once INT nothing
[ "$(saved_state)" = "$edited" ] || fail "the edited state did not come back, or SIGINT did not keep it"
echo "standalone signals: settings kept through SIGTERM and SIGINT"
