#!/usr/bin/env bash
# The program's tour without a display: the simulator as the device, the demo database, and
# `dks-rzk --tour` on the offscreen platform saving a picture of every window into OUTDIR.
# Usage: tour.sh BUILD_DIR OUTDIR
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="$1"
OUT="$2"
source "$ROOT/scripts/demo-env.sh"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/dks-tour.XXXXXX")"
trap 'demo_stop_sim; rm -rf "$WORK"' EXIT

# The model 2 device reports low power and a pump alarm, so the pictures show fault LEDs.
demo_start_sim "$BUILD_DIR/tools/sim/dks-rzk-sim" "$WORK" --set 2:err=0x0201
demo_make_db "$BUILD_DIR/tools/cli/dks-rzk-cli" "$WORK/demo.sqlite"
rm -rf "$OUT"
mkdir -p "$OUT"
# Settings of the tour's own, so that the user's are never touched.
export XDG_CONFIG_HOME="$WORK/config"
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/src/dks-rzk" --db "$WORK/demo.sqlite" --tour "$OUT"
