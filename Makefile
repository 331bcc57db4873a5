# Front door: `make run` and `make test`. CMake does the building.
BUILD_DIR ?= build
WERROR := $(if $(CI),-DWARNINGS_AS_ERRORS=ON)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release $(WERROR)
FUZZ_SECONDS ?= 120

.PHONY: all deps test-deps build run test docs web web-site cross dist dist-test sanitize fuzz \
	benchmark bench-web clean

all: build

deps:
	@scripts/deps.sh native

# The browser side's own packages (the closure compiler, puppeteer-core, pngjs,
# lighthouse), pinned in package-lock.json; installed again when it changes.
node_modules/.package-lock.json: package-lock.json
	@scripts/deps.sh web
	@npm ci --no-audit --no-fund --loglevel=error

test-deps: node_modules/.package-lock.json
	@scripts/deps.sh native web browser

build: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) --parallel

run: build
	@scripts/run.sh $(BUILD_DIR)

test: test-deps build web-site
	cd $(BUILD_DIR) && ctest --output-on-failure --parallel 2

# The pictures of docs/how-it-works.md, drawn by the real programs on a private X server.
docs: build
	@scripts/docs.sh $(BUILD_DIR)

# Both programs in the browser: build-web/site/, served at http://127.0.0.1:8000/.
web: web-site
	@EXTRA_CMAKE_FLAGS="$(WERROR)" scripts/web.sh serve

web-site: node_modules/.package-lock.json
	@scripts/deps.sh web
	@EXTRA_CMAKE_FLAGS="$(WERROR)" scripts/web.sh

# Linux arm64, Windows and s390x: built into build-arm64/, build-windows/ and
# build-s390x/, and tested under qemu and Wine with this machine's drivers.
cross: build
	@scripts/deps.sh cross
	@EXTRA_CMAKE_FLAGS="$(WERROR)" scripts/cross.sh

# Every download into dist/: Debian packages for amd64 and arm64, a Windows
# zip, the site as an archive, and SHA256SUMS; the same bytes from any clone.
dist: web-site
	@scripts/deps.sh cross dist
	@scripts/dist.sh

# The downloads installed, run, purged and made again elsewhere. Installs
# packages on this machine (as root), so it is kept out of make test.
dist-test: build dist
	@scripts/deps.sh dist-test
	@scripts/dist-test.sh $(BUILD_DIR)

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	EXTRA_CMAKE_FLAGS="$(WERROR)" scripts/sanitize.sh

# The loader's fuzzer, for FUZZ_SECONDS seconds.
fuzz: deps
	EXTRA_CMAKE_FLAGS="$(WERROR)" scripts/fuzz.sh $(FUZZ_SECONDS)

benchmark: build
	$(BUILD_DIR)/benchmarks/tga_benchmark --benchmark_report_aggregates_only=true

# The program pages' first picture on a phone (CPU 4x slower, slow 4G) against
# an empty WebGL page, served as common hosts serve them.
bench-web: test-deps web-site
	node benchmarks/web/first-picture.mjs

clean:
	rm -rf $(BUILD_DIR) build-web build-sanitize build-fuzz build-arm64 build-windows build-s390x \
		build-dist-amd64 build-dist-arm64 build-dist-windows dist
