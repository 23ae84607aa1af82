#!/usr/bin/env bash
# The test command: installs what is missing, builds the normal and the sanitizer flavours and
# runs every test in each. Any failure fails the whole run.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$top/scripts/install-deps.sh"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

status=0
echo "=== floors"
python3 "$top/scripts/check-floors.py" "$top" || status=1
for flavour in normal asan; do
  echo "=== build: $flavour"
  bash "$top/scripts/build.sh" "$flavour"
  dir=build; [[ $flavour == asan ]] && dir=build-asan
  echo "=== tests: $flavour"
  if ! ctest --test-dir "$top/$dir" --output-on-failure -j "$(nproc)" --timeout 600; then
    status=1
  fi
done
# The threaded services once more under ThreadSanitizer: the tests that the tsan.list files of
# the test folders name (one pattern a line).
if [[ -n "$(ls "$top"/tests/*/tsan.list "$top"/tests/*/*/tsan.list 2>/dev/null)" ]]; then
  echo "=== build: tsan"
  bash "$top/scripts/build.sh" tsan
  echo "=== tests: tsan"
  regex=$(cat "$top"/tests/*/tsan.list "$top"/tests/*/*/tsan.list 2>/dev/null | sed -e 's/#.*//' -e '/^\s*$/d' | paste -sd'|')
  if ! ctest --test-dir "$top/build-tsan" --output-on-failure -j "$(nproc)" --timeout 600 -R "$regex"; then
    status=1
  fi
fi
echo "=== fuzz smoke"
bash "$top/scripts/fuzz-smoke.sh" || status=1
echo "=== benchmark smoke"
bash "$top/scripts/bench-smoke.sh" || status=1
exit $status
