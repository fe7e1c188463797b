# SPDX-License-Identifier: GPL-3.0-or-later
# The whole set-up: `make run` plays the game, `make test` runs every test.
# Each installs what it needs first, and nothing more (tools/install-deps).
#   make run                  build the game and play it
#   make test                 build everything and run every test
#   make install PREFIX=DIR   install the game under DIR (default /usr/local)
#   make package              build dapur-nusantara_VERSION_ARCH.deb here
JOBS   ?= $(shell nproc)
BUILD  := build
ASAN   := build-asan
PREFIX ?= /usr/local

# The builds below are not make's own sub-makes: no "Entering directory" lines.
QUIET_ENV := env -u MAKELEVEL -u MAKEFLAGS -u MFLAGS

.PHONY: run test build deps test-deps package-deps web-deps install package clean web serve-web test-web

deps:
	@tools/install-deps run

test-deps:
	@tools/install-deps test

package-deps:
	@tools/install-deps package

# The game alone, its progress on one line; the whole log only if it fails.
# A build directory that was set up for the tests keeps them.
build: deps
	@mkdir -p $(BUILD); if [ -f $(BUILD)/CMakeCache.txt ]; then tests=; else tests=-DDAPUR_TESTS=OFF; fi; \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $$tests >$(BUILD)/progress.log 2>&1 || \
	  { cat $(BUILD)/progress.log; exit 1; }
	@$(QUIET_ENV) cmake --build $(BUILD) -j $(JOBS) --target dapur >$(BUILD)/progress.log 2>&1 & build=$$!; \
	  while kill -0 $$build 2>/dev/null; do \
	    p=$$(grep -o '^\[ *[0-9]*%\]' $(BUILD)/progress.log | tail -n 1 | tr -dc '0-9'); \
	    printf '\rBuilding Dapur Nusantara... %s%%' "$${p:-0}"; sleep 0.5; \
	  done; \
	  if wait $$build; then printf '\rBuilding Dapur Nusantara... done.\n'; rm -f $(BUILD)/progress.log; \
	  else printf '\n'; cat $(BUILD)/progress.log; exit 1; fi

run: build
	@./$(BUILD)/dapur

# Every test on the normal build, then the engine's tests once more under
# AddressSanitizer and UndefinedBehaviorSanitizer.
test: test-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDAPUR_TESTS=ON >/dev/null
	@$(QUIET_ENV) cmake --build $(BUILD) -j $(JOBS)
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DDAPUR_SANITIZE=ON -DDAPUR_TESTS=ON >/dev/null
	@$(QUIET_ENV) cmake --build $(ASAN) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE window
	@$(MAKE) --no-print-directory fuzz-quick
	@$(MAKE) --no-print-directory test-web

install: build
	@$(QUIET_ENV) cmake --build $(BUILD) -j $(JOBS) --target icons >/dev/null
	@cmake --install $(BUILD) --prefix $(PREFIX)

package: package-deps build
	@$(QUIET_ENV) cmake --build $(BUILD) -j $(JOBS) --target deb | grep '\.deb$$' | xargs -I{} cp {} .
	@packaging/check-deb dapur-nusantara_$$(sed -n 's/^set(DAPUR_VERSION \(.*\))$$/\1/p' CMakeLists.txt)_$$(dpkg --print-architecture).deb
	@ls dapur-nusantara_*.deb

clean:
	rm -rf $(BUILD) $(ASAN) $(WEB)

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
	@$(QUIET_ENV) cmake --build $(BUILD) -j $(JOBS) --target dapur-drive >/dev/null
	@tests/fuzz/seed-from-drive $(BUILD)/dapur-drive $(FUZZ)/seeds tests/drive/*.drive >/dev/null

fuzz: fuzz-build fuzz-seeds
	@mkdir -p $(FUZZ)/corpus
	cd $(FUZZ) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ./dapur-fuzz -max_total_time=$(SECONDS) -print_final_stats=1 corpus seeds

fuzz-quick: fuzz-build fuzz-seeds
	@rm -rf $(FUZZ)/quick && mkdir -p $(FUZZ)/quick
	cd $(FUZZ) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ./dapur-fuzz -seed=1 -runs=$(FUZZ_RUNS) -print_final_stats=1 quick seeds


# ---- the real window under random play for MINUTES minutes (not in `make test`) ----
MINUTES ?= 10
soak: build
	@$(QUIET_ENV) cmake --build $(BUILD) -j $(JOBS) --target dapur-drive >/dev/null
	tests/soak $(BUILD)/dapur $(BUILD)/dapur-drive $(MINUTES)

# ---- the benchmark: the game against a bare SDL2 program under Xvfb ----------
.PHONY: bench
BENCH_RUNS ?= 5
bench: test-deps build
	@$(QUIET_ENV) cmake --build $(BUILD) -j $(JOBS) --target dapur-drive dapur-bench-reference dapur-bench-probe
	tools/bench/bench.py $(BUILD) --runs $(BENCH_RUNS) $(if $(BENCH_BEFORE),--before $(BENCH_BEFORE))


# The browser version: a static folder (index.html, dapur.js with page.js,
# dapur.wasm, the artwork pack, fonts, sounds, pictures) in $(WEB)/site.
WEB  := build-web
PORT ?= 8080
web-deps:
	@tools/install-deps web

web: web-deps build
	@JOBS=$(JOBS) tools/build-web $(BUILD) $(WEB) $(WEB)/site

serve-web: web
	node tools/serve-web.mjs $(WEB)/site $(PORT)

# The folder played in Debian's Chromium, headless, against the desktop driver.
test-web: web
	tests/web/run $(WEB)/site $(BUILD)/dapur-drive
