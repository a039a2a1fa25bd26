# Entry points. Each installs the Debian packages of its group first
# (scripts/install-deps road|test|bench).
JOBS        ?= $(shell nproc)
BUILD_DIR   ?= build
TEST_DIR    ?= build-test
GENERATOR   ?= Ninja
ifeq ($(CI),true)
WERROR      ?= ON
endif
WERROR      ?= OFF

# What `make run` builds: the compiler and the run-time library. The example
# program itself is built by scripts/run-example, as a user builds it.
ROAD_TARGETS = tessar-cli orvane

CONFIGURE_RELEASE = cmake -S . -B $(BUILD_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Release \
                    -DTESSAR_WERROR=$(WERROR)
CONFIGURE_TEST    = cmake -S . -B $(TEST_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
                    -DTESSAR_SANITIZE=ON -DTESSAR_WERROR=$(WERROR) \
                    -DTESSAR_BUILD_TESTS=ON -DTESSAR_BUILD_BENCH=ON

.PHONY: all build build-test run test bench soak clean

all: build

# The optimised compiler and run-time library.
build:
	@scripts/install-deps road
	@$(CONFIGURE_RELEASE) -DTESSAR_BUILD_TESTS=OFF -DTESSAR_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target $(ROAD_TARGETS)

build-test:
	@scripts/install-deps test
	@$(CONFIGURE_TEST) >/dev/null
	@CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) cmake --build $(TEST_DIR) -j $(JOBS)

# The main job on the bundled example.
run: build
	@scripts/run-example $(BUILD_DIR)

# Every test under AddressSanitizer and UndefinedBehaviorSanitizer.
test: build-test
	@cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Benchmarks in the optimised build; figures go to the README.
bench:
	@scripts/install-deps bench
	@$(CONFIGURE_RELEASE) -DTESSAR_BUILD_TESTS=OFF -DTESSAR_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@scripts/run-benchmarks $(BUILD_DIR)

# Long-running stress and real-program runs (not part of `make test`).
soak:
	@scripts/install-deps test bench
	@$(CONFIGURE_RELEASE) -DTESSAR_BUILD_TESTS=ON -DTESSAR_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	@scripts/run-soak $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR) exports
