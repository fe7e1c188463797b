# The whole set-up: `make run` plays the game, `make test` runs every test.
# Both install what is missing first (tools/install-deps).
JOBS  ?= $(shell nproc)
BUILD := build
ASAN  := build-asan

.PHONY: run test build deps clean

deps:
	@tools/install-deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/dapur

# Every test on the normal build, then the engine's tests once more under
# AddressSanitizer and UndefinedBehaviorSanitizer.
test: build
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DDAPUR_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE window

clean:
	rm -rf $(BUILD) $(ASAN)

# ---- the benchmark: the game against a bare SDL2 program under Xvfb ----------
.PHONY: bench
BENCH_RUNS ?= 5
bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target dapur-bench-reference dapur-bench-probe
	tools/bench/bench.py $(BUILD) --runs $(BENCH_RUNS)
