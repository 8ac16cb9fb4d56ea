# The two commands of the README, and the benchmarks.
.PHONY: deps run test bench clean

deps:
	@bash tools/install-deps

run: deps
	cmake --preset release
	cmake --build --preset release
	./build/release/apps/corvex/corvex

test: deps
	cmake --preset test
	cmake --build --preset test
	ctest --preset test

bench: deps
	cmake --preset bench
	cmake --build --preset bench
	@echo "benchmarks built in build/bench/bench"

clean:
	rm -rf build
