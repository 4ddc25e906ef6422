#!/usr/bin/env bash
# Set-up, build and the program's main job: the command-line demo against the simulator.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" >/dev/null
exec "$ROOT/scripts/demo.sh" "$@"
