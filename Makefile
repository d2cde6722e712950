# Two commands for a newcomer: `make run` and `make test`.
SANITIZE ?=
BUILD_TYPE ?= RelWithDebInfo
ifeq ($(SANITIZE),)
BUILD_DIR ?= build
else
BUILD_DIR ?= build-$(SANITIZE)
endif
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: setup configure build test run bench fuzz format clean install package

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DTELVO_SANITIZE=$(SANITIZE) $(CMAKE_ARGS) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# make build, then sudo make install PREFIX=/usr/local (or DESTDIR=/tmp/stage).
# It installs what was built and builds nothing, so sudo leaves build/ to its
# owner; the manifest cmake writes goes back to whoever ran sudo.
PREFIX ?= /usr/local
install:
	@test -f $(BUILD_DIR)/cmake_install.cmake || { echo "make install: run make build first" >&2; exit 1; }
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD_DIR) --prefix $(PREFIX)
	@if [ -n "$${SUDO_UID:-}" ]; then chown "$$SUDO_UID:$$SUDO_GID" $(BUILD_DIR)/install_manifest*.txt 2>/dev/null || true; fi

# telvo_VERSION_ARCH.deb and telvo-server_VERSION_ARCH.deb in the build folder
package: build
	@cd $(BUILD_DIR) && cpack -G DEB

run: build
	@bash scripts/run-demo.sh $(BUILD_DIR)

bench: build
	@bash scripts/bench.sh $(BUILD_DIR)

# libFuzzer targets need clang: a separate build folder where every library is
# instrumented; all targets run side by side for FUZZ_SECONDS each.
FUZZ_SECONDS ?= 60
fuzz: setup
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTELVO_SANITIZE=fuzzer -DBUILD_TESTING=OFF > /dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@bash scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-address build-thread build-fuzz
