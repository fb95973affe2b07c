#!/usr/bin/env bash
# Installs what the browser build and its tests need: Debian's emscripten, the
# source packages of SDL2, Bullet and Dear ImGui (built for the web by
# scripts/web-libs.sh), Chromium for the browser tests, and puppeteer-core from
# npm into tools/web (pinned by its lock file; it never downloads a browser).
set -eu
cd "$(dirname "$0")/.."
PKGS="emscripten binaryen dpkg-dev chromium chromium-driver fonttools gzip python3"
missing=""
for p in $PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
# node and npm: whichever the machine has (a NodeSource nodejs carries its own
# npm and conflicts with Debian's); Debian's when there is none.
command -v npm >/dev/null || missing="$missing nodejs npm"
SRC_LIST=/etc/apt/sources.list.d/webspinner-deb-src.sources
need_src=0
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  need_src=1
fi
if [ -n "$missing" ] || [ "$need_src" = 1 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "The web build needs root once to install:$missing"
    [ "$need_src" = 1 ] && echo "  and a deb-src line for apt-get source (see $0)"
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if [ "$need_src" = 1 ]; then
    # The same archives as the binary packages, for their sources.
    sed -n 's/^Types: deb$/Types: deb-src/p;/^URIs:/p;/^Suites:/p;/^Components:/p;/^Signed-By:/p;/^$/p' \
      /etc/apt/sources.list.d/debian.sources >"$SRC_LIST" 2>/dev/null || true
    if ! grep -q '^Types: deb-src' "$SRC_LIST"; then
      cat >"$SRC_LIST" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    fi
  fi
  apt-get -o DPkg::Lock::Timeout=600 update -q
  if [ -n "$missing" ]; then
    apt-get -o DPkg::Lock::Timeout=600 install -y -q $missing
  fi
fi
# puppeteer-core for the browser tests, exactly the locked versions.
if [ ! -f tools/web/node_modules/.package-lock.json ] ||
  [ tools/web/package-lock.json -nt tools/web/node_modules/.package-lock.json ]; then
  (cd tools/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
