#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzzer build side by side for a while and
# prints each one's executions, coverage and crashes; exits 1 on any crash.
# Crash inputs land in BUILD/crashes/, new corpus entries in BUILD/corpus/
# (absolute paths: a harness may change its working folder).
# FUZZ_ONLY=NAME runs that target alone; FUZZ_RUNS=N stops each target after N
# executions (spread over FUZZ_WORKERS processes of it, default 1) instead of
# after the seconds; FUZZ_RSS_MB bounds each process (default 2048).
set -uo pipefail
build=$(cd "${1:-build-fuzz}" && pwd)
seconds=${2:-60}
seeds=$(cd "$(dirname "$0")/../fuzz/corpus" && pwd)
parallel=${FUZZ_JOBS:-$(( $(nproc 2>/dev/null || echo 2) / 2 ))}
[ "$parallel" -ge 1 ] || parallel=1
mkdir -p "$build/crashes" "$build/logs"
# crashes of earlier runs stay for study but count only in their own run
stamp="$build/logs/.started"
touch "$stamp"

run_target() {
  local target=$1 name
  name=$(basename "$target")
  local corpus="$build/corpus/$name" seed="$seeds/${name#fuzz_}"
  mkdir -p "$corpus"
  [ -d "$seed" ] || seed=
  # a single allocation of 256 MB from an input of a few KB is a fault in itself
  local limits=(-timeout=20 -rss_limit_mb="${FUZZ_RSS_MB:-2048}" -malloc_limit_mb=256)
  if [ -n "${FUZZ_RUNS:-}" ]; then
    local workers=${FUZZ_WORKERS:-1} folder="$build/logs/$name.workers"
    # each worker writes fuzz-N.log in the working folder
    rm -rf "$folder" && mkdir -p "$folder"
    (cd "$folder" && "$target" -runs=$(( FUZZ_RUNS / workers )) -jobs="$workers" \
      -workers="$workers" -print_final_stats=1 "${limits[@]}" \
      -artifact_prefix="$build/crashes/$name-" "$corpus" $seed > "$build/logs/$name.log" 2>&1)
    # the first process copies each worker's log into its own when the worker ends
    echo $? > "$build/logs/$name.status"
    return
  fi
  "$target" -max_total_time="$seconds" -print_final_stats=1 "${limits[@]}" \
    -artifact_prefix="$build/crashes/$name-" "$corpus" $seed > "$build/logs/$name.log" 2>&1
  echo $? > "$build/logs/$name.status"
}

targets=()
for target in "$build"/bin/fuzz_*; do
  [ -n "${FUZZ_ONLY:-}" ] && [ "$(basename "$target")" != "fuzz_${FUZZ_ONLY#fuzz_}" ] && continue
  [ -x "$target" ] && targets+=("$target")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $build/bin"
  exit 1
fi
echo "fuzzing ${#targets[@]} targets for $seconds s each, $parallel at a time"
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
  run_target "$target" &
done
wait

status=0
printf '%-22s %12s %10s %8s %8s %8s %8s\n' target executions exec/s cov ft rss_mb crashes
for target in "${targets[@]}"; do
  name=$(basename "$target")
  log="$build/logs/$name.log"
  # summed over the workers of a FUZZ_RUNS run; the peak is the largest one's
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | awk '{s += $1} END {if (NR) print s}')
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | awk '{s += $1} END {if (NR) print s}')
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | sort -n | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  crashes=$(find "$build/crashes" -name "$name-*" -newer "$stamp" 2>/dev/null | wc -l)
  code=$(cat "$build/logs/$name.status" 2>/dev/null || echo 1)
  printf '%-22s %12s %10s %8s %8s %8s %8s\n' "$name" "${runs:-?}" "${speed:-?}" "${cov:-?}" \
    "${ft:-?}" "${rss:-?}" "$crashes"
  if [ "$code" != 0 ] || [ "$crashes" -gt 0 ]; then
    echo "  $name failed (exit $code): see $log"
    status=1
  fi
done
exit $status
