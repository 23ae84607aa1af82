#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# (build-fuzz/) and runs each for FUZZ_SECONDS (default 60) over its corpus in fuzz/corpus/<name>/.
# New inputs go to a scratch folder; a crash fails the run and leaves its input in build-fuzz/.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${FUZZ_SECONDS:-60}
shopt -s nullglob
targets=("$top"/fuzz/*_fuzz.cpp)
[[ ${#targets[@]} -eq 0 ]] && exit 0
CC=clang CXX=clang++ cmake -S "$top" -B "$top/build-fuzz" -G Ninja -DHALVEXA_FUZZ=ON -DHALVEXA_TESTS=OFF \
  -DHALVEXA_BENCH=OFF -DHALVEXA_SANITIZE=address,undefined >/dev/null
cmake --build "$top/build-fuzz" -j "$(nproc)"
pids=()
for src in "${targets[@]}"; do
  name=$(basename "$src" _fuzz.cpp)
  corpus="$top/fuzz/corpus/$name"
  scratch="$top/build-fuzz/corpus-$name"
  mkdir -p "$corpus" "$scratch"
  ( cd "$top/build-fuzz" && "./bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      "$scratch" "$corpus" >"$top/build-fuzz/fuzz-$name.log" 2>&1 ) &
  pids+=("$!:$name")
done
status=0
for entry in "${pids[@]}"; do
  if ! wait "${entry%%:*}"; then
    echo "fuzz_${entry#*:} failed; see build-fuzz/fuzz-${entry#*:}.log" >&2
    tail -n 40 "$top/build-fuzz/fuzz-${entry#*:}.log" >&2
    status=1
  else
    echo "fuzz_${entry#*:}: $(grep -E '^Done|DONE' "$top/build-fuzz/fuzz-${entry#*:}.log" | tail -n 1)"
  fi
done
exit $status
