#!/usr/bin/env bash
# Sets up everything Fluvian needs, builds it, registers it and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" build -DCMAKE_BUILD_TYPE=RelWithDebInfo
"$root/build/tools/register/suite-register" "${FLUVIAN_HOME:-$root/build/fluvian}"
exec "$root/build/fluvian/fluvian" "$@"
