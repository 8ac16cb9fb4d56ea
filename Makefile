# The two commands of the README, and the benchmarks.
.PHONY: deps run test bench clean

deps:
	@bash tools/install-deps

run: deps
	cmake --preset release
	cmake --build --preset release
	./build/release/apps/corvex/corvex

# The compiler cache's hits of this build are printed at the end.
test: deps
	@ccache --zero-stats >/dev/null 2>&1 || true
	cmake --preset test
	cmake --build --preset test
	ctest --preset test
	@ccache --show-stats 2>/dev/null | grep -E '^ *(Hits|Misses):' || true

bench: deps
	cmake --preset bench
	cmake --build --preset bench
	@echo "benchmarks built in build/bench/bench"

clean:
	rm -rf build
