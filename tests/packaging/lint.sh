#!/usr/bin/env bash
# The packages as a Debian maintainer checks them: lintian at its default
# level with no errors and no warnings, hardening-check on every program and
# library, and the service's systemd-analyze exposure at 2 or below.
# 77 (skipped) when a tool is missing.
set -uo pipefail
build=$1
unit=$2
for tool in cpack lintian hardening-check dpkg-deb; do
  if ! command -v "$tool" > /dev/null; then
    echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

cpack -G DEB -B "$work/packages" --config "$build/CPackConfig.cmake" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
debs=("$work"/packages/*.deb)
[ ${#debs[@]} -eq 3 ] || fail "expected three packages, got ${#debs[@]}"

# lintian refuses nothing as root, it only says so
out=$(lintian "${debs[@]}" 2>&1 | grep -v 'running with root privileges')
echo "lintian: ${out:-clean}"
[ -z "$out" ] || fail "lintian"

# Control flow integrity needs C start files built for it, which this
# release's C library does not ship: every program of the system fails it.
mkdir "$work/root"
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$work/root"; done
# These copy only into buffers whose size is known at run time alone (strings
# and vectors): built with _FORTIFY_SOURCE all the same, they have no call the
# compiler can check, which hardening-check reports as unprotected.
no_fortifiable_calls="telvo-ini libtelvo_platform_qt.so libtelvonet.so"
while IFS= read -r file; do
  options=(--nocfprotection)
  [[ " $no_fortifiable_calls " == *" $(basename "$file") "* ]] && options+=(--nofortify)
  out=$(hardening-check "${options[@]}" "$file" 2>&1) || { echo "$out"; fail "hardening-check $file"; }
done < <(find "$work/root" -type f \( -name '*.so' -o -path '*/bin/*' \) | sort)

if command -v systemd-analyze > /dev/null; then
  score=$(systemd-analyze security --offline=true "$unit" 2>/dev/null |
          sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
  echo "systemd-analyze security: ${score:-unknown}"
  [ -n "$score" ] && awk -v s="$score" 'BEGIN { exit !(s <= 2.0) }' || fail "exposure $score above 2"
fi
[ $failed -eq 0 ] && echo "all clean"
exit $failed
