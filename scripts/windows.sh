#!/usr/bin/env bash
# Builds Vantorix for 64-bit Windows on Debian, from Debian's own packages and sources only,
# and packages it as vantorix-win64.zip: a folder a player unzips anywhere and runs.
#
#   scripts/windows.sh [prefix|build|package|test|all]   (default: all = build and package)
#
#   prefix   installs the packages and builds Qt, libarchive (with zlib, bzip2 and liblzma)
#            and GoogleTest for Windows into the cache, once (prints the prefix)
#   build    cross-builds Vantorix and its tests into build/windows
#   package  makes build/windows/vantorix-win64.zip from that build
#   test     runs the core and view tests under Wine and checks the packaged program starts
#            and saves (scripts/windows-check.sh)
#
# The prefix lives in ${XDG_CACHE_HOME:-~/.cache}/vantorix-windows/<key>; the key names the
# versions of the sources and a hash of this recipe, the toolchain file and windows/patches, so
# a change to any of them builds a new prefix. A prefix is built in a temporary folder beside
# it and renamed into place when complete, so an interrupted build never looks complete.
#
# VANTORIX_WINDOWS_JOBS sets the parallel jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${VANTORIX_WINDOWS_JOBS:-$(nproc)}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
triplet=x86_64-w64-mingw32
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/vantorix-windows
build_dir=${VANTORIX_WINDOWS_BUILD_DIR:-$root/build/windows}

note() { printf '== %s\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    command -v sudo >/dev/null || { echo "Please run as root: $*" >&2; exit 1; }
    sudo "$@"
  fi
}

# --- Packages -------------------------------------------------------------------------------
# The cross compilers and Wine, the host Qt whose moc, rcc and uic the Windows Qt uses, and the
# source entries that `apt-get source` needs (a sources file of our own, nothing else changed).
packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
  wine64 wine fonts-wine dpkg-dev cmake ninja-build patch zip unzip xz-utils binutils-mingw-w64-x86-64
  qt6-base-dev qt6-base-dev-tools googletest xvfb xdotool x11-utils
)
sources_file=/etc/apt/sources.list.d/vantorix-windows-src.sources

install_packages() {
  local update=0 missing=()
  if [ ! -f "$sources_file" ]; then
    note "Adding Debian's source entries ($sources_file)"
    as_root tee "$sources_file" >/dev/null <<'EOF'
# Written by Vantorix's scripts/windows.sh: the Debian source packages that its Windows build
# cross-compiles (qt6-base, libarchive, bzip2, xz-utils).
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    update=1
  fi
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Version:' || update=1
  if [ $update = 1 ] || [ ${#missing[@]} -gt 0 ]; then
    as_root apt-get update -q >/dev/null
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    note "Installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
      "${missing[@]}" >/dev/null
  fi
}

# The newest source version apt offers for a source package.
source_version() {
  apt-cache showsrc --only-source "$1" | awk '/^Version:/ {print $2}' | sort -V | tail -n 1
}

# --- The prefix: Qt, libarchive, GoogleTest for Windows -----------------------------------
qt_configure_options=(
  -release -shared -nomake examples -nomake tests
  -xplatform win32-g++ -device-option CROSS_COMPILE=$triplet-
  -qt-host-path /usr
  -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion
  -no-opengl -no-dbus -no-icu -no-openssl -no-feature-vulkan -no-gif
  -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-concurrent
  -no-feature-xml
  # Qt 6.4.2: without direct2d, qwindows.dll does not link (its DirectWrite font database is
  # compiled only with it), so only Direct2D 1.1 is left out. The dfsg tarball has no wintab.h.
  -no-feature-direct2d1_1 -no-feature-tabletevent
)

build_qt() { # src prefix
  local src=$1 prefix=$2
  for patch in "$root"/windows/patches/qtbase-*.patch; do
    note "Qt: applying ${patch#"$root"/}"
    patch -d "$src" -p1 --forward --quiet <"$patch"
  done
  mkdir -p "$src-build"
  (cd "$src-build" && "$src/configure" -prefix "$prefix" "${qt_configure_options[@]}" -- \
    -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) >"$src-build.log" 2>&1 ||
    { tail -n 40 "$src-build.log" >&2; return 1; }
  cmake --build "$src-build" -j "$jobs" >>"$src-build.log" 2>&1 ||
    { grep -B2 -A20 'FAILED:' "$src-build.log" | head -n 60 >&2; return 1; }
  cmake --install "$src-build" >/dev/null
  rm -rf "$src-build" "$src-build.log"
}

build_bzip2() { # src prefix: a static library from its seven sources
  local src=$1 prefix=$2 objects=() file
  for file in blocksort huffman crctable randtable compress decompress bzlib; do
    $triplet-gcc-posix -O2 -D_FILE_OFFSET_BITS=64 -c "$src/$file.c" -o "$src/$file.o"
    objects+=("$src/$file.o")
  done
  mkdir -p "$prefix/lib" "$prefix/include"
  $triplet-gcc-ar-posix rcs "$prefix/lib/libbz2.a" "${objects[@]}"
  cp "$src/bzlib.h" "$prefix/include/"
}

build_xz() { # src prefix: liblzma only, static
  local src=$1 prefix=$2
  cmake -S "$src" -B "$src-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON >/dev/null
  cmake --build "$src-build" -j "$jobs" --target liblzma >/dev/null
  cmake --install "$src-build" --component liblzma_Development >/dev/null 2>&1 ||
    cmake --install "$src-build" >/dev/null
  rm -rf "$src-build"
}

build_libarchive() { # src prefix: a DLL with zlib, bzip2 and liblzma linked in
  local src=$1 prefix=$2
  cmake -S "$src" -B "$src-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DZLIB_LIBRARY=/usr/$triplet/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$triplet/include \
    -DBZIP2_LIBRARIES="$prefix/lib/libbz2.a" -DBZIP2_INCLUDE_DIR="$prefix/include" \
    -DLIBLZMA_LIBRARY="$prefix/lib/liblzma.a" -DLIBLZMA_INCLUDE_DIR="$prefix/include" \
    -DCMAKE_C_FLAGS="-DLZMA_API_STATIC" \
    -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_TEST=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_LIBXML2=OFF \
    -DENABLE_EXPAT=OFF -DENABLE_LZ4=OFF -DENABLE_ZSTD=OFF -DENABLE_LZO=OFF -DENABLE_ICONV=OFF \
    -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_PCREPOSIX=OFF -DENABLE_LIBB2=OFF \
    -DENABLE_CNG=OFF -DENABLE_WERROR=OFF >"$src-build.log" 2>&1 ||
    { tail -n 40 "$src-build.log" >&2; return 1; }
  cmake --build "$src-build" -j "$jobs" --target archive >>"$src-build.log" 2>&1 ||
    { tail -n 40 "$src-build.log" >&2; return 1; }
  cmake --install "$src-build" >/dev/null 2>&1 || true
  # The install rule wants the tools too; what the program needs is the DLL and its headers.
  mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/include"
  cp "$src-build"/bin/libarchive.dll "$prefix/bin/"
  cp "$src-build"/libarchive/libarchive.dll.a "$prefix/lib/"
  cp "$src"/libarchive/archive.h "$src"/libarchive/archive_entry.h "$prefix/include/"
  rm -rf "$src-build" "$src-build.log"
}

build_gtest() { # prefix: from the sources that Debian's googletest package installs
  local prefix=$1 work=$2
  cmake -S /usr/src/googletest -B "$work/gtest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >/dev/null
  cmake --build "$work/gtest-build" -j "$jobs" >/dev/null
  cmake --install "$work/gtest-build" >/dev/null
  rm -rf "$work/gtest-build"
}

# The compiler's own DLLs, which every program built here needs beside it.
copy_runtime() { # prefix
  local gcc_dir
  gcc_dir=$(dirname "$($triplet-g++-posix -print-libgcc-file-name)")
  cp "$gcc_dir/libstdc++-6.dll" "$gcc_dir/libgcc_s_seh-1.dll" \
    /usr/$triplet/lib/libwinpthread-1.dll "$1/bin/"
}

recipe_functions=(build_qt build_bzip2 build_xz build_libarchive build_gtest copy_runtime)
source_packages=(qt6-base libarchive bzip2 xz-utils)

prefix_key() {
  local versions="" p
  for p in "${source_packages[@]}"; do versions+="$p=$(source_version "$p") "; done
  versions+="googletest=$(dpkg-query -W -f='${Version}' googletest) "
  versions+="mingw=$($triplet-g++-posix -dumpversion)"
  local recipe
  recipe=$({
    echo "$versions"
    declare -f "${recipe_functions[@]}"
    printf '%s\n' "${qt_configure_options[@]}"
    cat "$toolchain" "$root"/windows/patches/*.patch
  } | sha256sum | cut -c1-12)
  echo "qt-6.4.2-$recipe"
}

prefix_path() { echo "$cache_root/$(prefix_key)"; }

build_prefix() {
  install_packages
  local prefix
  prefix=$(prefix_path)
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    return
  fi
  mkdir -p "$cache_root"
  # What an interrupted build left behind (its process is gone) is removed.
  local stale
  for stale in "$cache_root"/.build-*; do
    [ -d "$stale" ] || continue
    kill -0 "$(cat "$stale/pid" 2>/dev/null || echo none)" 2>/dev/null || rm -rf "$stale"
  done
  local work
  work=$(mktemp -d "$cache_root/.build-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  echo $$ >"$work/pid"
  local staged=$work/prefix start=$SECONDS
  note "Building the Windows prefix (Qt, libarchive, GoogleTest) in $work"
  (cd "$work" && for p in "${source_packages[@]}"; do
    apt-get source -q "$p=$(source_version "$p")" >/dev/null 2>&1 ||
      { echo "apt-get source $p failed" >&2; exit 1; }
  done)
  rm -f "$work"/*.tar.* "$work"/*.dsc "$work"/*.asc
  local qt_src bz_src xz_src la_src
  qt_src=$(echo "$work"/qt6-base-*/) bz_src=$(echo "$work"/bzip2-*/) xz_src=$(echo "$work"/xz-utils-*/)
  la_src=$(echo "$work"/libarchive-*/)
  # libarchive's configure is mostly serial, so it and the small libraries build beside Qt.
  note "Qt, and beside it bzip2, liblzma, libarchive and GoogleTest"
  (build_bzip2 "${bz_src%/}" "$staged" && build_xz "${xz_src%/}" "$staged" &&
    build_libarchive "${la_src%/}" "$staged" && build_gtest "$staged" "$work" &&
    echo "libarchive and GoogleTest done after $((SECONDS - start)) s" >&2) &
  local libs=$!
  build_qt "${qt_src%/}" "$staged" || { wait "$libs" || true; return 1; }
  note "Qt done after $((SECONDS - start)) s"
  wait "$libs"
  copy_runtime "$staged"
  note "Prefix complete in $((SECONDS - start)) s"
  touch "$staged/.complete"
  # A build beside this one may have put the same prefix in place first.
  mv -T "$staged" "$prefix" 2>/dev/null || [ -f "$prefix/.complete" ]
  rm -rf "$work"
  trap - EXIT
  echo "$prefix"
}

# --- Vantorix for Windows -----------------------------------------------------------------
qt_host_args=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
# What the program needs beside it: Qt's libraries and plug-ins, libarchive, the compiler's
# runtime. The tests need Qt's test library and the offscreen platform as well.
program_dlls=(Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libarchive.dll libstdc++-6.dll
  libgcc_s_seh-1.dll libwinpthread-1.dll)
program_plugins=(platforms/qwindows.dll imageformats/qico.dll imageformats/qjpeg.dll
  styles/qwindowsvistastyle.dll)
test_dlls=(Qt6Test.dll)
test_plugins=(platforms/qoffscreen.dll platforms/qminimal.dll)
artwork=(zMultiS.ico zExit.ico UpA.ico DownA.ico LeftA.ico Trash.ico Splash1.jpg)

build_vantorix() {
  local prefix file start=$SECONDS
  prefix=$(build_prefix)
  note "Cross-building Vantorix into ${build_dir#"$root"/}"
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_PREFIX_PATH="$prefix" "${qt_host_args[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DVANTORIX_WERROR=ON -DVANTORIX_BENCHMARKS=OFF >/dev/null
  cmake --build "$build_dir" -j "$jobs"
  # Windows looks for a program's DLLs in its own folder first, and Qt for its plug-ins there.
  for file in "${program_dlls[@]}" "${test_dlls[@]}"; do
    cp -u "$prefix/bin/$file" "$build_dir/bin/"
  done
  for file in "${program_plugins[@]}" "${test_plugins[@]}"; do
    mkdir -p "$build_dir/bin/${file%/*}"
    cp -u "$prefix/plugins/$file" "$build_dir/bin/$file"
  done
  note "Vantorix built in $((SECONDS - start)) s"
}

package_vantorix() {
  local zip=$build_dir/vantorix-win64.zip stage file
  stage=$(mktemp -d)
  local folder=$stage/Vantorix
  mkdir -p "$folder"
  cp "$build_dir/bin/vantorix.exe" "$folder/"
  for file in "${program_dlls[@]}"; do cp "$build_dir/bin/$file" "$folder/"; done
  for file in "${program_plugins[@]}"; do
    mkdir -p "$folder/${file%/*}"
    cp "$build_dir/bin/$file" "$folder/$file"
  done
  for file in "${artwork[@]}"; do cp "$build_dir/bin/$file" "$folder/"; done
  # The read-me in Windows' line ends, so that Notepad shows its lines.
  sed 's/$/\r/' "$root/windows/README.txt" >"$folder/README.txt"
  find "$folder" \( -name '*.exe' -o -name '*.dll' \) -exec $triplet-strip --strip-unneeded {} +
  rm -f "$zip"
  (cd "$stage" && zip -q -r -9 "$zip" Vantorix)
  rm -rf "$stage"
  note "Packaged ${zip#"$root"/} ($(du -k "$zip" | cut -f1) KB)"
}

# --- Under Wine -----------------------------------------------------------------------------
# A Wine prefix of the build's own, with Wine's Tahoma registered: Qt does not see Wine's
# built-in fonts, and the one it falls back on is too tall for a line edit's text to show.
wine_prefix() {
  export WINEPREFIX=$build_dir/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  [ -f "$WINEPREFIX/.vantorix-ready" ] && return
  note "Making the Wine prefix ${WINEPREFIX#"$root"/}"
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  local fonts=$WINEPREFIX/drive_c/windows/Fonts key
  key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
  mkdir -p "$fonts"
  cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf "$fonts/"
  wine reg add "$key" /v "Tahoma (TrueType)" /t REG_SZ /d tahoma.ttf /f >/dev/null 2>&1
  wine reg add "$key" /v "Tahoma Bold (TrueType)" /t REG_SZ /d tahomabd.ttf /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.vantorix-ready"
}

# An X server of our own; -displayfd picks a free display, so parallel runs never share one.
xvfb_pid=""
start_xvfb() {
  local number
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
  export DISPLAY=:$(cat "$number")
  rm -f "$number"
}
stop_wine_and_xvfb() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

# Tests that do not pass under Wine yet, each with its reason (windows/wine-test-exclusions.txt;
# its lines for test files are the build's, tests/CMakeLists.txt).
excluded_tests() {
  grep -v -e '^[[:space:]]*#' -e '^[[:space:]]*$' -e '^tests/' -e '^first-start-demo-world' \
    "$root/windows/wine-test-exclusions.txt" | awk '{print $1}' || true
}

run_wine_tests() {
  local start=$SECONDS core_args=() ui_filter="" count
  count=$(excluded_tests | wc -l)
  if [ "$count" -gt 0 ]; then
    # The core tests are one ctest test each; the view tests are one ctest test, whose
    # GoogleTest cases a negative filter leaves out.
    core_args+=(-E "^($(excluded_tests | sed 's/[.]/\\./g' | paste -sd '|'))\$")
    ui_filter="-$(excluded_tests | paste -sd ':')"
    note "Leaving out $count tests listed in windows/wine-test-exclusions.txt"
  fi
  note "Core and view tests under Wine"
  # A test that hangs is stopped after its time limit and run once more; so is one that fails,
  # since under Wine a test process now and then ends at its start with no output (2 in about
  # 1,300 starts). A test that fails both times fails the stage; the first failure's output
  # stays in the log.
  local ctest_args=(--test-dir "$build_dir" -j "$jobs" --timeout 120 --repeat until-pass:2
    --output-on-failure)
  local failed=0
  ctest "${ctest_args[@]}" -L '^core$' "${core_args[@]}" || failed=1
  env ${ui_filter:+GTEST_FILTER="$ui_filter"} ctest "${ctest_args[@]}" -L '^ui$' || failed=1
  note "Tests under Wine took $((SECONDS - start)) s"
  return $failed
}

# The packaged program under Wine, driven like a player: unzip, start, the main window
# appears; the first set's load-set button, then Save (and Yes), changes the game's sheet.
# The drive is real X input (xdotool); no window manager runs, so the main window's X window
# is its client area with the menu bar above it.
check_package() {
  local start=$SECONDS work folder
  work=$(mktemp -d)
  unzip -q "$build_dir/vantorix-win64.zip" -d "$work"
  folder=$work/Vantorix
  if grep -q '^first-start-demo-world' "$root/windows/wine-test-exclusions.txt"; then
    note "The demo world is drawn by vantorix_demo.exe (listed in windows/wine-test-exclusions.txt)"
    WINEPATH=$(winepath -w "$build_dir/bin") wine "$build_dir/tools/vantorix_demo.exe" \
      "$(winepath -w "$folder")" "$(winepath -w "$folder")\\demo-game" >/dev/null
  fi
  note "Starting the packaged program under Wine"
  wine "$folder/vantorix.exe" >"$work/program.log" 2>&1 &
  local program=$! failure=""
  drive_package "$folder" || failure=$?
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [ -z "$failure" ] || { sed 's/^/  program: /' "$work/program.log" >&2; rm -rf "$work"; return 1; }
  rm -rf "$work"
  note "The packaged program started and saved under Wine ($((SECONDS - start)) s)"
}

drive_package() { # program folder
  local folder=$1 window game sheet before
  window=$(timeout 120 xdotool search --sync --onlyvisible --name '^Vantorix : Beta$' |
    head -n 1) || { echo "FAILED: the main window did not appear" >&2; return 1; }
  game=$(head -n 1 "$folder/zVantorix.ini" 2>/dev/null | tr -d '\r')
  [ -n "$game" ] || { echo "FAILED: the first start made no demo world (no game folder)" >&2; return 1; }
  sheet=$(winepath -u "$game")/graphics/ships.bm2
  [ -f "$sheet" ] || { echo "FAILED: no game sheet at $sheet" >&2; return 1; }
  before=$(sha256sum <"$sheet")
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  local cx=$X cy=$((Y + HEIGHT - 398))
  sleep 1
  # Row 0's load-set button (cmdAll), then Save; Yes is the Save Warning's default button.
  xdotool windowfocus --sync "$window" mousemove $((cx + 504)) $((cy + 48)) click 1 sleep 1 \
    mousemove $((cx + 48)) $((cy + 384)) click 1
  timeout 30 xdotool search --sync --onlyvisible --name '^Save Warning$' >/dev/null ||
    { echo "FAILED: Save asked nothing" >&2; return 1; }
  local box
  for _ in $(seq 60); do
    [ "$(sha256sum <"$sheet")" != "$before" ] && { echo "Save changed the game's sheet" >&2; return 0; }
    # Until Wine has made the box the active window a key can be lost: press it again.
    box=$(xdotool search --onlyvisible --name '^Save Warning$' | head -n 1) || true
    [ -n "$box" ] && xdotool windowfocus --sync "$box" key Return 2>/dev/null
    sleep 0.5
  done
  echo "FAILED: Save did not change the game's sheet" >&2
  return 1
}

# The prefix's temporary folder: what tests leave there (a death test's child under Windows
# runs its test from the start in a process of its own and ends without cleaning up).
clear_wine_temp() {
  find "$WINEPREFIX"/drive_c/users/*/Temp -mindepth 1 -maxdepth 1 -exec rm -rf {} + 2>/dev/null || true
}

test_windows() {
  wine_prefix
  clear_wine_temp
  start_xvfb
  trap stop_wine_and_xvfb EXIT
  # One Wine server for the whole stage, with its services, up before any test starts: the
  # services a first Wine process starts inherit its output, and ctest waited on that pipe
  # until the time limit although the test had ended.
  wineserver -p
  wine cmd /c exit >/dev/null 2>&1 || true
  run_wine_tests
  check_package
  stop_wine_and_xvfb
  clear_wine_temp
  trap - EXIT
}

case "${1:-all}" in
  prefix) build_prefix ;;
  key) prefix_key ;;
  build) build_vantorix ;;
  package) package_vantorix ;;
  test) test_windows ;;
  all)
    build_vantorix
    package_vantorix
    ;;
  *)
    echo "usage: $0 [prefix|build|package|test|all]" >&2
    exit 2
    ;;
esac
