#!/bin/sh
# Cross-builds the workbook's libraries for the Windows build, static, from
# the sources of Debian's own packages (as .ci/run fetches them with
# apt-get source): expat, minizip and libxlsxwriter, with zlib from
# libz-mingw-w64-dev. Installs them into PREFIX (include/, lib/), which
# the windows preset's FITNESS_UPDATE_WORKBOOK_PREFIX names. A library
# already there is not built again.
#
# Usage: windows-workbook-libs.sh SOURCES PREFIX
set -eu
sources=$(cd "$1" && pwd)
mkdir -p "$2"
prefix=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
toolchain=$here/mingw-w64-x86_64.cmake
work=$prefix/build
mkdir -p "$work" "$prefix/include/minizip" "$prefix/lib"
cc=x86_64-w64-mingw32-gcc-posix
ar=x86_64-w64-mingw32-ar

only_dir() {  # the one folder of SOURCES whose name starts with $1
  set -- "$sources/$1"-*/
  [ -d "$1" ] || { echo "no source of $1 in $sources" >&2; exit 1; }
  echo "${1%/}"
}

if [ ! -f "$prefix/lib/libexpat.a" ]; then
  # Debian's source holds upstream's repository: the library in expat/.
  expat=$(only_dir expat)
  [ -f "$expat/CMakeLists.txt" ] || expat=$expat/expat
  cmake -S "$expat" -B "$work/expat" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DEXPAT_SHARED_LIBS=OFF \
    -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
    -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
    -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF > "$work/expat.log"
  # Debian's patches test XML_DTD as autotools define it (1), CMake's
  # configuration defines it empty.
  sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' "$work/expat/expat_config.h"
  cmake --build "$work/expat" >> "$work/expat.log"
  cmake --install "$work/expat" >> "$work/expat.log"
fi

if [ ! -f "$prefix/lib/libminizip.a" ]; then
  minizip=$(only_dir minizip)
  mkdir -p "$work/minizip"
  for file in ioapi unzip zip; do
    "$cc" -O2 -DUSE_FILE32API -c "$minizip/$file.c" -o "$work/minizip/$file.o"
  done
  "$ar" rcs "$prefix/lib/libminizip.a" "$work/minizip/"*.o
  cp "$minizip/ioapi.h" "$minizip/unzip.h" "$minizip/zip.h" \
    "$prefix/include/minizip/"
  # libxlsxwriter's search for minizip tells its version from a zlib.h
  # beside it.
  cp /usr/x86_64-w64-mingw32/include/zlib.h \
    /usr/x86_64-w64-mingw32/include/zconf.h "$prefix/include/"
fi

if [ ! -f "$prefix/lib/libxlsxwriter.a" ]; then
  cmake -S "$(only_dir libxlsxwriter)" -B "$work/xlsxwriter" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DUSE_SYSTEM_MINIZIP=ON -DMINIZIP_INCLUDE_DIR="$prefix/include" \
    -DMINIZIP_LIBRARY="$prefix/lib/libminizip.a" \
    -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
    -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include \
    > "$work/xlsxwriter.log"
  cmake --build "$work/xlsxwriter" >> "$work/xlsxwriter.log"
  cmake --install "$work/xlsxwriter" >> "$work/xlsxwriter.log"
fi
ls "$prefix/lib"
