#!/usr/bin/env bash
# Builds SDL2, Bullet and Dear ImGui for the browser from Debian's source
# packages, with Debian's emscripten, into a cache outside the build folder:
#   ${WS_WEB_LIBS:-$HOME/.cache/webspinner/web-libs}/<emscripten version>/
# Each library is rebuilt only when its source version changes. The folder is
# printed on the last line (the web preset reads it as WS_WEB_LIBS).
set -eu
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
EMVER=$(cat /usr/share/emscripten/emscripten-version.txt 2>/dev/null | tr -d '"\n' || true)
[ -n "$EMVER" ] || { echo "web-libs: emscripten is not installed (scripts/deps-web.sh)" >&2; exit 1; }
ROOT=${WS_WEB_LIBS:-${XDG_CACHE_HOME:-$HOME/.cache}/webspinner/web-libs}
OUT=$ROOT/emscripten-$EMVER
PREFIX=$OUT/prefix
JOBS=${JOBS:-$(nproc)}
mkdir -p "$OUT/src" "$PREFIX/include" "$PREFIX/lib" "$OUT/stamps"

srcver() { apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1; }

# Unpacks Debian's source of $1 once; prints its folder.
fetch() {
  local pkg=$1 ver dir
  ver=$(srcver "$pkg")
  [ -n "$ver" ] || { echo "web-libs: no source package '$pkg' (is there a deb-src line? run scripts/deps-web.sh)" >&2; exit 1; }
  dir=$OUT/src/$pkg-$ver
  if [ ! -d "$dir" ]; then
    local tmp
    tmp=$(mktemp -d "$OUT/src/.get-XXXXXX")
    (cd "$tmp" && apt-get source -qq --only-source "$pkg=$ver" >/dev/null)
    local d
    d=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -1)
    mv "$d" "$dir"
    rm -rf "$tmp"
  fi
  echo "$dir"
}

stamp() { echo "$OUT/stamps/$1-$(srcver "$1")"; }

build_sdl2() {
  local s b
  s=$(fetch libsdl2)
  b=$OUT/build/sdl2
  rm -rf "$b"
  emcmake cmake -S "$s" -B "$b" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_THREADS=OFF \
    -DSDL_PTHREADS=OFF -DSDL2_DISABLE_SDL2MAIN=ON >"$OUT/sdl2.log" 2>&1
  cmake --build "$b" -j "$JOBS" >>"$OUT/sdl2.log" 2>&1
  cmake --install "$b" >>"$OUT/sdl2.log" 2>&1
}

build_bullet() {
  local s b
  s=$(fetch bullet)
  b=$OUT/build/bullet
  rm -rf "$b"
  emcmake cmake -S "$s" -B "$b" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DBUILD_ENET=OFF \
    -DBUILD_CLSOCKET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DUSE_DOUBLE_PRECISION=OFF \
    >"$OUT/bullet.log" 2>&1
  cmake --build "$b" -j "$JOBS" --target LinearMath BulletCollision BulletDynamics \
    >>"$OUT/bullet.log" 2>&1
  find "$b" -name 'lib*.a' \( -name 'libLinearMath.a' -o -name 'libBulletCollision.a' \
    -o -name 'libBulletDynamics.a' \) -exec cp {} "$PREFIX/lib/" \;
  rm -rf "$PREFIX/include/bullet"
  (cd "$s/src" && find . -name '*.h' -exec install -D -m 644 {} "$PREFIX/include/bullet/{}" \;)
}

build_imgui() {
  local s b
  s=$(fetch imgui)
  b=$OUT/build/imgui
  rm -rf "$b"
  mkdir -p "$b" "$PREFIX/include/imgui/backends"
  local objs=()
  for f in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp \
    backends/imgui_impl_opengl3.cpp backends/imgui_impl_sdl.cpp; do
    local o
    o=$b/$(basename "$f" .cpp).o
    em++ -O2 -std=c++17 -fexceptions -DIMGUI_IMPL_OPENGL_ES3 -I"$s" -I"$s/backends" \
      -I"$PREFIX/include/SDL2" -c "$s/$f" -o "$o"
    objs+=("$o")
  done
  rm -f "$PREFIX/lib/libimgui.a"
  emar rcs "$PREFIX/lib/libimgui.a" "${objs[@]}"
  cp "$s"/imgui.h "$s"/imconfig.h "$s"/imgui_internal.h "$s"/imstb_*.h "$PREFIX/include/imgui/"
  cp "$s"/backends/imgui_impl_opengl3*.h "$s"/backends/imgui_impl_sdl.h "$PREFIX/include/imgui/backends/"
}

for lib in sdl2:libsdl2 bullet:bullet imgui:imgui; do
  name=${lib%%:*} pkg=${lib#*:}
  st=$(stamp "$pkg")
  if [ ! -f "$st" ]; then
    echo "web-libs: building $name from Debian's $pkg source (once per version; log in $OUT/$name.log)" >&2
    rm -f "$OUT/stamps/$pkg-"*
    "build_$name"
    touch "$st"
  fi
done
echo "$OUT/prefix"
