#!/usr/bin/env bash
# Configures and builds one flavour: normal (build/), asan (build-asan/: AddressSanitizer and
# UndefinedBehaviorSanitizer) or tsan (build-tsan/: ThreadSanitizer).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
flavour=${1:-normal}
case "$flavour" in
  normal) dir=build; sanitize="" ;;
  asan) dir=build-asan; sanitize="address,undefined" ;;
  tsan) dir=build-tsan; sanitize="thread" ;;
  *) echo "build.sh: unknown flavour $flavour (normal, asan, tsan)" >&2; exit 2 ;;
esac
cmake -S "$top" -B "$top/$dir" -G Ninja -DHALVEXA_SANITIZE="$sanitize" >/dev/null
cmake --build "$top/$dir" -j "$(nproc)"
