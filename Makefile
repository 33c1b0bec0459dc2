# Quick start: `make play` and `make test`. `make bench` prints the performance goals.
JOBS ?= $(shell nproc)

.PHONY: play test bench deps build build-asan build-fuzz fuzz format

deps:
	@scripts/install-deps.sh

build: deps
	@cmake --preset release $(CMAKE_ARGS) >/dev/null
	@cmake --build --preset release -j $(JOBS)

build-asan: deps
	@cmake --preset asan $(CMAKE_ARGS) >/dev/null
	@cmake --build --preset asan -j $(JOBS)

# The libFuzzer targets (clang), in build-fuzz/.
build-fuzz: deps
	@cmake --preset fuzz $(CMAKE_ARGS) >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

# Every fuzz target for a minute from its corpus in fuzz/corpus/.
fuzz: build-fuzz
	@ctest --preset fuzz

play: build
	@./build/bin/throttle play $(ARGS)

test: build build-asan build-fuzz
	@scripts/check-format.sh
	@ctest --preset release -j $(JOBS)
	@ctest --preset asan -j $(JOBS)
	@ctest --preset fuzz

bench: build
	@./build/bin/throttle_bench --goals

# Formats every C++ file of the tree with the root's .clang-format (make test checks it).
format:
	@scripts/check-format.sh --fix
