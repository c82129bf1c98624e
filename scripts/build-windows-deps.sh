#!/usr/bin/env bash
# Builds the static libraries of the Windows x64 build (MinGW-w64, posix
# threads) from Debian's source packages, the same upstream versions as the
# Linux build: libpng, libjpeg-turbo, giflib, libzip, pugixml, GoogleTest.
# zlib is Debian's libz-mingw-w64-dev; nlohmann-json and stb_image are headers
# of the installed Debian packages.
#
# The result goes into a folder outside the tree, $TRIVANE_WINDOWS_DEPS or
# else windows-deps beside the project; when it is complete a second run does
# nothing. The machine's own apt lists stay untouched: the deb-src list and the
# package indexes live in that folder and are handed to apt on its command line.
set -euo pipefail

project=$(cd "$(dirname "$0")/.." && pwd)
deps=${TRIVANE_WINDOWS_DEPS:-$(dirname "$project")/windows-deps}
jobs=${JOBS:-$(nproc)}
host=x86_64-w64-mingw32

# Exact source versions. libpng1.6: the archive lists 1.6.39-2+deb12u6, the
# version of the installed Linux package, but does not serve its .dsc; deb12u5
# downloads and is the same upstream 1.6.39.
packages=(
  libpng1.6=1.6.39-2+deb12u5
  libjpeg-turbo=1:2.1.5-2
  giflib=5.2.1-2.5+deb12u1
  libzip=1.7.3-1
  pugixml=1.13-0.2
  googletest=1.12.1-0.2
)

prefix=$deps/prefix
stamp=$prefix/.complete
# A change of the versions, of this script or of the toolchain builds again.
key="${packages[*]} $(cat "$0" "$project/cmake/mingw-w64-x86_64.cmake" | sha256sum | cut -c1-16)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ]; then
  echo "Windows libraries already built in $deps"
  exit 0
fi

for tool in $host-gcc-posix $host-g++-posix dpkg-source apt-get cmake ninja; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done

rm -rf "$deps/src" "$deps/build" "$prefix"
mkdir -p "$deps/apt/sources" "$deps/apt/lists/partial" "$deps/src" "$deps/build" "$prefix"

# Source indexes of the archive the machine installs from.
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  grep -q 'deb\.debian\.org\|snapshot\.debian\.org' "$f" || continue
  sed 's/^Types: deb$/Types: deb-src/' "$f" > "$deps/apt/sources/$(basename "$f")"
done
[ -n "$(ls "$deps/apt/sources")" ] || { echo "no Debian archive in /etc/apt/sources.list.d" >&2; exit 1; }
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$deps/apt/sources"
          -o "Dir::State::Lists=$deps/apt/lists" -o Dir::Etc::Preferences=/dev/null)
apt-get "${apt_opts[@]}" update -qq
(cd "$deps/src" && apt-get "${apt_opts[@]}" -qq source --download-only "${packages[@]}")

# Unpacked with the Debian patches applied.
for dsc in "$deps"/src/*.dsc; do
  # apt checked the files against the signed index; gpgv, which has no keys
  # here, would only say so.
  if ! out=$(cd "$deps/src" && dpkg-source -q -x "$(basename "$dsc")" 2>&1 >/dev/null); then
    echo "$out" >&2
    exit 1
  fi
done
src() { ls -d "$deps"/src/"$1"-*/ | head -n 1; }

toolchain=$project/cmake/mingw-w64-x86_64.cmake
cmake_build() {
  local name=$1 source=$2; shift 2
  cmake -S "$source" -B "$deps/build/$name" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTRIVANE_WINDOWS_DEPS="$deps" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
    -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$deps/build/$name" -j "$jobs" >/dev/null
  cmake --install "$deps/build/$name" >/dev/null
}

zlib_lib=/usr/$host/lib/libz.a
cmake_build libpng "$(src libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF \
  -DPNG_TESTS=OFF -DZLIB_LIBRARY="$zlib_lib" -DZLIB_INCLUDE_DIR=/usr/$host/include
cmake_build libjpeg-turbo "$(src libjpeg-turbo)" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
  -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DCMAKE_INSTALL_LIBDIR="$prefix/lib"
cmake_build libzip "$(src libzip)" -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
  -DBUILD_DOC=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
  -DZLIB_LIBRARY="$zlib_lib" -DZLIB_INCLUDE_DIR=/usr/$host/include
cmake_build pugixml "$(src pugixml)" -DPUGIXML_BUILD_TESTS=OFF
cmake_build googletest "$(src googletest)" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON

# giflib has a plain makefile.
gif=$(src giflib)
make -C "$gif" -j "$jobs" libgif.a CC=$host-gcc-posix AR=$host-ar OFLAGS=-O2 >/dev/null
install -m 644 "$gif/libgif.a" "$prefix/lib/"
install -m 644 "$gif/gif_lib.h" "$prefix/include/"

# stb_image, compiled once like Debian's libstb from the installed headers.
mkdir -p "$deps/build/stb"
printf '#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n' > "$deps/build/stb/stb_image.c"
$host-gcc-posix -O2 -I/usr/include/stb -c "$deps/build/stb/stb_image.c" -o "$deps/build/stb/stb_image.o"
$host-ar rcs "$prefix/lib/libstb.a" "$deps/build/stb/stb_image.o"

# The header-only nlohmann-json through links, so that the cross build never
# sees the rest of the host's include folder.
mkdir -p "$prefix/share/cmake"
ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
ln -sfn /usr/share/cmake/nlohmann_json "$prefix/share/cmake/nlohmann_json"

# pkg-config files for static linking: a static libzip needs ZIP_STATIC (else
# its header asks for DLL imports) and zlib after it.
pc=$prefix/lib/pkgconfig
mkdir -p "$pc"
sed -i -e 's/^Cflags: \(.*\)$/Cflags: \1 -DZIP_STATIC/' -e 's/^Libs: \(.*\)$/Libs: \1 -lz/' "$pc/libzip.pc"
sed -i 's/^Libs: \(.*\)$/Libs: \1 -lz/' "$pc/libpng16.pc"
cat > "$pc/stb.pc" <<PC
Name: stb
Description: stb_image for the Windows build
Version: 0.0
Libs: -L$prefix/lib -lstb
Cflags: -I/usr/include/stb
PC
cp /usr/$host/lib/pkgconfig/zlib.pc "$pc/zlib.pc"
for lib in png16 jpeg gif zip pugixml gtest gtest_main gmock stb; do
  [ -f "$prefix/lib/lib$lib.a" ] || { echo "lib$lib.a was not built" >&2; exit 1; }
done
for p in libpng libjpeg libzip zlib gtest; do
  [ -f "$pc/$p.pc" ] || { echo "$p.pc is missing" >&2; exit 1; }
done
# Tests and checks read the versions from here.
for p in "${packages[@]}"; do echo "$p"; done > "$deps/versions.txt"
echo "zlib=$(dpkg-query -W -f '${Version}' libz-mingw-w64-dev) (libz-mingw-w64-dev)" >> "$deps/versions.txt"
echo "$key" > "$stamp"
echo "Windows libraries built in $deps"
