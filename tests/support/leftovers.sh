#!/usr/bin/env bash
# Runs after every other test (a ctest cleanup fixture): fails when a process
# started by a test of this build folder still runs, names it and ends it.
# Tests carry TELVO_TEST_RUN=<build folder> in their environment and every
# process they start inherits it; a zombie has no environment left to read.
set -uo pipefail
mark="TELVO_TEST_RUN=$1"
grace_tenths=50

leftovers() {
  local file pid
  for file in $(grep -lsxzF -- "$mark" /proc/[0-9]*/environ); do
    pid=${file#/proc/}
    pid=${pid%/environ}
    [ "$pid" != "$$" ] && echo "$pid"
  done
}

# a test may have just sent its last signal: give the process a moment to end
for _ in $(seq 1 $grace_tenths); do
  [ -z "$(leftovers)" ] && { echo "no process left behind"; exit 0; }
  sleep 0.1
done
status=0
for pid in $(leftovers); do
  echo "left behind: $pid $(tr '\0' ' ' < /proc/"$pid"/cmdline 2> /dev/null)"
  kill -KILL "$pid" 2> /dev/null
  status=1
done
exit $status
