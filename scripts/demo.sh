#!/usr/bin/env bash
# The demo: the simulator with one regulator of each model on a loopback port, a demo database
# for it in the user's data folder, and the window program on that database. Without a display
# the tour saves a picture of every window instead, and the command-line demo follows.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
SIM="$BUILD_DIR/tools/sim/dks-rzk-sim"
CLI="$BUILD_DIR/tools/cli/dks-rzk-cli"
APP="$BUILD_DIR/src/dks-rzk"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  TOUR="$BUILD_DIR/tour"
  echo "== no display: the tour saves a picture of every window"
  "$ROOT/scripts/tour.sh" "$BUILD_DIR" "$TOUR"
  echo "== the pictures are in $TOUR"
  echo
  exec "$ROOT/scripts/demo-cli.sh" "$SIM" "$CLI"
fi

source "$ROOT/scripts/demo-env.sh"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/dks-demo.XXXXXX")"
trap 'demo_stop_sim; rm -rf "$WORK"' EXIT
demo_start_sim "$SIM" "$WORK"
DB="${XDG_DATA_HOME:-$HOME/.local/share}/DKS_RZK/demo.sqlite"
demo_make_db "$CLI" "$DB"
echo "== simulator with seven regulators on 127.0.0.1:$DEMO_PORT; demo database $DB"
"$APP" --db "$DB"
