#!/usr/bin/env bash
# Validates the launcher entry, the AppStream file, the manual pages and the
# shell completions as installed. 77 (skipped) when a validator is missing.
set -uo pipefail
source=$1
made=$2
for tool in desktop-file-validate appstreamcli man; do
  if ! command -v "$tool" > /dev/null; then
    echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done
failed=0
fail() { echo "FAILED: $*"; failed=1; }

out=$(desktop-file-validate "$source/packaging/org.telvo.Telvo.desktop" 2>&1) || fail "desktop entry"
[ -z "$out" ] || fail "desktop entry: $out"

appstreamcli validate --no-net "$made/org.telvo.Telvo.metainfo.xml" ||
  fail "AppStream metainfo"

for page in "$made"/man/*.1; do
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 > /dev/null)
  [ -z "$out" ] || fail "$(basename "$page"): $out"
  grep -q '@VERSION@' "$page" && fail "$(basename "$page"): version not filled in"
done
[ "$(ls "$made"/man/*.1 | wc -l)" -eq 5 ] || fail "expected five manual pages"
# each option and command is described once: the tag lines after .TP
for page in "$made"/man/*.1; do
  twice=$(awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }' "$page" | sort | uniq -d)
  [ -z "$twice" ] || fail "$(basename "$page") describes twice: $twice"
done

for script in "$source"/packaging/completion/*; do
  bash -n "$script" || fail "completion $(basename "$script")"
done
for script in "$source"/packaging/debian/postinst "$source"/packaging/debian/postrm; do
  sh -n "$script" || fail "$(basename "$script")"
done
if command -v systemd-analyze > /dev/null; then
  out=$(systemd-analyze verify --man=no "$source/packaging/debian/telvo-server.service" 2>&1 |
        grep -v -e 'telvo-server: command not found' -e 'is not executable' -e 'Command telvo-server')
  [ -z "$out" ] || echo "note: systemd-analyze: $out"
fi
[ $failed -eq 0 ] && echo "all valid"
exit $failed
