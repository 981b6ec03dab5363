# The two commands a fresh Debian 12 machine needs: `make run` and `make test`.
# Each installs what it needs itself (make deps), then configures and builds.

BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test sanitize explore run bench bench-report fuzz fuzz-run clean format

all: build

deps:
	@bash cmake/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Every label: unit, gui (offscreen Qt), gl (Mesa under Xvfb), server (stand-ins on loopback).
# The display number starts at a random place, so that test runs of several work trees at once
# do not race for the same free display. -noreset: without it the server resets whenever its last
# client leaves, and a GL test that connects during the reset finds no display.
test: build
	@cd $(BUILD) && xvfb-run -a -n $$(shuf -i 100-899 -n 1) -s "-screen 0 1600x1200x24 -noreset" \
	  ctest --output-on-failure --no-tests=error -j $(JOBS) --timeout 300

# The whole test suite built and run with AddressSanitizer and UBSan in $(BUILD)-sanitize (never CI).
# Leaks are not reported: the GUI and GL libraries leave allocations at exit.
SANITIZE_CONFIGURE = cmake -S . -B $(BUILD)-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
	  -DCVP_SANITIZE=ON $(CMAKE_FLAGS)
sanitize: deps
	@$(SANITIZE_CONFIGURE)
	@ASAN_OPTIONS=detect_leaks=0 cmake --build $(BUILD)-sanitize -j $(JOBS)
	@cd $(BUILD)-sanitize && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  xvfb-run -a -n $$(shuf -i 100-899 -n 1) -s "-screen 0 1600x1200x24 -noreset" \
	  ctest --output-on-failure --no-tests=error -j $(JOBS) --timeout 900

# Random but reproducible use of CvP (against the stand-in) or CvCAD (on the demo drawing) for
# MINUTES under the sanitizers, in the build of `make sanitize` (never CI): menus, buttons, typed
# commands, tree walks, file dialogs answered in the run's folder; a hang, a crash, a sanitizer
# report, a Qt warning or an error line of the log is a finding. Prints the seed of every finding
# and the reach. REPLAY=<seed> takes that one run again; SEED=<n> repeats a whole exploration.
# cmake/explore.py says more; cmake/explore-allow.txt lists the intended warnings.
PROGRAM ?= cvp
MINUTES ?= 20
STEPS ?= 300
SEED ?=
REPLAY ?=
explore: deps
	@$(SANITIZE_CONFIGURE)
	@ASAN_OPTIONS=detect_leaks=0 nice -n 10 cmake --build $(BUILD)-sanitize -j $(JOBS) --target cvp_explore
	@nice -n 10 python3 cmake/explore.py $(BUILD)-sanitize $(PROGRAM) --minutes $(MINUTES) --steps $(STEPS) \
	  $(if $(SEED),--seed $(SEED)) $(if $(REPLAY),--replay $(REPLAY))

# builds only what it starts (target cvp_run), not the tests
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target cvp_run
	@bash cmake/run.sh $(BUILD)

bench:
	@bash cmake/deps.sh bench
	@cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCVP_BUILD_TESTS=OFF -DCVP_BUILD_BENCH=ON $(CMAKE_FLAGS)
	@cmake --build $(BUILD)-bench --target cvp_bench_all -j $(JOBS)
	@echo "benchmarks built in $(BUILD)-bench/bin (bench_*)"

# Every pair of bench/pairs.tsv measured in one run, BENCH_REPS repetitions in random interleaving,
# each at least BENCH_MIN_TIME seconds; writes docs/benchmarks.md, the one page of figures, with the
# minutes of the build and of the runs.
BENCH_REPS ?= 5
BENCH_MIN_TIME ?= 0.1
bench-report: BENCH_STARTED := $(shell date +%s)
bench-report: bench
	@python3 cmake/bench-report.py $(BUILD)-bench docs/benchmarks.md $(BENCH_REPS) \
	  --min-time $(BENCH_MIN_TIME) --started $(BENCH_STARTED)

# libFuzzer targets (clang, ASan, UBSan) in their own build folder; never part of `make test`.
# `make fuzz-run` runs each for FUZZ_RUNS executions (FUZZ_TARGETS narrows the set).
FUZZ_RUNS ?= 1000000
FUZZ_TARGETS ?=
fuzz:
	@bash cmake/deps.sh fuzz
	@cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCVP_BUILD_TESTS=OFF -DCVP_FUZZ=ON $(CMAKE_FLAGS)
	@cmake --build $(BUILD)-fuzz --target cvp_fuzz_all -j $(JOBS)
	@echo "fuzz targets built in $(BUILD)-fuzz/bin/fuzz (fuzz_*)"

fuzz-run: fuzz
	@bash cmake/fuzz.sh $(BUILD)-fuzz $(FUZZ_RUNS) $(FUZZ_TARGETS)

clean:
	@rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-fuzz

# One format for the whole tree (.clang-format); `make format` leaves a formatted tree unchanged.
format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i
