#!/usr/bin/env bash
# make run: starts telvo-server with demo accounts on a free loopback port,
# prepares a demo profile in a scratch folder and starts the client logged on
# as Alice (1001) with Echo (1000) and Bob (1002) in its list. The server stops
# when the client exits.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
bin="$build/bin"
for program in telvo telvo-server telvo-ini; do
  if [ ! -x "$bin/$program" ]; then
    echo "make run: $program is not built in $bin" >&2
    exit 1
  fi
done

demo="$build/demo"
rm -rf "$demo"
mkdir -p "$demo"
# Everything the demo writes stays in its folder: desktop data, settings,
# caches and the password (no desktop keyring: the demo's is a throwaway).
export XDG_DATA_HOME="$demo/home/.local/share" XDG_CONFIG_HOME="$demo/home/.config"
export XDG_CACHE_HOME="$demo/home/.cache" XDG_STATE_HOME="$demo/home/.local/state"
export TELVO_KEYRING=0
# The program folder is the scratch folder; plug-ins and sounds come from the build.
for shared in plugins sounds countries.ini countries.de.ini countries.ru.ini; do
  [ -e "$bin/$shared" ] && ln -s "$bin/$shared" "$demo/$shared"
done

portfile="$demo/server.port"
"$bin/telvo-server" --demo --port 0 > "$portfile" 2> "$demo/server.log" &
server=$!
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  grep -q listening "$portfile" 2>/dev/null && break
  sleep 0.05
done
port=$(sed -n 's/.*listening [0-9.]*:\([0-9]*\).*/\1/p' "$portfile" | head -n 1)
if [ -z "$port" ]; then
  echo "make run: telvo-server did not start (see $demo/server.log)" >&2
  exit 1
fi

profile="$demo/Telvo.INI"
ini() { "$bin/telvo-ini" --profile "$profile" "$@"; }
ini set MAIN UIN 1001 > /dev/null
ini set MAIN Create 0 > /dev/null
ini set 1001 SERVER 127.0.0.1 > /dev/null
ini set 1001 SRVPort "$port" > /dev/null
ini set 1001 Configure 2 > /dev/null
ini set 1001 MODE 0 > /dev/null
ini set 1001 NICK Alice > /dev/null
printf 'demo1\n' | ini password 1001 > /dev/null

cat > "$demo/1001.DAT" <<'CONTACTS'
;This is an automatically generated file.
;It will be read and overwritten.
;Do Not Edit!
1000,"Echo","echo@example.org","","0","Echo","Service",""
1002,"Bob","bob@example.org","","0","Bob","Demo",""
CONTACTS

echo "telvo-server on 127.0.0.1:$port; demo folder $demo"
echo "Logged on as Alice (1001). Bob is 1002, password demo2; Echo answers every message."
"$bin/telvo" -p "$demo/" -u 1001
