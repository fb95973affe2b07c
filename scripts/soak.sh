#!/usr/bin/env bash
# Soak: the player bot plays level 1, then 2, then 1 ... for 10 hours of game
# time headless (release build), printing the resident memory and the scene's
# object count every half hour of game time, then the memory growth per hour
# after the first hour. Exits 1 when it grows by 1 MB an hour or more.
# Extra arguments go to ws_soak (--hours 2, --every 10, --seed 5, ...).
set -eu
cd "$(dirname "$0")/.."
[ -f build/release/CMakeCache.txt ] || cmake --preset release >/dev/null
cmake --build build/release -j "${JOBS:-4}" --target ws_soak >/dev/null
exec /usr/bin/time -f "wall %e s, peak resident %M KB" build/release/ws_soak "$@"
