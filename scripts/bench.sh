#!/usr/bin/env bash
# Runs every benchmark that has been built. One that fails does not stop the
# others; the exit status says whether all of them passed.
set -uo pipefail
build=${1:-build}
found=0
failed=()
# benchmarks that start the real programs find them here
export TELVO_TEST_BIN
TELVO_TEST_BIN=$(cd "$build/bin" && pwd)
for b in "$build"/bin/bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  start=$(date +%s%N)
  if ! "$b"; then
    failed+=("$(basename "$b")")
  fi
  echo "-- $(basename "$b") took $((($(date +%s%N) - start) / 1000000)) ms"
done
if [ $found -eq 0 ]; then
  echo "no benchmarks built"
  exit 1
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
