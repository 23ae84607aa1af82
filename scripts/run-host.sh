#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the reference host on the embedded
# default station.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh" normal
exec "$top/build/bin/halvexa-host" --log-level 4 start "$@"
