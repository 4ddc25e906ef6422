#!/usr/bin/env bash
# The command-line demo: a simulator with one regulator of each model on a loopback port, a
# demo database with those seven devices, a read of every device (current values, the last
# day of the hourly archive, the settings) and the status report.
# Usage: demo-cli.sh SIMULATOR CLI
set -euo pipefail
SIM="$1"
CLI="$2"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/demo-env.sh"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/dks-demo.XXXXXX")"
trap 'demo_stop_sim; rm -rf "$WORK"' EXIT

demo_start_sim "$SIM" "$WORK"
echo "== simulator with seven regulators on 127.0.0.1:$DEMO_PORT"
DB="$WORK/demo.sqlite"
cli() { "$CLI" --db "$DB" "$@"; }
demo_make_db "$CLI" "$DB"
DEVICES=("${DEMO_DEVICES[@]}")
echo "== the demo database"
cli tree

for dev in "${DEVICES[@]}"; do
  echo
  echo "== device $dev: current values"
  cli read current "$dev"
  echo "== device $dev: hourly archive, last 24 hours"
  ARCH="$(cli read archive "$dev" --hours 24)"
  sed -n 1,6p <<<"$ARCH"
  echo "   ... ($(($(wc -l <<<"$ARCH") - 1)) hours)"
  echo "== device $dev: settings"
  PARAMS="$(cli read params "$dev")"
  sed -n 1,18p <<<"$PARAMS"
  echo "   ... ($(wc -l <<<"$PARAMS") lines: every settings page)"
done

echo
echo "== status check"
cli status
