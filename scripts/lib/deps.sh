#!/usr/bin/env bash
# Installs the Debian packages the project needs when any is missing.
# As root it runs apt-get non-interactively; otherwise it prints the command and stops.

BL_PACKAGES=(
  # one package a line, so that additions merge cleanly
  build-essential
  g++
  cmake
  ninja-build
  pkg-config
  git
  libfmt-dev
  libsdl2-dev
  libsdl2-mixer-dev
  libcairo2-dev
  libpango1.0-dev
  libcurl4-openssl-dev
  nlohmann-json3-dev
  libpng-dev
  libjpeg62-turbo-dev
  libpugixml-dev
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libebur128-dev
  espeak-ng
  clang-format
  fonts-sil-andika
  python3
  xvfb
  xdotool
  x11-utils
  openbox
  x11-apps
  librsvg2-bin
  gettext
)

bl_ensure_packages() {
  local missing=()
  local pkg
  for pkg in "${BL_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  local cmd="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Run as root:  sudo sh -c '$cmd'" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}" >&2
  apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
}
