#!/bin/sh
# Renderer figures at 1280x720, drawn offscreen on Mesa's llvmpipe (no display
# needed): the 1,000-object stress scene and level 1, pinned to two cores and
# then on every core. Builds the release benchmark first.
#   scripts/bench-render.sh [extra benchmark flags]
set -e
cd "$(dirname "$0")/.."
[ -d build/release ] || cmake --preset release >/dev/null
cmake --build build/release --target bench_render -j"$(nproc)" >/dev/null
bench=build/release/bench/bench_render
export SDL_VIDEODRIVER=offscreen
unset DISPLAY WAYLAND_DISPLAY

echo "== 2 cores (taskset -c 0,1) =="
taskset -c 0,1 "$bench" --benchmark_counters_tabular=true "$@"
echo
echo "== all $(nproc) cores =="
"$bench" --benchmark_counters_tabular=true "$@"
