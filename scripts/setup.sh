#!/usr/bin/env bash
# Installs the Debian packages the build needs; silent when all are present.
set -euo pipefail
packages=(cmake ninja-build g++ clang pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev libsqlite3-dev sqlite3 libasound2-dev libsndfile1-dev
          libsecret-1-dev
          libuchardet-dev
          gnome-keyring
          dbus-daemon
          libcrypt-dev
          desktop-file-utils
          appstream
          man-db
          dpkg-dev
          file
          lintian
          devscripts
          systemd
          qt6-l10n-tools qt6-tools-dev qt6-translations-l10n)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}" > /dev/null
