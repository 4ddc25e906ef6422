#!/usr/bin/env bash
# Shared by the demo, the tour and their tests: starts the simulator with one regulator of each
# model on a free loopback port and makes the demo database for it. Source it, then call
#   demo_start_sim SIMULATOR WORKDIR [SIMULATOR OPTIONS...]   (sets DEMO_SIM_PID and DEMO_PORT)
#   demo_make_db CLI DBFILE            (sets DEMO_DEVICES)
#   demo_stop_sim

demo_start_sim() {
  local sim="$1" work="$2"
  shift 2
  rm -f "$work/port"
  "$sim" --demo --tcp 127.0.0.1:0 --port-file "$work/port" "$@" >"$work/sim.log" 2>&1 &
  DEMO_SIM_PID=$!
  for _ in $(seq 1 200); do
    [[ -s "$work/port" ]] && break
    kill -0 "$DEMO_SIM_PID" 2>/dev/null || { cat "$work/sim.log" >&2; echo "demo: the simulator did not start" >&2; return 1; }
    sleep 0.05
  done
  DEMO_PORT="$(cat "$work/port")"
  [[ -n "$DEMO_PORT" ]] || { echo "demo: the simulator did not report its port" >&2; return 1; }
}

demo_stop_sim() {
  if [[ -n "${DEMO_SIM_PID:-}" ]] && kill -0 "$DEMO_SIM_PID" 2>/dev/null; then
    kill "$DEMO_SIM_PID" 2>/dev/null || true
    wait "$DEMO_SIM_PID" 2>/dev/null || true
  fi
  DEMO_SIM_PID=""
}

# A fresh demo database: an object, a TCP/IP network to the simulator and the seven devices.
demo_make_db() {
  local cli="$1" db="$2"
  rm -f "$db"
  mkdir -p "$(dirname "$db")"
  "$cli" --db "$db" db init >/dev/null
  local obj net
  obj="$("$cli" --db "$db" object add "Демонстрационная котельная" --comment "dks-rzk-sim --demo")"
  net="$("$cli" --db "$db" network add "$obj" --name "Демо TCP/IP" --kind tcp --ip 127.0.0.1 --tcp-port "$DEMO_PORT" --repeats 1)"
  DEMO_DEVICES=()
  for model in 1 2 3 4 5 6 7; do
    DEMO_DEVICES+=("$("$cli" --db "$db" device add "$net" --serial "DEMO0$model" --model "$model" --address "$model")")
  done
}
