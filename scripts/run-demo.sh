#!/usr/bin/env bash
# Starts the local server with demo accounts and the client logged on to it.
set -euo pipefail
build=${1:-build}
bin="$build/bin"
if [ ! -x "$bin/telvo" ]; then
  echo "telvo is not built yet: the loader does not exist in this tree."
  exit 1
fi
exec "$bin/telvo" "$@"
