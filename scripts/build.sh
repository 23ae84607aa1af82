#!/usr/bin/env bash
# Configures and builds one flavour: normal (build/), asan (build-asan/: AddressSanitizer and
# UndefinedBehaviorSanitizer) or tsan (build-tsan/: ThreadSanitizer). Targets named after the
# flavour are built alone (with what they need), else everything:
#   bash scripts/build.sh normal halvexa-host
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
flavour=${1:-normal}
targets=("${@:2}")
case "$flavour" in
  normal) dir=build; sanitize="" ;;
  asan) dir=build-asan; sanitize="address,undefined" ;;
  tsan) dir=build-tsan; sanitize="thread" ;;
  *) echo "build.sh: unknown flavour $flavour (normal, asan, tsan)" >&2; exit 2 ;;
esac
cmake -S "$top" -B "$top/$dir" -G Ninja -DHALVEXA_SANITIZE="$sanitize" >/dev/null
if [[ ${#targets[@]} -gt 0 ]]; then
  cmake --build "$top/$dir" -j "$(nproc)" --target "${targets[@]}"
else
  cmake --build "$top/$dir" -j "$(nproc)"
fi
