# The two commands of the README, and the benchmarks.
.PHONY: deps run test bench fuzz hostile clean

deps:
	@bash tools/install-deps

run: deps
	cmake --preset release
	cmake --build --preset release
	./build/release/apps/corvex/corvex

# The compiler cache's hits of this build are printed at the end.
# The fuzz preset is configured too, so that its build files cannot fall behind; its harnesses are
# built and run once over their seeds by the test build.
test: deps
	@ccache --zero-stats >/dev/null 2>&1 || true
	cmake --preset fuzz >/dev/null
	cmake --preset test
	cmake --build --preset test
	ctest --preset test
	@ccache --show-stats 2>/dev/null | grep -E '^ *(Hits|Misses):' || true

bench: deps
	cmake --preset bench
	cmake --build --preset bench
	@echo "benchmarks built in build/bench/bench"

# Time and memory of every read of the hostile corpus, through the test build's probe.
hostile: deps
	cmake --preset test
	cmake --build --preset test --target drawing_probe
	bash tools/run-hostile

# The readers' libFuzzer harnesses (clang), each run for FUZZ_SECONDS (default 60) from the seeds
# of tests/data; never part of "make test".
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	bash tools/run-fuzz build/fuzz/tests/fuzz

clean:
	rm -rf build
