# The commands of the README: `make run`, `make test`, `make fuzz` and `make bench`. Each
# installs what is missing first.
JOBS ?= $(shell nproc)
# How long `make fuzz` runs each fuzz target; `make test` runs each for FUZZ_TEST_SECONDS.
FUZZ_SECONDS ?= 60
FUZZ_TEST_SECONDS ?= 5

.PHONY: deps build run test fuzz bench clean

deps:
	bash scripts/deps

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run: build
	./build/bijak $(ARGS)

test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --preset test -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_TEST_SECONDS) FUZZ_JOBS=$(JOBS) JOBS=$(JOBS) bash fuzz/run.sh

fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) bash fuzz/run.sh

# Builds the benchmarks of the default preset and runs all of bench/: the Google Benchmark binary
# (BENCH_ARGS go to it, e.g. BENCH_ARGS=--benchmark_filter=SceneLoad), then the programs of their
# own with small counts (bench/CMakeLists.txt).
bench: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target benchmarks
	sh build/bench/run_benchmarks.sh $(BENCH_ARGS)

clean:
	rm -rf build build-test build-fuzz
