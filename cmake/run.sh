#!/usr/bin/env bash
# `make run`: starts the local Ostrand stand-in with the demo project and, once it is built,
# the planner CvP connected to it. The stand-in keeps its data in <build>/ostrand-run/, so
# changes made through it survive the next `make run`; delete that folder for a fresh demo.
# The port is OSTRAND_PORT (default 8250).
set -euo pipefail
build=${1:-build}
bin="$build/bin"
state="$build/ostrand-run"
port="${OSTRAND_PORT:-8250}"

if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "make run: OSTRAND_PORT must be a port number from 1 to 65535, not \"$port\"" >&2
  exit 1
fi
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "make run: port $port on 127.0.0.1 is already in use; choose another one with OSTRAND_PORT," \
       "for example: OSTRAND_PORT=$((port % 65535 + 1)) make run" >&2
  exit 1
fi
if [ ! -x "$bin/ostrand-standin" ]; then
  echo "make run: $bin/ostrand-standin is not built" >&2
  exit 1
fi

mkdir -p "$state"
chmod 700 "$state"
if [ ! -f "$state/config.json" ] || [ ! -f "$state/credentials" ]; then
  # a demo user and the client's secret of our own, made once; only their hashes go to the server
  password=$(head -c 512 /dev/urandom | tr -dc 'A-Za-z0-9' | head -c 14)
  secret="$(head -c 512 /dev/urandom | tr -dc '0-9' | head -c 3)$(head -c 1024 /dev/urandom | tr -dc 'a-z' | head -c 3)"
  phash=$(printf '%s\n' "$password" | "$bin/ostrand-standin" --hash-secret)
  shash=$(printf '%s\n' "$secret" | "$bin/ostrand-standin" --hash-secret)
  (
    umask 077
    cat > "$state/config.json" <<JSON
{
  "Clients": [{"Id": "quorvelcv", "SecretHash": "$shash"}],
  "Users": [{"Id": 1, "Name": "demo", "PasswordHash": "$phash"}]
}
JSON
    printf 'user=demo\npassword=%s\nclient_id=quorvelcv\nclient_secret=%s\n' "$password" "$secret" > "$state/credentials"
  )
fi
user=$(sed -n 's/^user=//p' "$state/credentials")
password=$(sed -n 's/^password=//p' "$state/credentials")
secret=$(sed -n 's/^client_secret=//p' "$state/credentials")

# the furnished demo facility with the larger building when the build made it, else the plain demo
demo="$bin/ostrand-demo"
[ -f "$bin/ostrand-facility-large/models.json" ] && demo="$bin/ostrand-facility-large"
server=("$bin/ostrand-standin" --db "$state/ostrand.db" --config "$state/config.json"
        --demo "$demo" --port "$port" --verbose)

# the server runs in the background in both cases; the banner comes once it listens
rm -f "$state/server.out"
"${server[@]}" > "$state/server.out" &
server_pid=$!
# a server that ended already is no failure of the run: the script's own exit status stands
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM
# the first start loads the demo into the new database (the larger building takes some seconds)
for _ in $(seq 1200); do
  grep -q 'listening on' "$state/server.out" 2>/dev/null && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "make run: the Ostrand stand-in did not start on port $port (another port: OSTRAND_PORT)" >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -q 'listening on' "$state/server.out" 2>/dev/null; then
  echo "make run: the Ostrand stand-in did not start listening on port $port within 120 s" >&2
  exit 1
fi

echo "Ostrand stand-in: http://127.0.0.1:$port"
echo "  demo login:     user \"$user\", password \"$password\""
echo "  client:         id \"quorvelcv\", secret \"$secret\" (the client's secret setting)"
echo "  data:           $state/ostrand.db (delete $state for a fresh demo)"

if [ -x "$bin/CvP" ]; then
  # the client reads its secret from "Ostrand.ini" beside the program when the user has none
  (
    umask 077
    printf '[Connection]\nClientSecret=%s\n' "$secret" > "$bin/Ostrand.ini"
  )
  "$bin/CvP" "${@:2}"
  exit $?
fi

echo "The planner CvP is not built yet; the stand-in serves the demo project until Ctrl-C."
wait "$server_pid"
