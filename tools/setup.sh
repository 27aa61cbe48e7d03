#!/usr/bin/env bash
# One command for a new machine: installs the packages, builds Release, installs everything for
# this user (no root needed after the packages): the VST3 into ~/.vst3, the LV2 into ~/.lv2, the
# CLAP into ~/.clap, brume2-render and the Standalone (brume2) into ~/.local/bin, its desktop
# entry and icon into ~/.local/share, and the factory presets into the user's data folder
# (${XDG_DATA_HOME:-~/.local/share}/Zuvotone/Brume 2/Factory Presets); then renders a short demo
# through the installed plug-in and prints its summary.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-packages.sh

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBRUME2_VST3_INSTALL_DIR="$HOME/.vst3" -DBRUME2_LV2_INSTALL_DIR="$HOME/.lv2" -DBRUME2_CLAP_INSTALL_DIR="$HOME/.clap" \
    -DBRUME2_FACTORY_PRESETS_INSTALL_DIR="$data_home/Zuvotone/Brume 2/Factory Presets"
cmake --build build
# The plug-ins, the tools and the presets; the package's licence folder is for the Debian package.
cmake --install build --prefix "$HOME/.local" --component Unspecified
cmake --install build --prefix "$HOME/.local" --component factory_presets

render="$HOME/.local/bin/brume2-render"
bundle="$HOME/.vst3/Brume 2.vst3"
demo="$PWD/build/demo"
mkdir -p "$demo"
echo "==== demo: a signal of our own, rendered through $bundle"
"$render" --generate-demo "$demo/demo.wav" --seconds 6
# Mono below 120 Hz, the top bands wider apart by a little Haas delay.
"$render" --plugin "$bundle" --no-progress \
    --set "Width Band 1=0%" --set "Width Band 2=0%" \
    --set "Haas Band 14=0.56" --set "Haas Band 15=0.44" --set "Haas Band 16=0.58" \
    "$demo/demo.wav" "$demo/demo-brume2.wav"
echo "==== done: VST3 in ~/.vst3, LV2 in ~/.lv2, CLAP in ~/.clap, brume2-render and brume2 (Standalone) in ~/.local/bin,"
echo "     factory presets in $data_home/Zuvotone/Brume 2/Factory Presets, demo files in $demo"
case ":$PATH:" in
    *":$HOME/.local/bin:"*) ;;
    *) echo "(add ~/.local/bin to PATH to call brume2-render and brume2 by name)" ;;
esac
