# Set-up, build, run and test of KEMU4 on a Debian machine.
# `make test` builds and tests both deliveries: the 64-bit program in $(BUILD) and the 32-bit
# program (cmake/toolchain-i386.cmake) in $(BUILD32).
BUILD ?= build
BUILD32 ?= build-i386
JOBS ?= $(shell nproc)

.PHONY: deps configure build build-i386 run test clean

deps:
	.ci/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

# Everything: the program, the tests and the bench.
build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The 32-bit parity test compares its sample spectra with those the 64-bit tests wrote.
build-i386: deps
	cmake -S . -B $(BUILD32) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i386.cmake \
	  -DKEMU_PARITY_REFERENCE=$(abspath $(BUILD))/parity
	cmake --build $(BUILD32) -j $(JOBS)

# Builds the program alone (with its data set) and starts it on its bundled KEMU4.INI.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target kemu4
	$(BUILD)/bin/kemu4

# Both suites run even when the first fails, so that each prints its summary. The 64-bit tests
# write the parity tables afresh, so the 32-bit tests never compare with an old run's.
test: build build-i386
	@status=0; \
	rm -rf $(BUILD)/parity; \
	echo "== 64-bit build ($(BUILD)) =="; \
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) || status=1; \
	echo "== 32-bit build ($(BUILD32)) =="; \
	ctest --test-dir $(BUILD32) --output-on-failure -j $(JOBS) || status=1; \
	exit $$status

clean:
	rm -rf $(BUILD) $(BUILD32) build-asan build-fuzz
