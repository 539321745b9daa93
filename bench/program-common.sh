# Shared by the scripts that measure the real program from outside: a temp folder cleaned on exit,
# processes stopped with their children, free ports, CPU time of processes, the programs named on
# the command line, and a program started in isolation (its own home, XDG folders and session bus;
# the service address on a closed local port).
work=$(mktemp -d)
pids_to_stop=()
# A process and everything it started (the session bus starts the accessibility bus).
tree() {
  local c
  for c in $(pgrep -P "$1" || true); do tree "$c"; done
  echo "$1"
}
cleanup() {
  local all=() p
  for p in "${pids_to_stop[@]}"; do all+=($(tree "$p")); done
  for p in "${all[@]}"; do kill "$p" 2>/dev/null || true; done
  sleep 0.5
  for p in "${all[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
# A local port nobody listens on: the service address points there.
closed_port=$(free_port)

# Time on a CPU of every thread of the given processes, in nanoseconds.
cpu_ns() {
  local sum=0 p t v
  for p in "$@"; do
    for t in /proc/"$p"/task/*/schedstat; do
      read -r v _ < "$t" 2>/dev/null || continue
      sum=$((sum + v))
    done
  done
  echo "$sum"
}

# The label=program arguments: labels in their order, prog[label] the program's whole path.
labels=()
declare -A prog
read_programs() {
  local arg label program
  for arg in "$@"; do
    label=${arg%%=*}
    program=$(readlink -f "${arg#*=}")
    [ -x "$program" ] || { echo "not a program: $program" >&2; exit 2; }
    labels+=("$label")
    prog[$label]=$program
  done
}

# Starts prog[label] with "$work/label" as its home, XDG folders and output files, under a session
# bus of its own, with the extra environment given after the label (NAME=value ...; DISPLAY only
# if given there); sets started_pid to the program's own process. A command in launch_wrap (one
# that ends by running the program in its own process, as prlimit does) goes before the program.
launch_program() {
  local label=$1 h="$work/$1"
  shift
  mkdir -p "$h"/{home,config,data,cache,state,run}
  chmod 700 "$h/run"
  # Qt picks its platform from these; the program's own rule decides without them.
  env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE -u DISPLAY \
    HOME="$h/home" XDG_CONFIG_HOME="$h/config" XDG_DATA_HOME="$h/data" XDG_CACHE_HOME="$h/cache" \
    XDG_STATE_HOME="$h/state" XDG_RUNTIME_DIR="$h/run" BRISNEL_TEVRIK_URL="http://127.0.0.1:$closed_port" \
    LANG=C.UTF-8 LANGUAGE=en "$@" \
    dbus-run-session -- ${launch_wrap[@]+"${launch_wrap[@]}"} "${prog[$label]}" > "$h/stdout" 2> "$h/stderr" &
  local runner=$! p=""
  pids_to_stop+=($runner)
  for _ in $(seq 100); do
    p=$(pgrep -P "$runner" -f "^${prog[$label]}" || true)
    [ -n "$p" ] && break
    sleep 0.1
  done
  [ -n "$p" ] || { echo "$label did not start" >&2; cat "$h/stderr" >&2; exit 1; }
  started_pid=$p
}
