# The front door. Each target installs what is missing (scripts/deps.sh: as
# root, or it prints the one apt-get line to run) and then runs a workflow of
# CMakePresets.json, which describes every build. `make build` only builds.
WEB_PORT ?= 8000
FUZZ_SECONDS ?= 120
export FUZZ_SECONDS
NODE_PACKAGES := node_modules/.package-lock.json
RELEASES := release-amd64 release-arm64 release-windows release-site

.PHONY: all deps build run check test docs web web-site cross dist dist-test sanitize fuzz \
	benchmark bench-web clean

all: build

deps:
	@scripts/deps.sh native

build:
	cmake --preset default
	cmake --build --preset default

run: deps build
	@scripts/run.sh build

# The inner loop: the loader's unit tests and the programs on Xvfb.
check: deps
	cmake --workflow --preset check

# Every test that runs on this machine, the browser pages included (their
# first test builds the site with the web preset).
test: deps $(NODE_PACKAGES)
	@scripts/deps.sh web browser
	cmake --workflow --preset default

# The pictures of docs/how-it-works.md: the drawn ones from the images, the
# stills of the overlay from the guide's live room in Chromium.
docs: deps build web-site
	@scripts/deps.sh browser
	@scripts/docs.sh build build-web/site

# The browser side's own packages (the closure compiler, puppeteer-core, pngjs,
# lighthouse), pinned in package-lock.json; installed again when it changes.
$(NODE_PACKAGES): package-lock.json
	@scripts/deps.sh web
	@npm ci --no-audit --no-fund --loglevel=error

# Both programs in the browser: build-web/site/, served as common hosts serve it.
web-site: $(NODE_PACKAGES)
	@scripts/deps.sh web
	cmake --workflow --preset web

web: web-site
	node tools/webhost/host.mjs build-web/site $(WEB_PORT)

# Linux arm64, Windows and s390x, tested under qemu and Wine with the native
# build's end-to-end drivers.
cross: deps build
	@scripts/deps.sh cross
	@scripts/windows-freeglut.sh
	cmake --workflow --preset arm64
	cmake --workflow --preset windows
	cmake --workflow --preset s390x

# Every download into dist/, dated by the last commit so that any clone of it
# makes the same bytes.
dist: export SOURCE_DATE_EPOCH := $(shell git log -1 --format=%ct)
dist: $(NODE_PACKAGES)
	@scripts/deps.sh native web cross dist
	@scripts/windows-freeglut.sh
	$(foreach release,$(RELEASES),cmake --workflow --preset $(release) &&) true
	rm -rf dist && mkdir dist
	mv build-dist-*/*.deb build-dist-windows/*.zip build-web/*.tar.gz dist/
	cd dist && sha256sum -- *.deb *.zip *.tar.gz >SHA256SUMS && cat SHA256SUMS

# The downloads installed, run, purged and made again elsewhere. Installs
# packages on this machine (as root), so it is kept out of make test.
dist-test: deps build dist
	@scripts/deps.sh dist-test
	@scripts/dist-test.sh build

# The unit and desktop tests under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	cmake --workflow --preset sanitize

# The loader's fuzzer, for FUZZ_SECONDS seconds.
fuzz: deps
	cmake --workflow --preset fuzz

benchmark: deps build
	build/benchmarks/tga_benchmark --benchmark_report_aggregates_only=true

# The program pages on an emulated phone against an empty WebGL page: first
# picture, bytes fetched, and Lighthouse's performance scores.
bench-web: web-site
	@scripts/deps.sh browser
	node benchmarks/web/first-picture.mjs

clean:
	rm -rf build build-web build-sanitize build-fuzz build-arm64 build-windows build-s390x \
		build-dist-amd64 build-dist-arm64 build-dist-windows dist
