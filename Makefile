# Quick start: `make play` builds and runs the game, `make test` runs every test.
JOBS ?= $(shell nproc)
ARGS ?=
# Extra configure flags, e.g. CMAKE_ARGS=-DWS_WERROR=ON (CI).
CMAKE_ARGS ?=

.PHONY: deps deps-web play test release debug asan clang headless bot test-asan test-headless bench clean web web-serve test-web fuzz fuzz-short fuzz-long

deps:
	@bash scripts/deps.sh

build/%/CMakeCache.txt: | deps
	cmake --preset $* $(CMAKE_ARGS) >/dev/null

release: deps build/release/CMakeCache.txt
	cmake --build build/release -j $(JOBS)

debug: deps build/debug/CMakeCache.txt
	cmake --build build/debug -j $(JOBS)

asan: deps build/asan/CMakeCache.txt
	cmake --build build/asan -j $(JOBS)

# The game compiled with clang as well as g++ (the fuzzing harnesses are built with
# clang): the headless program only (the loaders, the engine, the game), warnings as
# errors, no tests; kept cheap for CI.
clang: deps build/clang/CMakeCache.txt
	cmake --build build/clang -j $(JOBS) --target webspinner

# Without the window and OpenGL: what a server or a bot machine builds.
headless: deps build/headless/CMakeCache.txt
	cmake --build build/headless -j $(JOBS)

# What a bot machine builds for long headless runs: the release program without a window,
# compiled twice: first counting what runs while the bot wins both levels, then optimised
# with those counts (the inlining and the layout change; the results stay bit for bit).
bot: deps build/bot-train/CMakeCache.txt build/bot/CMakeCache.txt
	cmake --build build/bot-train -j $(JOBS) --target webspinner
	rm -rf build/bot-profile
	./build/bot-train/webspinner --headless --bot --level 1 --until win >/dev/null
	./build/bot-train/webspinner --headless --bot --level 2 --until win >/dev/null
	cmake --build build/bot -j $(JOBS) --target webspinner

# Playing needs only the game itself, not the tests and benchmarks.
play: deps build/release/CMakeCache.txt
	cmake --build build/release -j $(JOBS) --target webspinner
	./build/release/webspinner $(ARGS)

test: debug
	ctest --test-dir build/debug --output-on-failure -j $(JOBS)

# The GL driver rasterises on the test's own thread and keeps no shader-cache
# thread here: the leak checker stops every thread at exit. (Its crashes at exit
# after a passed GL test came from the sanitizer runtime misreading the driver's
# thread-local blocks; see engine/platform/Window.cpp.)
test-asan: asan
	LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true ctest --test-dir build/asan --output-on-failure -j $(JOBS)

test-headless: headless
	ctest --test-dir build/headless --output-on-failure -j $(JOBS)

# The browser build (build/web) with Debian's emscripten; see "Play it on a phone" in the README.
deps-web:
	@bash scripts/deps-web.sh

build/web-cmake/CMakeCache.txt: | deps-web
	cmake --preset web >/dev/null

web: deps-web build/web-cmake/CMakeCache.txt
	cmake --build build/web-cmake -j $(JOBS)

# Serves build/web on every interface, so a phone on the same network can play.
PORT ?= 8080
web-serve: web
	node tools/web/serve.mjs --host 0.0.0.0 --port $(PORT)

# The browser build's tests: its headless trace under node against the native
# program's, and the game in headless Chromium on a phone-sized touch screen.
test-web: web build/debug/CMakeCache.txt
	cmake --build build/debug -j $(JOBS) --target webspinner
	WS_NATIVE=build/debug/webspinner node --test tests/web/

# The libFuzzer harnesses (clang, ASan + UBSan) and their runs: about a minute
# in all for CI, or MINUTES shared by the harnesses (scripts/fuzz.sh).
fuzz: deps build/fuzz/CMakeCache.txt
	cmake --build build/fuzz -j $(JOBS) --target fuzzers

fuzz-short: fuzz
	bash scripts/fuzz.sh short

MINUTES ?= 30
fuzz-long: fuzz
	bash scripts/fuzz.sh long $(MINUTES)

bench: release
	@for b in build/release/bench/bench_*; do echo "== $$b"; $$b; done

format-check:
	@bash scripts/check-format.sh

clean:
	rm -rf build
