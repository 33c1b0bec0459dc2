# Quick start: `make play` and `make test`. `make bench` prints the performance goals.
JOBS ?= $(shell nproc)

.PHONY: play test bench deps build build-asan

deps:
	@scripts/install-deps.sh

build: deps
	@cmake --preset release $(CMAKE_ARGS) >/dev/null
	@cmake --build --preset release -j $(JOBS)

build-asan: deps
	@cmake --preset asan $(CMAKE_ARGS) >/dev/null
	@cmake --build --preset asan -j $(JOBS)

play: build
	@./build/bin/throttle play $(ARGS)

test: build build-asan
	@ctest --preset release -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

bench: build
	@./build/bin/throttle_bench --goals
