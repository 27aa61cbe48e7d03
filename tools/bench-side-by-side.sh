#!/usr/bin/env bash
# Our VST3 beside the 8-band crossover peer (Debian's lsp-plugins-lv2), one workload, one core:
# 60 s of stereo white noise at 48 kHz in blocks of 512, fresh instances, runs interleaved so a
# slow spell on a shared machine hits both. Prints both medians and their ratio.
#   bash tools/bench-side-by-side.sh [build-folder] [rounds] [peer-harness-folder]
# Needs a Release build (cmake --build build --target brume2_vst3_timing) and the peer LV2 harness,
# a folder with a run.sh that times one LV2 plug-in (it installs the peer's Debian packages when
# they are missing), given as the third argument or in PEER_BENCH.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-5}
peers=${3:-${PEER_BENCH:-}}
if [[ -z "$peers" || ! -f "$peers/run.sh" ]]; then
    echo "bench-side-by-side: give the peer harness folder (with its run.sh) as the third argument or in PEER_BENCH" >&2
    exit 2
fi
cpu=$(( $(nproc) > 1 ? 1 : 0 ))
ours=()
theirs=()
for round in $(seq 1 "$rounds"); do
    line=$(bash "$peers/run.sh" --cpu "$cpu" --only lsp-xover-x8 --runs 1 2>/dev/null | grep -E '^ +lsp-xover-x8 ')
    theirs+=("$(awk '{ print $3 }' <<<"$line")")
    line=$(taskset -c "$cpu" "$build/bench/brume2_vst3_timing" --runs 1)
    ours+=("$(sed -E 's/.*: ([0-9.]+) ns\/frame.*/\1/' <<<"$line")")
    echo "round $round: brume2 ${ours[-1]} ns/frame, lsp-xover-x8 ${theirs[-1]} ns/frame" >&2
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
m_ours=$(median "${ours[@]}")
m_theirs=$(median "${theirs[@]}")
echo "# $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cpus, load $(cut -d' ' -f1-3 /proc/loadavg), core $cpu"
printf 'Brume 2 VST3 (16 bands)       %8.2f ns/frame\n' "$m_ours"
printf 'LSP Crossover Stereo x8 (LV2) %8.2f ns/frame\n' "$m_theirs"
awk -v a="$m_ours" -v b="$m_theirs" 'BEGIN { printf "ratio                         %8.2f\n", a / b }'
