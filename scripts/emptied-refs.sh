#!/usr/bin/env bash
# The whole emptied-reference sweep: each level with each of its designer
# references emptied (one at a time, then all at once), every run for 10 minutes
# of game time with the player bot, four runs at a time. Prints one line per run
# and the figures; exits 1 when a run crashed, hung, failed or left a missing
# reference unreported. Extra arguments go to ws_refsweep (--seconds 60, --level 2,
# ... and after `--`, to the game).
set -eu
cd "$(dirname "$0")/.."
[ -f build/release/CMakeCache.txt ] || cmake --preset release >/dev/null
cmake --build build/release -j "${JOBS:-4}" --target ws_refsweep webspinner >/dev/null
if [ "$#" -eq 0 ]; then set -- --seconds 600 --jobs 4 -- --bot; fi
exec build/release/ws_refsweep "$@"
