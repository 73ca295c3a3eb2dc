# The front door: `make paint`, `make test` and `make bench` install what is missing, build
# and run. Everything else is plain CMake in build/.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all deps configure build test bench paint thumbnails fuzz clean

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

# Builds the fuzz targets with clang, ASan and UBSan (reusing the normal
# build's generated data rather than running the generators instrumented) and
# runs each for FUZZ_SECONDS from the seeds in tests/fuzz/corpus/.
fuzz: build
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DZOV_FUZZ=ON \
		-DZOV_ASSETS_FROM=$(abspath $(BUILD_DIR)) >/dev/null
	@cmake --build $(FUZZ_DIR) --target fuzzers -j $(JOBS)
	@sh scripts/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	@rm -rf $(BUILD_DIR)
