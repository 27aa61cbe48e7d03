#!/usr/bin/env bash
# The Debian package: built with cpack in a build folder of its own, configured for the prefix
# /usr as a distribution's package is; checked (contents, dependencies, lintian), installed with
# apt-get as on a clean machine, a file rendered through the installed VST3, LV2 and CLAP with
# the installed brume2-render (all outputs must be equal), the factory presets found whatever
# XDG_DATA_DIRS says and ahead of a stale user copy, then removed; nothing may be left behind.
# Needs root (CI runs as root), like the package installation of .ci/run.
set -euo pipefail
source tests/ci/common.sh

dir=build-package
version=$(sed -nE 's/^project\(Brume2 VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
deb="$dir/brume2_${version}_amd64.deb"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo

passed=0 failed=0
check() {   # description, then a command that must succeed
    local what=$1; shift
    if "$@"; then
        passed=$((passed + 1)); echo "package: ok: $what"
    else
        failed=$((failed + 1)); echo "package: FAILED: $what" >&2
    fi
}
record() { echo "$passed $failed" >> "$BRUME2_RESULTS"; }

# Installed, not merely remembered for its configuration files.
installed() { dpkg-query -W -f='${Status}' brume2 2>/dev/null | grep -q 'ok installed'; }
if installed; then
    echo "package: brume2 is installed already; remove it first (apt-get purge brume2)" >&2
    echo "0 1" >> "$BRUME2_RESULTS"
    exit 1
fi

# Every file the checks write goes in here (lintian's own temporary files too), and nothing
# stays behind; from the installation on, the cleanup below also removes the package.
scratch=$(mktemp -d)
export TMPDIR="$scratch"
trap 'rm -rf "$scratch"' EXIT

# The system-wide layout under /usr; only what the package holds is built, with Debian's
# hardening (stack protector, fortified functions, read-only relocations, immediate binding) as
# dpkg-buildflags gives it. Passed explicitly: CMake reads CFLAGS and the like only on a first
# configure, and never CPPFLAGS. The Release flags come after these, so -O3 stays.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    "-DCMAKE_C_FLAGS=$CPPFLAGS $CFLAGS" "-DCMAKE_CXX_FLAGS=$CPPFLAGS $CXXFLAGS" \
    "-DCMAKE_EXE_LINKER_FLAGS=$LDFLAGS" "-DCMAKE_SHARED_LINKER_FLAGS=$LDFLAGS" "-DCMAKE_MODULE_LINKER_FLAGS=$LDFLAGS" \
    -DBRUME2_VST3_INSTALL_DIR=lib/vst3 -DBRUME2_LV2_INSTALL_DIR=lib/lv2 -DBRUME2_CLAP_INSTALL_DIR=lib/clap \
    "-DBRUME2_FACTORY_PRESETS_INSTALL_DIR=share/Zuvotone/Brume 2/Factory Presets" \
    -DBRUME2_BUILD_TESTS=OFF -DBRUME2_BUILD_BENCH=OFF
cmake --build "$dir"
rm -f "$deb"
(cd "$dir" && cpack -G DEB)
check "cpack wrote $deb" test -s "$deb"

contents=$(dpkg-deb --contents "$deb")
for path in "./usr/lib/vst3/Brume 2.vst3/Contents/x86_64-linux/Brume 2.so" \
            "./usr/lib/lv2/Brume 2.lv2/manifest.ttl" \
            "./usr/lib/lv2/Brume 2.lv2/libBrume 2.so" \
            "./usr/lib/clap/Brume 2.clap" \
            "./usr/bin/brume2-render" \
            "./usr/bin/brume2" \
            "./usr/share/applications/brume2.desktop" \
            "./usr/share/icons/hicolor/64x64/apps/brume2.png" \
            "./usr/share/icons/hicolor/128x128/apps/brume2.png" \
            "./usr/share/doc/brume2/changelog.gz" \
            "./usr/share/man/man1/brume2.1.gz" \
            "./usr/share/man/man1/brume2-render.1.gz" \
            "./usr/share/Zuvotone/Brume 2/Factory Presets/01_Stereo Width/01_Init.brumepreset" \
            "./usr/share/doc/brume2/copyright" \
            "./usr/share/doc/brume2/manual.md" \
            "./usr/share/doc/brume2/fonts/OFL-Overpass.txt" \
            "./usr/share/doc/brume2/fonts/Roboto-copyright"; do
    check "the package holds $path" grep -qF -- "$path" <<<"$contents"
done
check "every picture the manual shows is in the package beside it" bash -c '
    manual=$(dpkg-deb --fsys-tarfile "$1" | tar -xO ./usr/share/doc/brume2/manual.md) || exit 1
    pictures=$(grep -oE "\]\([^)/]+\.png\)" <<<"$manual" | tr -d "]()" | sort -u)
    [ -n "$pictures" ] || exit 1
    for picture in $pictures; do grep -qF "./usr/share/doc/brume2/$picture" <<<"$2" || { echo "missing: $picture"; exit 1; }; done' \
    _ "$deb" "$contents"
check "nothing outside /usr" bash -c '! grep -vE " \./(usr/.*)?$" <<<"$1"' _ "$contents"
check "the copyright file is machine-readable and names every licence" \
    bash -c 'f=$(dpkg-deb --fsys-tarfile "$1" | tar -xO ./usr/share/doc/brume2/copyright) &&
             grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" <<<"$f" &&
             for l in GPL-3 ISC BSD-3-clause OFL-1.1 Apache-2.0 Expat; do grep -q "^License: $l" <<<"$f" || exit 1; done' _ "$deb"
check "the desktop entry is valid" \
    bash -c 'dpkg-deb --fsys-tarfile "$1" | tar -xO ./usr/share/applications/brume2.desktop > "$2" && desktop-file-validate "$2"' \
    _ "$deb" "$scratch/brume2.desktop"
# Lintian: no errors. The warnings left are listed in docs/install.md.
# A missing lintian fails these checks rather than passing them unseen.
check "lintian is installed" command -v lintian
lintian_log="$scratch/lintian.log"
lintian --no-tag-display-limit "$deb" > "$lintian_log" 2>&1 || true
cat "$lintian_log"
check "lintian reports no errors" bash -c 'command -v lintian >/dev/null && ! grep -q "^E: " "$1"' _ "$lintian_log"
lintian -I --no-tag-display-limit "$deb" > "$lintian_log" 2>&1 || true
check "lintian finds every binary hardened" bash -c 'command -v lintian >/dev/null && ! grep -q "hardening-" "$1"' _ "$lintian_log"
for binary in "usr/lib/vst3/Brume 2.vst3/Contents/x86_64-linux/Brume 2.so" "usr/lib/lv2/Brume 2.lv2/libBrume 2.so" \
              "usr/lib/clap/Brume 2.clap" "usr/bin/brume2" "usr/bin/brume2-render"; do
    check "$binary is stripped" bash -c 'dpkg-deb --fsys-tarfile "$1" | tar -xO "./$2" > "$3" && ! file "$3" | grep -q "not stripped"' \
        _ "$deb" "$binary" "$scratch/binary"
done
depends=$(dpkg-deb --field "$deb" Depends)
echo "package: Depends: $depends"
for library in libc6 libstdc++6 libfreetype6 liblilv libflac libebur128 libx11-6 libxrandr2; do
    check "the package depends on $library" grep -q -- "$library" <<<"$depends"
done

# Install as a user does; from here on, remove it again whatever happens.
cleanup() {
    if installed; then $SUDO apt-get purge -y -qq brume2 >/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
export DEBIAN_FRONTEND=noninteractive
check "apt-get installs the package" $SUDO apt-get install -y -qq "./$deb"
dpkg -L brume2 | sort > "$scratch/files.txt"

# Render through every installed format, away from the user's real folders.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
unset XDG_DATA_HOME XDG_DATA_DIRS
mkdir -p "$HOME"
render=/usr/bin/brume2-render
"$render" --generate-demo "$scratch/demo.wav" --seconds 2
settings=(--set "Haas Band 14=6ms" --set "Pan Band 3=30L" --set "Width Band 1=0%" --set "Gain Band 8=+3dB" --tail 0.1 --float --no-progress)
check "render through the installed VST3" \
    "$render" --plugin "/usr/lib/vst3/Brume 2.vst3" "${settings[@]}" "$scratch/demo.wav" "$scratch/vst3.wav"
check "render through the installed LV2" \
    "$render" --plugin "/usr/lib/lv2/Brume 2.lv2" "${settings[@]}" "$scratch/demo.wav" "$scratch/lv2.wav"
check "the VST3 and the LV2 render the same samples" cmp "$scratch/vst3.wav" "$scratch/lv2.wav"
check "render through the installed CLAP" \
    "$render" --plugin "/usr/lib/clap/Brume 2.clap" "${settings[@]}" "$scratch/demo.wav" "$scratch/clap.wav"
check "the VST3 and the CLAP render the same samples" cmp "$scratch/vst3.wav" "$scratch/clap.wav"
check "the installed brume2-render finds the installed VST3 by itself" \
    bash -c '"$1" --list-parameters | grep -q "Gain Band 16"' _ "$render"
# The LV2 as hosts read it (lv2info loads the LV2 specifications from /usr/lib/lv2 too).
lv2_description=$(lv2info https://zuvotone.example/plugins/brume2 2>&1 || true)
check "lv2info: a spatial plug-in" grep -qE "^\s*Class:\s+Spatial Plugin" <<<"$lv2_description"
check "lv2info: the author's e-mail is a mailto: address" grep -qE "^\s*Author Email:\s+mailto:" <<<"$lv2_description"
check "lv2info: no placeholder preset" bash -c '! grep -A1 -E "^\s*Presets:" <<<"$1" | grep -q "preset1"' _ "$lv2_description"
# The installed plug-in in the hosts CI installs (lv2apply, jalv, Ardour's Lua session tool; see
# .ci/packages/hosts.txt): controls in units, renders equal to brume2-render's, sessions reopened.
check "the hosts load the installed plug-in (tools/host-check.sh)" tools/host-check.sh
check "the installed programs name no build folder" \
    bash -c '! grep -l -F "$1" /usr/bin/brume2-render /usr/bin/brume2 "/usr/lib/vst3/Brume 2.vst3/Contents/x86_64-linux/Brume 2.so" "/usr/lib/lv2/Brume 2.lv2/libBrume 2.so" "/usr/lib/clap/Brume 2.clap"' \
    _ "$PWD/$dir"

# The factory presets: the package's own, whatever XDG_DATA_DIRS says, even with a stale copy of
# the library in the user's data folder whose Init is marked (Gain Band 1 at 0.3, not 0.5).
stale="$HOME/.local/share/Zuvotone/Brume 2/Factory Presets"
mkdir -p "$stale"
cp -r "/usr/share/Zuvotone/Brume 2/Factory Presets/." "$stale/"
python3 - "$stale/01_Stereo Width/01_Init.brumepreset" <<'PY'
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
data[16 + 4 * 48:16 + 4 * 49] = struct.pack("<f", 0.3)
open(path, "wb").write(data)
PY
for data_dirs in "" "/nowhere" "$HOME/.local/share:/usr/local/share"; do
    check "the package's factory Init comes first (XDG_DATA_DIRS=\"$data_dirs\")" \
        bash -c 'XDG_DATA_DIRS="$2" "$1" --list-parameters | grep -qP "^48\tGain Band 1\t0.5\t"' _ "$render" "$data_dirs"
done
rm -rf "$HOME/.local/share/Zuvotone"

# Purged, so that no record of it is left for the next run either.
check "apt-get removes the package" $SUDO apt-get purge -y -qq brume2
left=""
while IFS= read -r path; do
    # Folders other packages own too (/usr/lib, /usr/share/doc ...) stay; all else must be gone.
    [ "$path" = "/." ] || [ ! -e "$path" ] && continue
    [ -d "$path" ] && dpkg -S "$path" >/dev/null 2>&1 && continue
    left+="$path"$'\n'
done < "$scratch/files.txt"
check "removal leaves nothing behind" test -z "$left"
[ -n "$left" ] && printf 'package: left behind:\n%s' "$left" >&2

record
echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
