#!/usr/bin/env bash
# Runs every libFuzzer target of a clang build for a while; crashes land in build-fuzz/crashes/.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
mkdir -p "$build/crashes"
status=0
for target in "$build"/bin/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  echo "== $name ($seconds s)"
  "$target" -max_total_time="$seconds" -artifact_prefix="$build/crashes/$name-" "$corpus" \
    > "$build/$name.log" 2>&1 || { echo "   crash: see $build/$name.log"; status=1; }
done
exit $status
