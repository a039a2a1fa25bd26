# Entry points. `make run` and `make test` install what they need first.
JOBS        ?= $(shell nproc)
BUILD_DIR   ?= build
TEST_DIR    ?= build-test
GENERATOR   ?= Ninja
ifeq ($(CI),true)
WERROR      ?= ON
endif
WERROR      ?= OFF

CONFIGURE_RELEASE = cmake -S . -B $(BUILD_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Release \
                    -DTESSAR_WERROR=$(WERROR)
CONFIGURE_TEST    = cmake -S . -B $(TEST_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
                    -DTESSAR_SANITIZE=ON -DTESSAR_WERROR=$(WERROR)

.PHONY: all deps build build-test run test bench soak clean

all: build

deps:
	@scripts/install-deps

build: deps
	@$(CONFIGURE_RELEASE) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

build-test: deps
	@$(CONFIGURE_TEST) >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)

# The main job on the bundled example.
run: build
	@scripts/run-example $(BUILD_DIR)

# Every test under AddressSanitizer and UndefinedBehaviorSanitizer.
test: build-test
	@cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Benchmarks in the optimised build; figures go to the README.
bench: build
	@scripts/run-benchmarks $(BUILD_DIR)

# Long-running stress and real-program runs (not part of `make test`).
soak: build
	@scripts/run-soak $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR) exports
