#!/usr/bin/env bash
# A short run of every benchmark of the normal build, to show that each still runs and prints its
# ratios. Full runs: build/bin/bench_<name> without arguments.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
shopt -s nullglob
# HALVEXA_BENCH_SMOKE keeps the benchmarks that measure growth to their smaller sizes; their
# ratio tables still print. Google Benchmark's own table of times is left out, the ratio lines
# that follow it are shown.
for b in "$top"/build/bin/bench_*; do
  echo "--- $(basename "$b")"
  out=$(HALVEXA_BENCH_SMOKE=1 "$b" --benchmark_min_time=0.01 --benchmark_color=false)
  # The table's rows are the coloured lines (some reporters colour them whatever the flag says).
  printf '%s\n' "$out" | grep -v -E $'\e|^(BM_|Benchmark +Time|-+$)' || true
done
