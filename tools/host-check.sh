#!/usr/bin/env bash
# Loads the plug-in in the Linux hosts found on this machine, without a window, and checks what a
# user relies on in each:
#   lv2apply  (lilv-utils)  the LV2 renders, controls set in their units, the same samples as
#                           brume2-render through the VST3 with the same values as text;
#   jalv      (jalv, jackd) the LV2 starts on a JACK server of its own (dummy driver) and lists all
#                           65 controls with their values in units, a value given at start among them;
#   Ardour    (ardour)      its Lua session tool loads the LV2 and the VST3 on a track: every
#                           control's value before anything plays, two moved, the session saved and
#                           opened again, every value back; and a take recorded in Ardour, exported
#                           through each by ardour7-export, equal to brume2-render's sample for sample.
# The GUI hosts (Qtractor, Audacity, MusE, jalv.gtk3) are checked by hand: docs/hosts.md.
#
#   tools/host-check.sh              the installed plug-in (/usr/lib/lv2, /usr/lib/vst3, brume2-render)
#   tools/host-check.sh BUILD        the plug-in and brume2-render built in BUILD (a Release build folder)
#
# A host that is not installed is skipped with a line saying so. Writes only into a temporary
# folder. Exit 0 when every host found passes, 1 when one fails, 77 when none was found.
set -uo pipefail

uri=https://zuvotone.example/plugins/brume2
if [ $# -ge 1 ]; then
    build=$(realpath "$1")
    lv2_dir="$build/Brume2_artefacts/Release/LV2"
    vst3_bundle="$build/Brume2_artefacts/Release/VST3/Brume 2.vst3"
    render="$build/tools/brume2-render"
else
    lv2_dir=/usr/lib/lv2
    vst3_bundle="/usr/lib/vst3/Brume 2.vst3"
    render=$(command -v brume2-render || echo /usr/bin/brume2-render)
fi
[ -d "$lv2_dir/Brume 2.lv2" ] || { echo "host-check: no LV2 bundle in $lv2_dir" >&2; exit 1; }
# Our bundle first, then the system's (the LV2 specifications the hosts read units and classes from).
export LV2_PATH="$lv2_dir:/usr/lib/lv2"

scratch=$(mktemp -d)
jack_pid=""
cleanup() {
    [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
    [ -n "${KEEP:-}" ] || rm -rf "$scratch"
}
trap cleanup EXIT
[ -n "${KEEP:-}" ] && echo "host-check: working in $scratch"
# Hosts keep caches and recent-session lists in the home folders.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_CACHE_HOME="$scratch/home/.cache"
mkdir -p "$HOME"

failed=0 ran=0
expect() {   # description, then a command that must succeed
    local what=$1; shift
    if "$@"; then echo "host-check: ok: $what"; else echo "host-check: FAILED: $what" >&2; failed=1; fi
}
skip() { echo "host-check: skipped: $1"; }

# The chunks of a WAV file, as (id, body) pairs, for the helpers below (Python, quoted by them).
wav_chunks_py='
import struct, sys
def chunks(path):
    data = open(path, "rb").read()
    at = 12
    while at + 8 <= len(data):
        chunk, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        yield chunk, data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
'

# The data chunk of a WAV file, byte for byte, whatever header the writer chose.
wav_data() {
    python3 -c "$wav_chunks_py
sys.stdout.buffer.write(dict(chunks(sys.argv[1])).get(b'data', b''))" "$1"
}

same_samples() { cmp -s <(wav_data "$1") <(wav_data "$2"); }

# Joins Ardour's two mono takes (32-bit float WAV, left then right) into one stereo float WAV.
# Fails unless both hold the same number of frames, at least one second at 48 kHz, and not silence.
stereo_take() {   # output, left take, right take
    [ $# -eq 3 ] && [ -f "$2" ] && [ -f "$3" ] || return 1
    python3 -c "$wav_chunks_py
def samples(path):
    parts = dict(chunks(path))
    tag, channels, rate, _, _, bits = struct.unpack('<HHIIHH', parts[b'fmt '][:16])
    assert tag in (3, 0xFFFE) and channels == 1 and bits == 32, path
    body = parts.get(b'data', b'')
    return rate, struct.unpack('<%df' % (len(body) // 4), body)
rate, left = samples(sys.argv[2])
_, right = samples(sys.argv[3])
assert len(left) == len(right) >= rate and any(left) and any(right)
frames = struct.pack('<%df' % (2 * len(left)), *(v for pair in zip(left, right) for v in pair))
fmt = struct.pack('<HHIIHH', 3, 2, rate, rate * 8, 8, 32)
with open(sys.argv[1], 'wb') as out:
    out.write(b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt) + 8 + len(frames)) + b'WAVE')
    out.write(b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(frames)) + frames)
" "$@"
}

# The settings every host is given: as text for brume2-render, in units on the LV2's controls.
texts=(--set "Haas Band 3=12 ms L" --set "Pan Band 5=30% R" --set "Width Band 1=0%" --set "Gain Band 7=-6 dB")
controls=(haas_3 -12 pan_5 30 width_1 0 gain_7 -6)

# ---- lv2apply ----------------------------------------------------------------------------------
if command -v lv2apply >/dev/null && [ -x "$render" ]; then
    ran=1
    "$render" --generate-demo "$scratch/demo24.wav" --seconds 2 >/dev/null
    # A float input, so that lv2apply writes floats too; Bypass on passes it through unchanged.
    "$render" --plugin "$vst3_bundle" --no-progress --float --tail 0 --set "Bypass=on" \
        "$scratch/demo24.wav" "$scratch/demo.wav" >/dev/null
    "$render" --plugin "$vst3_bundle" --no-progress --float --tail 0 "${texts[@]}" \
        "$scratch/demo.wav" "$scratch/render.wav" >/dev/null
    apply_args=()
    for ((i = 0; i < ${#controls[@]}; i += 2)); do apply_args+=(-c "${controls[i]}" "${controls[i + 1]}"); done
    expect "lv2apply renders the LV2" lv2apply -i "$scratch/demo.wav" -o "$scratch/lv2apply.wav" "${apply_args[@]}" "$uri"
    expect "lv2apply's render equals brume2-render's through the VST3, sample for sample" \
        same_samples "$scratch/render.wav" "$scratch/lv2apply.wav"
else
    skip "lv2apply (apt-get install lilv-utils)"
fi

# ---- jalv on a JACK server of its own ----------------------------------------------------------
if command -v jalv >/dev/null && command -v jackd >/dev/null; then
    ran=1
    export JACK_DEFAULT_SERVER="brume2-host-check-$$" JACK_NO_AUDIO_RESERVATION=1
    jackd --no-realtime -d dummy -r 48000 -p 512 >"$scratch/jackd.log" 2>&1 &
    jack_pid=$!
    sleep 2
    jalv_args=()
    for ((i = 0; i < ${#controls[@]}; i += 2)); do jalv_args+=(-c "${controls[i]}=${controls[i + 1]}"); done
    # jalv reads commands from its standard input: list the controls, then quit at the end of input.
    (sleep 2; echo controls; sleep 1) | timeout 20 jalv "${jalv_args[@]}" "$uri" >"$scratch/jalv.txt" 2>&1
    listing=$(awk '/^> /{sub(/^> /, "")} /^[a-z_0-9]+ = /' "$scratch/jalv.txt" | tail -n 66)
    expect "jalv lists the 65 controls and the host's bypass" \
        test "$(grep -cE '^(haas|pan|width|gain)_[0-9]+ = |^bypass = |^enabled = ' <<<"$listing")" -eq 66
    expect "jalv shows the values given in units (12 ms L, 30 %, 0 %, -6 dB) and the defaults" \
        bash -c 'grep -qx "haas_3 = -12.000000" <<<"$1" && grep -qx "pan_5 = 30.000000" <<<"$1" &&
                 grep -qx "width_1 = 0.000000" <<<"$1" && grep -qx "gain_7 = -6.000000" <<<"$1" &&
                 grep -qx "width_2 = 100.000000" <<<"$1" && grep -qx "haas_16 = 0.000000" <<<"$1"' _ "$listing"
    kill "$jack_pid" 2>/dev/null; wait "$jack_pid" 2>/dev/null; jack_pid=""
else
    skip "jalv (apt-get install jalv jackd2)"
fi

# ---- Ardour's Lua session tool -----------------------------------------------------------------
# The Lua every script below starts with: the dummy backend, a session with one stereo track, the
# plug-in inserted on it, saving; list prints "name<TAB>value<TAB>value in units" for every control
# of the plug-in, set moves one by its label. The names must not shadow ardour7-lua's own functions
# (its create_session calls a global new_session).
ardour_lua_library='
function dummy_engine (device)
  AudioEngine:set_backend ("None (Dummy)", "", "")
  if device then assert (AudioEngine:set_device_name (device) == 0) end
  assert (AudioEngine:start (false) == 0)
end
function fresh_session (path)
  local s = create_session (path, "session", 48000)
  return s, s:new_audio_track (2, 2, nil, 1, "Track", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
end
function saved_session (path)
  local s = load_session (path, "session")
  assert (s)
  return s, s:route_by_name ("Track")
end
function insert_plugin (s, track, id, kind)
  local proc = ARDOUR.LuaAPI.new_plugin (s, id, kind, "")
  assert (not proc:isnil (), "Ardour does not find the plug-in")
  track:add_processor_by_index (proc, 0, nil, true)
  return proc
end
function save_session (s)
  s:save_state ("", false, false, false, false, false)
end
function list (proc)
  local plug = proc:to_insert ():plugin (0)
  local n = 0
  for j = 0, plug:parameter_count () - 1 do
    if plug:parameter_is_input (j) and plug:parameter_is_control (j) then
      local _, t = plug:get_parameter_descriptor (j, ARDOUR.ParameterDescriptor ())
      local value = ARDOUR.LuaAPI.get_processor_param (proc, n, true)
      local format = t[2].print_fmt ~= "" and t[2].print_fmt or "%g"
      print (string.format ("control\t%s\t%.6f\t" .. format, plug:parameter_label (j), value, value))
      n = n + 1
    end
  end
end
function set (proc, name, value)
  local plug = proc:to_insert ():plugin (0)
  local n = 0
  for j = 0, plug:parameter_count () - 1 do
    if plug:parameter_is_input (j) and plug:parameter_is_control (j) then
      if plug:parameter_label (j) == name then
        assert (ARDOUR.LuaAPI.set_processor_param (proc, n, value))
        -- what a new automation lane starts from
        local control = proc:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, j), false)
        print (string.format ("lane\t%s\t%.6f", name, control:get_value ()))
        return
      end
      n = n + 1
    end
  end
  error ("no control " .. name)
end
'

ardour_check() {   # format (LV2 or VST3), plug-in id, "name value" pairs to move
    local format=$1 id=$2 first=$3 first_value=$4 second=$5 second_value=$6
    local session="$scratch/ardour-$format"
    cat >"$session-create.lua" <<LUA
$ardour_lua_library
dummy_engine ()
local s, track = fresh_session ("$session")
local proc = insert_plugin (s, track, "$id", ARDOUR.PluginType.$format)
print ("before")
list (proc)
set (proc, "$first", $first_value)
set (proc, "$second", $second_value)
ARDOUR.LuaAPI.usleep (300000)
print ("saved")
list (proc)
save_session (s)
LUA
    cat >"$session-reopen.lua" <<LUA
$ardour_lua_library
dummy_engine ()
local s = saved_session ("$session")
for r in s:get_routes ():iter () do
  local proc = r:nth_plugin (0)
  if not proc:isnil () then print ("reopened"); list (proc) end
end
LUA
    timeout 120 ardour7-lua "$session-create.lua" >"$session-create.txt" 2>&1
    timeout 120 ardour7-lua "$session-reopen.lua" >"$session-reopen.txt" 2>&1
    local before saved reopened lanes
    before=$(awk '/^before$/{on=1; next} /^saved$/{on=0} on && /^control\t/' "$session-create.txt")
    saved=$(awk '/^saved$/{on=1; next} on && /^control\t/' "$session-create.txt")
    reopened=$(awk '/^reopened$/{on=1; next} on && /^control\t/' "$session-reopen.txt")
    lanes=$(grep -P '^lane\t' "$session-create.txt")
    echo "$before" >"$session-before.txt"
    echo "$reopened" >"$session-reopened.txt"
    expect "Ardour ($format) shows the 65 controls before anything plays" \
        test "$(grep -cP '^control\t(Haas|Pan|Width|Gain) Band [0-9]+\t|^control\tBypass\t' <<<"$before")" -eq 65
    expect "Ardour ($format): a moved control's automation lane starts at its value" \
        bash -c 'awk -F"\t" -v a="$2" -v av="$3" -v b="$4" -v bv="$5" \
                     '"'"'($2 == a && $3 + 0 == av + 0) || ($2 == b && $3 + 0 == bv + 0) { n++ } END { exit n != 2 }'"'"' <<<"$1"' \
                 _ "$lanes" "$first" "$first_value" "$second" "$second_value"
    expect "Ardour ($format) reopens the session with every value as saved" \
        test -n "$saved" -a "$saved" = "$reopened"
}

# A take recorded in Ardour, played through the plug-in and exported with ardour7-export, against
# brume2-render on the same take. The take is two seconds of the dummy backend's pink noise. The
# track then monitors its disk, so the plug-in hears nothing before the export starts: audio heard
# earlier would leave the crossover filters in another state, their rounding would differ from then
# on (about 60 dB below the signal), and the export would no longer be equal sample for sample.
ardour_audio_check() {   # format, plug-in id, Lua lines that set the controls, brume2-render's settings...
    local format=$1 id=$2 lua_settings=$3; shift 3
    local session="$scratch/ardour-audio-$format"
    cat >"$session-record.lua" <<LUA
$ardour_lua_library
dummy_engine ("Pink Noise")
local s, track = fresh_session ("$session")
s:cfg ():set_use_region_fades (false)
track:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
s:maybe_enable_record (false)
s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (2000000)
s:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (1000000)
save_session (s)
LUA
    cat >"$session-play.lua" <<LUA
$ardour_lua_library
dummy_engine ()
local s, track = saved_session ("$session")
local proc = insert_plugin (s, track, "$id", ARDOUR.PluginType.$format)
track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorDisk, PBD.GroupControlDisposition.NoGroup)
$lua_settings
ARDOUR.LuaAPI.usleep (300000)
save_session (s)
LUA
    timeout 120 ardour7-lua "$session-record.lua" >"$session-record.txt" 2>&1
    timeout 120 ardour7-lua "$session-play.lua" >"$session-play.txt" 2>&1
    # Ardour 7.3's export tool now and then aborts on a corrupted heap when a track holds any
    # plug-in (Ardour's own ACE Reverb too, one run in ten to twenty); such a crash is run again.
    local try
    for try in 1 2 3; do
        rm -f "$session-export.wav"
        timeout 300 ardour7-export -b float -o "$session-export.wav" "$session" session >"$session-export.txt" 2>&1
        [ $? -lt 128 ] && break
        echo "host-check: ardour7-export crashed (try $try)" >>"$session-export.txt"
    done
    local takes=("$session"/interchange/*/audiofiles/*%[LR].wav)
    expect "Ardour ($format) records a stereo take of at least one second" \
        stereo_take "$session-take.wav" "${takes[@]}"
    "$render" --plugin "$vst3_bundle" --no-progress --float --tail 0 "$@" \
        "$session-take.wav" "$session-render.wav" >/dev/null
    expect "Ardour ($format) exports the take through the plug-in as brume2-render renders it, sample for sample" \
        same_samples "$session-render.wav" "$session-export.wav"
}

if command -v ardour7-lua >/dev/null; then
    ran=1
    ardour_check LV2 "$uri" "Haas Band 3" -12 "Gain Band 7" -6
    ardour_audio_check LV2 "$uri" \
        'set (proc, "Haas Band 3", -12) set (proc, "Pan Band 5", 30) set (proc, "Width Band 1", 0) set (proc, "Gain Band 7", -6)' \
        "${texts[@]}"
    lv2_before=$(cat "$scratch/ardour-LV2-before.txt")
    expect "Ardour (LV2) shows the values in units: 0.000 ms, 0.00%, 100.00%, 0.00 dB at the start" \
        bash -c 'grep -qP "^control\tHaas Band 1\t0\.000000\t0\.000 ms$" <<<"$1" &&
                 grep -qP "^control\tPan Band 1\t0\.000000\t0\.00%$" <<<"$1" &&
                 grep -qP "^control\tWidth Band 1\t100\.000000\t100\.00%$" <<<"$1" &&
                 grep -qP "^control\tGain Band 16\t0\.000000\t0\.00 dB$" <<<"$1"' _ "$lv2_before"
    if [ -d "$vst3_bundle" ]; then
        # Ardour finds VST3 plug-ins through its scanner's cache.
        LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$vst3_bundle" >/dev/null 2>&1
        export VST3_PATH=$(dirname "$vst3_bundle")
        ardour_check VST3 "Brume 2" "Haas Band 3" 0.3 "Gain Band 7" 0.25
        # A VST3 host sets normalised values; brume2-render takes the same numbers.
        ardour_audio_check VST3 "Brume 2" \
            'set (proc, "Haas Band 3", 0.3) set (proc, "Pan Band 5", 0.65) set (proc, "Width Band 1", 0) set (proc, "Gain Band 7", 0.25)' \
            --set "Haas Band 3=0.3" --set "Pan Band 5=0.65" --set "Width Band 1=0" --set "Gain Band 7=0.25"
        vst3_before=$(cat "$scratch/ardour-VST3-before.txt")
        expect "Ardour (VST3) lists our Bypass once and JUCE's as \"Host Bypass\"" \
            bash -c '[ "$(grep -cP "^control\tBypass\t" <<<"$1")" -eq 1 ] && [ "$(grep -cP "^control\tHost Bypass\t" <<<"$1")" -le 1 ]' _ "$vst3_before"
    else
        skip "Ardour (VST3): no bundle at $vst3_bundle"
    fi
else
    skip "Ardour (apt-get install ardour)"
fi

[ "$ran" -eq 1 ] || { echo "host-check: no host found" >&2; exit 77; }
exit $failed
