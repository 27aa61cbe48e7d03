#!/usr/bin/env bash
# The Debian package: built from the release build of stage 10 with cpack, checked, installed
# with apt-get as on a clean machine, a file rendered through the installed VST3 and LV2 with the
# installed brume2-render (both outputs must be equal), then removed; nothing may be left behind.
# Needs root (CI runs as root), like the package installation of .ci/run.
set -euo pipefail
source tests/ci/common.sh

dir=build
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

if dpkg -s brume2 >/dev/null 2>&1; then
    echo "package: brume2 is installed already; remove it first (apt-get remove brume2)" >&2
    echo "0 1" >> "$BRUME2_RESULTS"
    exit 1
fi

# The system-wide layout, whatever an earlier setup.sh chose for this build folder.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBRUME2_VST3_INSTALL_DIR=lib/vst3 -DBRUME2_LV2_INSTALL_DIR=lib/lv2 \
    "-DBRUME2_FACTORY_PRESETS_INSTALL_DIR=share/Zuvotone/Brume 2/Factory Presets"
cmake --build "$dir"
rm -f "$deb"
(cd "$dir" && cpack -G DEB)
check "cpack wrote $deb" test -s "$deb"

contents=$(dpkg-deb --contents "$deb")
for path in "./usr/lib/vst3/Brume 2.vst3/Contents/x86_64-linux/Brume 2.so" \
            "./usr/lib/lv2/Brume 2.lv2/manifest.ttl" \
            "./usr/lib/lv2/Brume 2.lv2/libBrume 2.so" \
            "./usr/bin/brume2-render" \
            "./usr/share/Zuvotone/Brume 2/Factory Presets/01_Stereo Width/01_Init.brumepreset" \
            "./usr/share/doc/brume2/copyright" \
            "./usr/share/doc/brume2/fonts/OFL-Overpass.txt" \
            "./usr/share/doc/brume2/fonts/Roboto-copyright"; do
    check "the package holds $path" grep -qF -- "$path" <<<"$contents"
done
check "nothing outside /usr" bash -c '! grep -vE " \./(usr/.*)?$" <<<"$1"' _ "$contents"
depends=$(dpkg-deb --field "$deb" Depends)
echo "package: Depends: $depends"
for library in libc6 libstdc++6 libfreetype6 liblilv libflac libebur128 libx11-6 libxrandr2; do
    check "the package depends on $library" grep -q -- "$library" <<<"$depends"
done

# Install as a user does; from here on, remove it again whatever happens.
scratch=$(mktemp -d)
cleanup() {
    if dpkg -s brume2 >/dev/null 2>&1; then $SUDO apt-get remove -y -qq brume2 >/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
export DEBIAN_FRONTEND=noninteractive
check "apt-get installs the package" $SUDO apt-get install -y -qq "./$deb"
dpkg -L brume2 | sort > "$scratch/files.txt"

# Render through both installed formats, away from the user's real folders.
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
check "the installed brume2-render finds the installed VST3 by itself" \
    bash -c '"$1" --list-parameters | grep -q "Gain Band 16"' _ "$render"

check "apt-get removes the package" $SUDO apt-get remove -y -qq brume2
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
