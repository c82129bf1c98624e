#!/usr/bin/env bash
# Debian 12 packages the project builds, tests and benchmarks with, and the
# MinGW-w64 cross tools, Wine and Xvfb of the Windows build.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build pkg-config git ca-certificates \
  libpng-dev libjpeg62-turbo-dev libgif-dev zlib1g-dev \
  nlohmann-json3-dev libzip-dev libpugixml-dev libstb-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  clang libclang-rt-14-dev llvm >/dev/null
# scripts/io-floor.sh takes peak memory from GNU time.
apt-get install -y -qq --no-install-recommends time >/dev/null
# trivconv's tests check its report against the report's JSON Schema.
apt-get install -y -qq --no-install-recommends python3 python3-jsonschema >/dev/null
# Windows x64: the posix-threads MinGW-w64 compiler, its zlib, Wine to run
# the tests, Xvfb for anything that opens a window, and dpkg-source for the
# source packages that scripts/build-windows-deps.sh builds.
apt-get install -y -qq --no-install-recommends \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
  binutils-mingw-w64-x86-64 mingw-w64-tools libz-mingw-w64-dev \
  wine64 xvfb dpkg-dev xz-utils >/dev/null
# The Linux dialog (GTK 3), the batch program's argument parser and GNU
# parallel, and what drives and photographs the dialogs under Xvfb: xdotool,
# ImageMagick and a Japanese font.
apt-get install -y -qq --no-install-recommends \
  libgtk-3-dev libcli11-dev parallel \
  xdotool imagemagick fonts-ipafont-gothic xauth >/dev/null
# The GTK dialog's window test reads the dialog through the accessibility
# bus of a session bus of its own, and its icon with xprop.
apt-get install -y -qq --no-install-recommends libatspi2.0-dev at-spi2-core dbus x11-utils >/dev/null
