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

# ---- the play fuzzer: coverage-guided random play, clang's libFuzzer ----------
# `make fuzz SECONDS=600` plays for that long, keeping what it learns in
# build-fuzz/corpus (first seeded from the driver scripts); a broken
# invariant or a crash stops it with the input in build-fuzz/. `make test`
# runs a short fixed run (a set number of inputs from a set seed).
FUZZ    := build-fuzz
SECONDS ?= 60
FUZZ_RUNS ?= 400

.PHONY: fuzz fuzz-build fuzz-seeds fuzz-quick soak

fuzz-build: build
	@cmake -S . -B $(FUZZ) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DDAPUR_SANITIZE=ON -DDAPUR_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ) --target dapur-fuzz -j $(JOBS)

fuzz-seeds: build
	@tests/fuzz/seed-from-drive $(BUILD)/dapur-drive $(FUZZ)/seeds tests/drive/*.drive >/dev/null

fuzz: fuzz-build fuzz-seeds
	@mkdir -p $(FUZZ)/corpus
	cd $(FUZZ) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ./dapur-fuzz -max_total_time=$(SECONDS) -print_final_stats=1 corpus seeds

fuzz-quick: fuzz-build fuzz-seeds
	@rm -rf $(FUZZ)/quick && mkdir -p $(FUZZ)/quick
	cd $(FUZZ) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ./dapur-fuzz -seed=1 -runs=$(FUZZ_RUNS) -print_final_stats=1 quick seeds

# The short fuzz run is part of `make test` wherever clang is installed.
ifneq ($(shell command -v clang++ 2>/dev/null),)
test: fuzz-quick
endif

# ---- the real window under random play for MINUTES minutes (not in `make test`) ----
MINUTES ?= 10
soak: build
	tests/soak $(BUILD)/dapur $(BUILD)/dapur-drive $(MINUTES)
