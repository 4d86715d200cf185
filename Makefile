# make run: install what is missing, build, start the player.
# make test: install what is missing, build, run every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps build run test test-asan fuzz bench clean

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/player/kestravel

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer. GSlice would keep
# GLib's objects out of the leak checker's sight; the slow unwinder follows allocations through
# the system libraries, which have no frame pointers, so that the suppressions can name the
# functions. The leaks tracer runs belong to the plain build.
test-asan: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRAVEL_SANITIZE=ON -DKESTRAVEL_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	G_SLICE=always-malloc ASAN_OPTIONS=fast_unwind_on_malloc=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS) -LE 'e2e|leaks'

# The fuzz targets, sharing FUZZ_SECONDS between them.
FUZZ_SECONDS ?= 60
fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DKESTRAVEL_FUZZ=ON -DKESTRAVEL_SANITIZE=ON -DBUILD_TESTING=OFF -DKESTRAVEL_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	bash fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

bench: build
	bash bench/run.sh $(BUILD)

clean:
	rm -rf build build-asan build-fuzz
