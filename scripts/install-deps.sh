#!/usr/bin/env bash
# Debian 12 packages the project builds, tests and benchmarks with.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build pkg-config git ca-certificates \
  libpng-dev libjpeg62-turbo-dev libgif-dev zlib1g-dev \
  nlohmann-json3-dev libzip-dev libpugixml-dev libstb-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  clang libclang-rt-14-dev llvm >/dev/null
