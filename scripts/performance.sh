#!/usr/bin/env bash
# Regenerates docs/PERFORMANCE.md and the headline rows the README quotes from it: builds the
# benchmark program (RelWithDebInfo, in build/bench), runs the benchmarks the page reads with
# repetitions, and renders the page from their JSON output with scripts/render-performance.py.
# Run as root, the cold start-up (BM_ColdStartup) drops the page cache between its steps;
# otherwise it is skipped and shown as not measured. Takes about 15 minutes here; with
# --before about twice that (each round starts both programs afresh).
#
#   scripts/performance.sh [--bench PROGRAM] [--before PROGRAM] [--output FILE]
#                          [--repetitions N] [--jobs N]
#
# --bench PROGRAM   measure this benchmark program instead of building one
# --before PROGRAM  also measure this other build, in turns with today's, and show its
#                   figures beside
# --output FILE     where the page goes (docs/PERFORMANCE.md)
# --repetitions N   repetitions of each benchmark (5; the dialog's own benchmarks run 10)
# --jobs N          parallel build jobs (the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."

bench=
before=
output=docs/PERFORMANCE.md
repetitions=5
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case $1 in
    --bench) bench=$2; shift 2 ;;
    --before) before=$2; shift 2 ;;
    --output) output=$2; shift 2 ;;
    --repetitions) repetitions=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) sed -n '9,17s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
  esac
done

if [ -z "$bench" ]; then
  scripts/deps.sh
  cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTORIX_TESTS=OFF \
    >/dev/null
  cmake --build build/bench -j "$jobs" --target vantorix_bench
  bench=build/bench/bin/vantorix_bench
  commit=$(git rev-parse --short HEAD)
  source="commit \`$commit\` ($(git log -1 --format=%cs)), built RelWithDebInfo"
  if [ -n "$(git status --porcelain -- src bench tools tests CMakeLists.txt)" ]; then
    source="$source with uncommitted changes"
  fi
else
  source="the benchmark program \`$bench\`"
fi

results=build/performance
rm -rf "$results"
mkdir -p "$results"
filter=$(scripts/render-performance.py --filter)
run() {  # run PROGRAM REPETITIONS JSON
  echo "Running $1 ($2 repetitions)..." >&2
  "$1" --benchmark_filter="$filter" --benchmark_repetitions="$2" \
    --benchmark_out_format=json --benchmark_out="$3" >&2
}

if [ -z "$before" ]; then
  run "$bench" "$repetitions" "$results/today.json"
  scripts/render-performance.py "$results/today.json" --source "$source" >"$output.new"
else
  # The two builds take turns, one repetition each a round, so that a change in the load of
  # the machine falls on both alike.
  for round in $(seq "$repetitions"); do
    run "$before" 1 "$results/before-$round.json"
    run "$bench" 1 "$results/today-$round.json"
  done
  turns="the benchmark program \`$before\`, run in turns with today's (one repetition of each"
  turns="$turns a round)"
  scripts/render-performance.py "$results"/today-*.json --source "$source" \
    --before "$results"/before-*.json --before-source "$turns" >"$output.new"
fi
mv -f "$output.new" "$output"
echo "Wrote $output" >&2

# The README quotes the table's headline rows, between its two marker lines.
if [ "$output" = docs/PERFORMANCE.md ]; then
  if [ -z "$before" ]; then set -- "$results/today.json"; else set -- "$results"/today-*.json; fi
  scripts/render-performance.py "$@" --headline >"$results/headline.md"
  python3 - "$results/headline.md" <<'PY'
import re, sys
table = open(sys.argv[1], encoding="utf-8").read()
text = open("README.md", encoding="utf-8").read()
begin, end = "<!-- performance: begin -->\n", "<!-- performance: end -->"
if begin not in text or end not in text:
    sys.exit("README.md has no performance markers")
head, rest = text.split(begin, 1)
_, tail = rest.split(end, 1)
open("README.md", "w", encoding="utf-8").write(head + begin + table + end + tail)
PY
  echo "Wrote the headline rows into README.md" >&2
fi
