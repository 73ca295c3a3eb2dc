# The front door: `make paint`, `make test` and `make bench` install what is missing, build
# and run. Everything else is plain CMake in build/.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
SAN_DIR ?= build-san
TSAN_DIR ?= build-tsan
# The window tests run under ThreadSanitizer: photos arriving at the running
# program while it renders, saves or shows a dialog.
TSAN_TESTS ?= PhotoArrival.*:Dialogs.APhotoHandedIn*:Dialogs.ControlsComeBack*:Loading.ASaveAndAPreviewRender*

.PHONY: all deps configure build test test-sanitize test-tsan bench paint thumbnails fuzz clean

all: build

deps:
	@sh scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && xvfb-run -a ctest --output-on-failure -j $(JOBS)

bench: build
	@cmake --build $(BUILD_DIR) --target benchmarks -j $(JOBS)
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# Paints the bundled sample portrait into painting.jpg through the program
# itself: its -r job (a random style, saved without asking). The job never
# overwrites, so the earlier painting.jpg goes first. The program opens a
# window, so without a display it runs under a virtual one.
paint: build
	@rm -f painting.jpg
	@if [ -n "$$DISPLAY" ]; then $(BUILD_DIR)/app/Zovuviru -r samples/grace_hopper.jpg,painting.jpg; \
	else xvfb-run -a $(BUILD_DIR)/app/Zovuviru -r samples/grace_hopper.jpg,painting.jpg; fi
	@echo "painting.jpg" 

# Paints the forty built-in preset thumbnails again from the preset settings,
# the effects and the content pack's artwork, and rebuilds the preset contact
# sheet. A build does this by itself whenever one of those changed; this
# target also forces it when nothing did.
thumbnails: configure
	@rm -f $(BUILD_DIR)/assets/generated/BuiltInPresetTables.cpp
	@cmake --build $(BUILD_DIR) --target zov_builtin_presets -j $(JOBS)
	@echo "$(BUILD_DIR)/assets/builtin-presets/ $(BUILD_DIR)/assets/presets-contact-sheet.png"

# Every test built with AddressSanitizer and UndefinedBehaviorSanitizer in
# SAN_DIR (reusing the normal build's generated data). Any report fails its
# test: UBSan stops at its first finding, and leaks fail at exit except those
# inside Mesa's driver, which tests/sanitizer/lsan.supp names.
test-sanitize: export ASAN_OPTIONS = detect_leaks=1
test-sanitize: export LSAN_OPTIONS = suppressions=$(abspath tests/sanitizer/lsan.supp):print_suppressions=0
test-sanitize: export UBSAN_OPTIONS = halt_on_error=1:print_stacktrace=1
test-sanitize: build
	@cmake -S . -B $(SAN_DIR) -G Ninja -DZOV_SANITIZE=ON -DZOV_ASSETS_FROM=$(abspath $(BUILD_DIR)) >/dev/null
	@cmake --build $(SAN_DIR) -j $(JOBS)
	@cd $(SAN_DIR) && xvfb-run -a ctest --output-on-failure -j $(JOBS)

# The window tests named in TSAN_TESTS, with the test executable and the
# program both built with ThreadSanitizer in TSAN_DIR (reusing the normal
# build's generated data). A report in the test process fails it through its
# exit status, one in the program through its standard error, which the tests
# read; reports inside Mesa's driver are named in tests/sanitizer/tsan.supp.
test-tsan: export TSAN_OPTIONS = suppressions=$(abspath tests/sanitizer/tsan.supp):second_deadlock_stack=1
test-tsan: build
	@cmake -S . -B $(TSAN_DIR) -G Ninja -DZOV_TSAN=ON -DZOV_ASSETS_FROM=$(abspath $(BUILD_DIR)) >/dev/null
	@cmake --build $(TSAN_DIR) --target Zovuviru zov_app_window_tests zov_peak_memory -j $(JOBS)
	@cd $(TSAN_DIR) && ZOV_SOURCE_DIR=$(CURDIR) bash $(CURDIR)/tests/support/with-xvfb.sh 1600x1200x24 \
		tests/app/window/zov_app_window_tests --gtest_filter='$(TSAN_TESTS)'

# Builds the fuzz targets with clang, ASan and UBSan (reusing the normal
# build's generated data rather than running the generators instrumented) and
# runs each for FUZZ_SECONDS from the seeds in tests/fuzz/corpus/ (all of
# them, or those named in FUZZ_TARGETS).
fuzz: build
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DZOV_FUZZ=ON \
		-DZOV_ASSETS_FROM=$(abspath $(BUILD_DIR)) >/dev/null
	@cmake --build $(FUZZ_DIR) --target fuzzers -j $(JOBS)
	@sh scripts/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	@rm -rf $(BUILD_DIR)
