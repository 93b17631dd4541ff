#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Ostra need. Installs only
# what is missing; runs apt-get update first when it installs anything. Needs root (or sudo).
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libsdl1.2-compat-dev            # the desktop build's SDL 1.2 API
  googletest libgtest-dev         # tests (sources also built for ARM)
  libbenchmark-dev valgrind       # benchmarks and instruction counts
  g++-arm-linux-gnueabi qemu-user # the ARMv5TE (armel) handheld build and its test runs
  gcc-arm-none-eabi binutils-arm-none-eabi libnewlib-arm-none-eabi # the device build for the GP2X:
  libstdc++-arm-none-eabi-dev     # ARMv4T code over newlib; only the C++ headers, no library
  python3                         # the device demo's test drives qemu's debugger port
  linux-libc-dev                  # the kernel's error numbers (asm-generic/errno.h), for the device runtime's test
  xvfb xdotool x11-apps x11-utils imagemagick # real windows under Xvfb, screenshots, xwininfo
  console-setup-linux             # console bitmap fonts for the generated artwork
  zlib1g-dev                      # the artwork generator reads the gzip-compressed fonts
  clang-14 libclang-rt-14-dev     # fuzzing
  libassimp-dev libstb-dev        # the model pipeline tool's importers and pictures
  libmeshoptimizer-dev            # its simplifier, for models over 256 triangles
  clang-format-14                 # the formatting check of the test command
  python3                         # the benchmark scenes' generator and the fuzz seeds
  emscripten                      # the web build (web preset): the site's WebAssembly
  chromium                        # the site's tests and benchmark, in headless Chromium
)
# Node.js runs the site's tests (emscripten depends on Debian's nodejs); npm installs their
# driver from tests/web/package-lock.json. A machine with Node.js from elsewhere keeps it.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The site tests' driver, puppeteer-core, exactly as the lockfile pins it. It drives the
# installed Chromium and downloads no browser of its own.
web_tests="$(dirname "$0")/../tests/web"
if [ ! -f "$web_tests/node_modules/.package-lock.json" ] ||
  ! cmp -s "$web_tests/package-lock.json" "$web_tests/node_modules/.ostra-lock"; then
  (cd "$web_tests" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error &&
    cp package-lock.json node_modules/.ostra-lock)
fi
