# Quick start: `make play` builds and runs the game, `make test` runs every test.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: deps play test release debug asan headless test-asan test-headless bench clean

deps:
	@bash scripts/deps.sh

build/%/CMakeCache.txt: | deps
	cmake --preset $* >/dev/null

release: deps build/release/CMakeCache.txt
	cmake --build build/release -j $(JOBS)

debug: deps build/debug/CMakeCache.txt
	cmake --build build/debug -j $(JOBS)

asan: deps build/asan/CMakeCache.txt
	cmake --build build/asan -j $(JOBS)

# Without the window and OpenGL: what a server or a bot machine builds.
headless: deps build/headless/CMakeCache.txt
	cmake --build build/headless -j $(JOBS)

# Playing needs only the game itself, not the tests and benchmarks.
play: deps build/release/CMakeCache.txt
	cmake --build build/release -j $(JOBS) --target webspinner
	./build/release/webspinner $(ARGS)

test: debug
	ctest --test-dir build/debug --output-on-failure -j $(JOBS)

test-asan: asan
	ctest --test-dir build/asan --output-on-failure -j $(JOBS)

test-headless: headless
	ctest --test-dir build/headless --output-on-failure -j $(JOBS)

bench: release
	@for b in build/release/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build
