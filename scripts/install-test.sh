#!/usr/bin/env bash
# The installed tree as an embedding server meets it. Installs a build into a scratch prefix and,
# with no LD_LIBRARY_PATH: compiles every installed header on its own; builds the embedding
# example and the C probe of tests/install with pkg-config and runs them; moves the tree
# elsewhere and builds them again through the CMake package (find_package), which must refuse a
# higher version; runs the installed halvexa-host.
#   scripts/install-test.sh BUILD_DIR MODBUS_SERVER
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd)
modbus_server=$2
unset LD_LIBRARY_PATH HALVEXA_ETC
mkdir -p "$build/testtmp"
work=$(mktemp -d "$build/testtmp/install.XXXXXX")
fail() { echo "install test: $*" >&2; exit 1; }

# The Modbus device the example polls: a libmodbus server that ends when its input closes.
coproc PEER { exec "$modbus_server"; }
trap 'kill "$PEER_PID" 2>/dev/null; wait; rm -rf "$work"' EXIT
read -r word port <&"${PEER[0]}" && [[ $word == port ]] || fail "the Modbus peer did not start"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
version=$(sed -n 's/^#define HALVEXA_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' \
  "$prefix/include/halvexa/version.h" | paste -sd.)
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "no version in the installed version.h"

echo "-- every installed header on its own: C++17, and C99 where it is a C header"
header_check() {  # prefix, header path below include/
  local flags="-fsyntax-only -Wall -Wextra -Wpedantic -Werror -I$1/include"
  # A header of macros alone leaves the unit empty, which ISO C refuses: one declaration follows.
  local unit="#include <$2>"$'\n'"typedef int header_check_unit;"
  echo "$unit" | g++ -std=c++17 $flags -x c++ - || { echo "  $2 as C++17"; return 1; }
  grep -q HALVEXA_CXX_ONLY "$1/include/$2" && return 0
  echo "$unit" | gcc -std=c99 $flags -x c - || { echo "  $2 as C99"; return 1; }
}
export -f header_check
(cd "$prefix/include" && ls halvexa/*.h tickvane.h) |
  xargs -P 4 -I{} bash -c 'header_check "$0" {}' "$prefix" || fail "an installed header does not compile alone"
[[ ! -e $prefix/include/halvexa/modem_serial_port.h ]] || fail "modem_serial_port.h is installed"

run_example() {  # example executable
  local out
  out=$("$1" 127.0.0.1 "$port") || fail "$1 failed: $out"
  grep -qx "libhalvexa $version" <<<"$out" || fail "$1 reports no version: $out"
  grep -qx "channel 4: ModbusManager" <<<"$out" || fail "$1 registered no log channels: $out"
  grep -qx "inputs 00 outputs 00" <<<"$out" || fail "$1 did not poll the device: $out"
}

echo "-- pkg-config consumer"
export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name halvexa.pc)")
[[ $(pkg-config --modversion halvexa) == "$version" ]] || fail "halvexa.pc is not version $version"
libdir=$(pkg-config --variable=libdir halvexa)
[[ $libdir == "$prefix"/* ]] || fail "halvexa.pc names libdir $libdir outside $prefix"
read -ra pc_flags <<<"$(pkg-config --cflags --libs halvexa) -Wl,-rpath,$libdir"
g++ -std=c++17 -Wall -Wextra -Werror "$top/examples/embed_host.cpp" -o "$work/pc-example" "${pc_flags[@]}"
gcc -std=c99 -Wall -Wextra -Wpedantic -Werror "$top/tests/install/install_probe.c" -o "$work/pc-probe" "${pc_flags[@]}"
"$work/pc-probe" >/dev/null || fail "the pkg-config probe failed"
run_example "$work/pc-example"
unset PKG_CONFIG_PATH

# From here on the tree lies elsewhere: the CMake package and the libraries' RUNPATHs must hold
# no path of the prefix it was installed in (halvexa.pc names it, as written at install time).
moved=$work/moved
mv "$prefix" "$moved"

echo "-- CMake consumers (find_package) of the moved tree"
cmake_consumer() {  # source folder, build folder, cmake options...
  local src=$1 bin=$2
  shift 2
  cmake -S "$src" -B "$bin" -G Ninja -DCMAKE_PREFIX_PATH="$moved" "$@" >"$bin.log" 2>&1 &&
    cmake --build "$bin" -j 4 >>"$bin.log" 2>&1
}
cmake_consumer "$top/examples" "$work/cmake-example" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" ||
  fail "the CMake example did not build: $(cat "$work/cmake-example.log")"
run_example "$work/cmake-example/halvexa-embed-example"
cmake_consumer "$top/tests/install" "$work/cmake-probe" -DHALVEXA_WANT="$version" ||
  fail "the CMake probe did not build: $(cat "$work/cmake-probe.log")"
grep -q "Halvexa $version" "$work/cmake-probe.log" || fail "find_package found no version $version"
"$work/cmake-probe/install_probe" >/dev/null || fail "the CMake probe failed"
IFS=. read -r major minor _ <<<"$version"
if cmake_consumer "$top/tests/install" "$work/cmake-newer" -DHALVEXA_WANT="$major.$((minor + 1))"; then
  fail "find_package(Halvexa $major.$((minor + 1))) accepted version $version"
fi

echo "-- the installed halvexa-host"
[[ $("$moved/bin/halvexa-host" --version) == "halvexa-host $version" ]] || fail "halvexa-host --version"
out=$(HALVEXA_STATION="$work/station" "$moved/bin/halvexa-host" start) || fail "halvexa-host start: $out"
grep -q "ModbusManager" <<<"$out" || fail "halvexa-host start listed no channels: $out"

echo "-- the README shows the example as it is built"
awk '/^<!-- examples\/embed_host.cpp -->$/ { on = 1; next } on && /^```cpp$/ { next }
     on && /^```$/ { exit } on { print }' "$top/README.md" | diff -u "$top/examples/embed_host.cpp" - ||
  fail "README's example differs from examples/embed_host.cpp"
echo "install test: passed ($version)"
