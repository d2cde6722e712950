#!/usr/bin/env bash
# Runs every benchmark that has been built. One that fails does not stop the
# others; the exit status says whether all of them passed.
set -uo pipefail
build=$(cd "${1:-build}" && pwd)
found=0
# each runs in a scratch folder, so nothing it leaves behind lands in the tree
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=()
# benchmarks that start the real programs find them here
export TELVO_TEST_BIN
TELVO_TEST_BIN=$build/bin
# every benchmark appends its goal rows here (bench/support/summary.h)
export TELVO_BENCH_SUMMARY=$scratch/summary.tsv
: >"$TELVO_BENCH_SUMMARY"
for b in "$build"/bin/bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  start=$(date +%s%N)
  if ! (cd "$scratch" && "$b"); then
    failed+=("$(basename "$b")")
  fi
  echo "-- $(basename "$b") took $((($(date +%s%N) - start) / 1000000)) ms"
done
if [ $found -eq 0 ]; then
  echo "no benchmarks built"
  exit 1
fi
for f in ${failed[@]+"${failed[@]}"}; do
  printf '%s\t-\t-\tno figure (failed)\t-\tproduces its figure\tnot met\n' "$f" \
    >>"$TELVO_BENCH_SUMMARY"
done
echo
echo "== summary (ratio = Telvo / reference, both measured in the same run)"
awk -F'\t' '
  BEGIN { n = 0; split("work|reference|its figure|Telvo|ratio|goal|verdict", head, "|")
          for (i = 1; i <= 7; i++) { w[i] = length(head[i]); row[0, i] = head[i] } }
  NF == 7 { n++; for (i = 1; i <= 7; i++) { row[n, i] = $i; if (length($i) > w[i]) w[i] = length($i) } }
  END { for (r = 0; r <= n; r++) { line = ""
          for (i = 1; i <= 7; i++) line = line (i < 7 ? sprintf("%-*s  ", w[i], row[r, i]) : row[r, i])
          print line }
        if (n == 0) print "(no rows)" }' "$TELVO_BENCH_SUMMARY"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
