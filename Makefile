# Front door: `make run` and `make test`. CMake does the building.
BUILD_DIR ?= build
WERROR := $(if $(CI),-DWARNINGS_AS_ERRORS=ON)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release $(WERROR)
FUZZ_SECONDS ?= 120

.PHONY: all deps build run test sanitize fuzz benchmark clean

all: build

deps:
	@scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) --parallel

run: build
	@scripts/run.sh $(BUILD_DIR)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --parallel 2

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	EXTRA_CMAKE_FLAGS="$(WERROR)" scripts/sanitize.sh

# The loader's fuzzer, for FUZZ_SECONDS seconds.
fuzz: deps
	EXTRA_CMAKE_FLAGS="$(WERROR)" scripts/fuzz.sh $(FUZZ_SECONDS)

benchmark: build
	$(BUILD_DIR)/benchmarks/tga_benchmark --benchmark_report_aggregates_only=true

clean:
	rm -rf $(BUILD_DIR) build-sanitize build-fuzz
