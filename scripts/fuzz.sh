#!/usr/bin/env bash
# Fuzzes the readers of designer files with libFuzzer (clang, ASan + UBSan):
# scene files, templates, animator controllers, curves and input scripts.
#
#   scripts/fuzz.sh short          about 12 s per harness (what CI runs)
#   scripts/fuzz.sh long MINUTES   MINUTES in all, shared by the harnesses by weight
#
# FUZZ_WORKERS (default 4) processes run each harness at once; keep it at 4 or
# fewer on a shared machine. FUZZ_HARNESSES picks some of them (default all),
# e.g. FUZZ_HARNESSES="scene template" scripts/fuzz.sh long 60. Seeds are gathered at every run from assets/ and
# tests/fixtures/ (the regression fixtures in tests/fixtures/fuzz/ included);
# the corpus each harness grows stays in build/fuzz/corpus/. A finding (a crash,
# a sanitizer report, a leak, an exception other than an asset error, a hang)
# is written to build/fuzz/findings/<harness>/ and the script exits 1: fix it at
# its cause and copy the input to tests/fixtures/fuzz/<harness>/.
set -eu
cd "$(dirname "$0")/.."
mode=${1:-short}
workers=${FUZZ_WORKERS:-4}
build=build/fuzz

[ -f $build/CMakeCache.txt ] || cmake --preset fuzz >/dev/null
cmake --build $build -j "$workers" --target fuzzers

# harness  weight  seed files
harnesses=${FUZZ_HARNESSES:-scene template animator curve input_script physics_settings}
declare -A weight=([scene]=10 [template]=8 [animator]=1 [curve]=1 [input_script]=1 [physics_settings]=1)
seeds() {
  case $1 in
    scene) ls assets/scene*.json tests/fixtures/*/scene*.json ;;
    template) ls assets/templates/*.json tests/fixtures/*/templates/*.json ;;
    animator) ls assets/animators/*.json ;;
    curve) ls assets/curves/*.json ;;
    input_script) find tests/fixtures -name '*.txt' -o -name '*.script' ;;
    physics_settings) find assets tests/fixtures -path '*settings/physics*.json' ;;
  esac
  [ -d tests/fixtures/fuzz/$1 ] && find tests/fixtures/fuzz/$1 -type f
  return 0
}

# Words of the game's files, so mutations can put in a real key or type name.
dict=$build/fuzz/words.dict
{
  grep -ohE '"[A-Za-z_][A-Za-z0-9_]*"' assets/*.json assets/*/*.json | sort -u
  printf '"%s"\n' '{' '}' '[' ']' ':' ',' 'null' 'true' 'false' '-1e309' '1e308' '0.5' '"//"' '"./"' '"../"'
  printf '"%s"\n' down move up key screen pointer
} >"$dict"

case $mode in
  short) total_s=$((12 * 6)) ;;
  long) total_s=$((${2:?minutes} * 60)) ;;
  *) echo "usage: scripts/fuzz.sh short | long MINUTES" >&2; exit 2 ;;
esac
sum_w=0
for h in $harnesses; do
  [ -n "${weight[$h]:-}" ] || { echo "scripts/fuzz.sh: FUZZ_HARNESSES: no harness '$h'" >&2; exit 2; }
done
for h in $harnesses; do sum_w=$((sum_w + weight[$h])); done

status=0
grand=0
printf '%-13s %8s %12s %10s %8s\n' harness seconds inputs inputs/s findings
for h in $harnesses; do
  if [ "$mode" = short ]; then secs=12; procs=1; else secs=$((total_s * weight[$h] / sum_w)); procs=$workers; fi
  seed=$build/fuzz/seeds/$h corpus=$build/fuzz/corpus/$h findings=$build/fuzz/findings/$h logs=$build/fuzz/logs/$h
  rm -rf "$seed" "$logs"
  mkdir -p "$seed" "$corpus" "$findings" "$logs"
  seeds $h | while read -r f; do cp "$f" "$seed/$(echo "$f" | tr / _)"; done
  for k in $(seq 1 $procs); do
    $build/fuzz/fuzz_$h -max_total_time=$secs -timeout=10 -rss_limit_mb=2048 -max_len=131072 \
      -dict="$dict" -print_final_stats=1 -seed=$k -artifact_prefix="$findings/" \
      "$corpus" "$seed" >"$logs/$k.log" 2>&1 &
  done
  fail=0
  for job in $(jobs -p); do wait "$job" || fail=$((fail + 1)); done
  inputs=$(cat "$logs"/*.log | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{s+=$1} END {print s+0}')
  grand=$((grand + inputs))
  printf '%-13s %8d %12d %10d %8d\n' $h $secs $inputs $((inputs / secs / procs)) $fail
  if [ $fail -ne 0 ]; then
    status=1
    grep -h -A30 -E '^==[0-9]+==ERROR|runtime error|deadly signal|uncaught|Test unit written' "$logs"/*.log | head -60
  fi
done
echo "all harnesses: $grand inputs"
exit $status
