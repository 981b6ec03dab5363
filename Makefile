# The two commands a fresh Debian 12 machine needs: `make run` and `make test`.
# Each installs what it needs itself (make deps), then configures and builds.

BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test run bench clean format

all: build

deps:
	@bash cmake/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Every label: unit, gui (offscreen Qt), gl (Mesa under Xvfb), server (stand-ins on loopback).
# The display number starts at a random place, so that test runs of several work trees at once
# do not race for the same free display.
test: build
	@cd $(BUILD) && xvfb-run -a -n $$(shuf -i 100-899 -n 1) -s "-screen 0 1600x1200x24" \
	  ctest --output-on-failure --no-tests=error -j $(JOBS) --timeout 300

# builds only what it starts (target cvp_run), not the tests
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target cvp_run
	@bash cmake/run.sh $(BUILD)

bench: deps
	@cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCVP_BUILD_TESTS=OFF -DCVP_BUILD_BENCH=ON $(CMAKE_FLAGS)
	@cmake --build $(BUILD)-bench -j $(JOBS)
	@echo "benchmarks built in $(BUILD)-bench/bin (bench_*)"

clean:
	@rm -rf $(BUILD) $(BUILD)-bench

# One format for the whole tree (.clang-format); `make format` leaves a formatted tree unchanged.
format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i
