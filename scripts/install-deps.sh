#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
PKGS=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6opengl6-dev
  libgl-dev libsqlite3-dev libsodium-dev libpq-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  postgresql
  xvfb xauth fonts-arphic-uming fonts-noto-cjk qt6-translations-l10n
  mdbtools poppler-utils
  libxlsxwriter-dev libquazip1-qt6-dev libfreexl-dev pxlib-dev
  dpkg-dev librsvg2-bin appstream desktop-file-utils groff-base
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
