# Front door. `make run` builds and runs the demo; `make test` builds and runs every test.
# Both install the Debian packages they need first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
CTEST_ARGS ?= --output-on-failure -j $(JOBS)
FUZZ_SECONDS ?= 20

.PHONY: all deps build run test test-asan fuzz fuzz-run bench clean

all: build

deps:
	@bash scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	ruby -I$(BUILD)/ruby -Itests/ruby examples/demo.rb

test: build
	cd $(BUILD) && ctest $(CTEST_ARGS)

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DZEV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

# Ruby itself is not built with the sanitizer, so the runtime is preloaded for the Ruby suites.
test-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && \
	  LD_PRELOAD="$$(gcc -print-file-name=libasan.so) $$(gcc -print-file-name=libubsan.so)" \
	  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest $(CTEST_ARGS)

$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DZEV_FUZZ=ON -DZEV_SANITIZE=ON

fuzz: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@echo "fuzz targets are in $(FUZZ_BUILD)/fuzz (run one with its corpus folder: fuzz/corpus/<name>)"

# Every fuzz target for FUZZ_SECONDS from its corpus, JOBS at a time; a finding fails the run.
fuzz-run: fuzz
	JOBS=$(JOBS) bash scripts/fuzz-run $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; \
	 for s in bench/*.sh; do [ -f "$$s" ] && BUILD=$(BUILD) bash "$$s"; done; true

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
