#!/usr/bin/env bash
# The command-line demo: starts the simulator with one device of each model, builds a demo
# database and reads every device through the CLI. Needs a built tree (scripts/build.sh).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
SIM="$BUILD_DIR/tools/sim/dks-rzk-sim"
CLI="$BUILD_DIR/tools/cli/dks-rzk-cli"
if [[ ! -x "$SIM" || ! -x "$CLI" ]]; then
  echo "demo: simulator and CLI are not built yet; running the core's self-check instead" >&2
  cd "$BUILD_DIR" && exec ctest --output-on-failure -R 'ModelTable'
fi
exec "$ROOT/scripts/demo-cli.sh" "$SIM" "$CLI"
