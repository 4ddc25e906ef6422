#!/usr/bin/env bash
# The command-line demo: a simulator with one regulator of each model on a loopback port, a
# demo database with those seven devices, a read of every device (current values, the last
# day of the hourly archive, the settings) and the status report.
# Usage: demo-cli.sh SIMULATOR CLI
set -euo pipefail
SIM="$1"
CLI="$2"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/dks-demo.XXXXXX")"
SIM_PID=""
cleanup() {
  if [[ -n "$SIM_PID" ]] && kill -0 "$SIM_PID" 2>/dev/null; then
    kill "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

"$SIM" --demo --tcp 127.0.0.1:0 --port-file "$WORK/port" >"$WORK/sim.log" 2>&1 &
SIM_PID=$!
for _ in $(seq 1 200); do
  [[ -s "$WORK/port" ]] && break
  kill -0 "$SIM_PID" 2>/dev/null || { cat "$WORK/sim.log" >&2; echo "demo: the simulator did not start" >&2; exit 1; }
  sleep 0.05
done
PORT="$(cat "$WORK/port")"
[[ -n "$PORT" ]] || { echo "demo: the simulator did not report its port" >&2; exit 1; }
echo "== simulator with seven regulators on 127.0.0.1:$PORT"

DB="$WORK/demo.sqlite"
cli() { "$CLI" --db "$DB" "$@"; }
cli db init
OBJ="$(cli object add "Демонстрационная котельная" --comment "dks-rzk-sim --demo")"
NET="$(cli network add "$OBJ" --name "Демо TCP/IP" --kind tcp --ip 127.0.0.1 --tcp-port "$PORT" --repeats 1)"
DEVICES=()
for model in 1 2 3 4 5 6 7; do
  DEVICES+=("$(cli device add "$NET" --serial "DEMO0$model" --model "$model" --address "$model")")
done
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
