#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need; `deps.sh bench` adds what the
# benchmarks compare against, `deps.sh fuzz` the clang toolchain of the fuzz targets.
# Idempotent: only missing packages are installed; nothing is fetched when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache mold clang-format
  libgtest-dev libgmock-dev libbenchmark-dev libeigen3-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-translations-l10n
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri libgl2ps-dev
  libcurl4-openssl-dev libssl-dev openssl nlohmann-json3-dev libcpp-httplib-dev
  libsqlite3-dev zlib1g-dev libdeflate-dev libpcre2-dev libjpeg62-turbo-dev
  libzip-dev libpugixml-dev libxlsxwriter-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
  libxkbcommon-dev libxcb1-dev xvfb xauth openbox
  poppler-utils librsvg2-bin libreoffice-writer-nogui libreoffice-calc-nogui xdotool x11-utils
  python3-openpyxl qpdf ghostscript libxml2-utils unzip
)

# The peers the benchmarks are measured against, and the report's interpreter.
bench_packages=(libspdlog-dev python3 python3-mapbox-earcut python3-numpy)
# libFuzzer, ASan and UBSan come with clang's runtime libraries.
fuzz_packages=(clang libclang-rt-14-dev)

for extra in "$@"; do
  case "$extra" in
    bench) packages+=("${bench_packages[@]}") ;;
    fuzz) packages+=("${fuzz_packages[@]}") ;;
    *) echo "deps: unknown package set '$extra' (bench, fuzz)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all ${#packages[@]} packages present"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
# Several work trees may install at once: one at a time, and each waits for dpkg's own lock.
exec 8> "${TMPDIR:-/tmp}/cvp-deps.lock"
flock 8
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
