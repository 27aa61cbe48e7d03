#!/usr/bin/env bash
# Checks the LV2 in Ardour without a window: Ardour's Lua session tool loads the plug-in by its URI
# on a track, moves two controls, saves the session, opens it again, and reads back what the
# plug-in reports to Ardour. Ardour's Lua interface offers no getter for plug-in properties, so the
# values are read where Ardour receives them (its property-changed signal) under gdb.
#
#   tools/ardour-check.sh [LV2 folder]   (default: Ardour's own search path, e.g. /usr/lib/lv2)
#
# Needs ardour (ardour7-lua) and gdb; writes only into a temporary folder. Exit code 0 when every
# value arrives as set, 1 when not, 77 when Ardour or gdb is missing.
set -euo pipefail

uri=https://zuvotone.example/plugins/brume2
command -v ardour7-lua >/dev/null && command -v gdb >/dev/null || { echo "ardour-check: needs ardour7-lua and gdb" >&2; exit 77; }
[ $# -ge 1 ] && export LV2_PATH="$(realpath "$1")"

scratch=$(mktemp -d)
[ -n "${KEEP:-}" ] && echo "ardour-check: working in $scratch"
trap '[ -n "${KEEP:-}" ] || rm -rf "$scratch"' EXIT
# Ardour keeps a list of recent sessions and a plug-in cache in the home folders.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_CACHE_HOME="$scratch/home/.cache"
mkdir -p "$HOME"

# ardour7-lua is a shell script that sets Ardour's folders and runs luasession; gdb needs the
# program itself, so the script's settings are taken over.
eval "$(grep -E '^export ' "$(command -v ardour7-lua)")"
luasession=$(sed -nE 's/^exec ([^ ]+) .*/\1/p' "$(command -v ardour7-lua)")

cat > "$scratch/create.lua" <<LUA
AudioEngine:set_backend ("None (Dummy)", "", "")
assert (AudioEngine:start (false) == 0)
local s = create_session ("$scratch/session", "session", 48000)
local track = s:new_audio_track (2, 2, nil, 1, "Track", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
local plugin = ARDOUR.LuaAPI.new_plugin (s, "$uri", ARDOUR.PluginType.LV2, "")
assert (not plugin:isnil (), "Ardour does not find $uri")
track:add_processor_by_index (plugin, 0, nil, true)
ARDOUR.LuaAPI.usleep (500000)   -- what the plug-in reports when added, before anything moves
local controls = plugin:to_insert ():to_automatable ()
local moved = 0
for parameter in controls:all_automatable_params ():iter () do
  local control = controls:automation_control (parameter, false)
  local name = control:name ()
  -- the property URIs end in the parameter's name ("Haas Band 1" -> Haas_20Band_201)
  if name:find ("Haas_20Band_201$") then control:set_value (0.8, PBD.GroupControlDisposition.NoGroup); moved = moved + 1 end
  if name:find ("Gain_20Band_203$") then control:set_value (0.25, PBD.GroupControlDisposition.NoGroup); moved = moved + 1 end
end
assert (moved == 2, "Ardour shows no Haas Band 1 or Gain Band 3 control")
ARDOUR.LuaAPI.usleep (500000)
s:save_state ("", false, false, false, false, false)
LUA
cat > "$scratch/reopen.lua" <<LUA
AudioEngine:set_backend ("None (Dummy)", "", "")
assert (AudioEngine:start (false) == 0)
assert (load_session ("$scratch/session", "session"))
ARDOUR.LuaAPI.usleep (1000000)
LUA
# Ardour 7's Variant, passed by reference: the type at offset 0 (4 = float), the number at 48.
cat > "$scratch/gdb" <<'GDB'
set pagination off
set breakpoint pending on
start
break *(&'PBD::Signal2<void, unsigned int, ARDOUR::Variant, PBD::OptionalLastValue<void> >::operator()(unsigned int, ARDOUR::Variant)')
commands
silent
printf "reported %u %d %.6f\n", $rsi, *(int*)$rdx, *(float*)((char*)$rdx+48)
continue
end
continue
GDB

report() {   # script -> "urid value" lines, one per property, its first report
    gdb -batch -x "$scratch/gdb" --args "$luasession" "$1" 2>&1 \
        | awk '$1 == "reported" && $3 == 4 && !($2 in value) { value[$2] = $4 } END { for (u in value) print u, value[u] }' | sort -n
}

failed=0
expect() {   # description, condition
    if eval "$2"; then echo "ardour-check: ok: $1"; else echo "ardour-check: FAILED: $1" >&2; failed=1; fi
}

created=$(report "$scratch/create.lua")
expect "Ardour receives all 65 values when the plug-in is added" "[ $(wc -l <<<"$created") -eq 65 ]"
expect "they are the defaults (48 at 0.5, 16 at 1, Bypass 0) before anything moves" \
    "[ \"$(awk '{print $2}' <<<"$created" | sort | uniq -c | awk '{printf "%s×%s ", $1, $2}')\" = \"1×0.000000 48×0.500000 16×1.000000 \" ]"
expect "the session was saved" "[ -f '$scratch/session/session.ardour' ]"

reopened=$(report "$scratch/reopen.lua")
expect "Ardour receives all 65 values when the session opens again" "[ $(wc -l <<<"$reopened") -eq 65 ]"
changed=$(join <(sort <<<"$created") <(sort <<<"$reopened") | awk '$2 != $3 {print $3}' | sort | tr '\n' ' ')
expect "exactly the two moved controls come back with their values (0.8 and 0.25)" "[ \"$changed\" = \"0.250000 0.800000 \" ]"
exit $failed
