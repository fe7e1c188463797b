# The whole set-up: `make run` plays the game, `make test` runs every test.
# Both install what is missing first (tools/install-deps).
JOBS  ?= $(shell nproc)
BUILD := build
ASAN  := build-asan

.PHONY: run test build deps clean web serve-web test-web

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
	@$(MAKE) --no-print-directory test-web

# The browser version: a static folder (index.html, page.js, dapur.js,
# dapur.wasm, the artwork pack, fonts, sounds, pictures) in $(WEB)/site.
WEB  := build-web
PORT ?= 8080
web: build
	@JOBS=$(JOBS) tools/build-web $(BUILD) $(WEB) $(WEB)/site

serve-web: web
	node tools/serve-web.mjs $(WEB)/site $(PORT)

# The folder played in Debian's Chromium, headless, against the desktop driver.
test-web: web
	tests/web/run $(WEB)/site $(BUILD)/dapur-drive

clean:
	rm -rf $(BUILD) $(ASAN) $(WEB)
