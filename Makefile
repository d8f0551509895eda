# Thin wrapper over CMake: `make demo` runs the tool on the sample project,
# `make test` builds and runs every test.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
TSAN_DIR ?= build-tsan
WINDOWS_DIR ?= build-windows
# The Wine prefix of the Windows tests: made afresh by each windows-test.
export BRAMBLEX_WINEPREFIX ?= $(abspath $(WINDOWS_DIR))/wine-prefix
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# Warnings are errors only where asked for: .ci/run sets WERROR=ON, and the
# CI targets below (sanitizers, threads, fuzzing) always turn it on.
WERROR ?= OFF
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60

.PHONY: all build deps-build deps-test deps-windows demo test test-sanitize test-threads windows windows-test fuzz install uninstall clean

all: build

# The tests are configured only when asked for (make test), so that the
# demo and an install need nothing beyond what building the tool needs.
TESTS ?= OFF
$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DBRAMBLEX_WERROR=$(WERROR) \
	  -DBRAMBLEX_TESTS=$(TESTS) $(CMAKE_FLAGS)

# A build directory configured with the other WERROR, or without the tests
# that are asked for, is configured again.
build: $(BUILD_DIR)/CMakeCache.txt
	@grep -qx 'BRAMBLEX_WERROR:BOOL=$(WERROR)' $(BUILD_DIR)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD_DIR) -DBRAMBLEX_WERROR=$(WERROR) >/dev/null
	@[ $(TESTS) = OFF ] || grep -qx 'BRAMBLEX_TESTS:BOOL=ON' $(BUILD_DIR)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD_DIR) -DBRAMBLEX_TESTS=ON >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)

# What a fresh machine lacks is installed first (apt-get as root), or named.
deps-build:
	@sh tools/install-deps build

deps-test:
	@sh tools/install-deps test

deps-windows:
	@sh tools/install-deps windows

demo: deps-build
	@$(MAKE) --no-print-directory build
	@sh examples/run-demo $(BUILD_DIR)/bramblex

test: deps-test
	@$(MAKE) --no-print-directory build TESTS=ON
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS) -LE wine

# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize:
	cmake -S . -B $(SANITIZE_DIR) -DBRAMBLEX_SANITIZE=ON -DBRAMBLEX_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS)

# The tests that run files scanned ahead on worker threads, built with
# ThreadSanitizer, which fails a run on any data race.
test-threads:
	cmake -S . -B $(TSAN_DIR) -DBRAMBLEX_TSAN=ON -DBRAMBLEX_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(TSAN_DIR) -j $(JOBS)
	cd $(TSAN_DIR) && TSAN_OPTIONS="halt_on_error=1 exitcode=66" \
	  ctest --output-on-failure -j $(JOBS) -R 'ScanAhead|JobRing|LineOrder|SortRuns|E2E|Abort|Hostile|Interactive'

# The Windows programs, cross-built with MinGW-w64 and statically linked,
# packed with the manual pages and the editor files into
# $(WINDOWS_DIR)/bramblex-windows-x86_64.zip.
windows: deps-windows
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DBRAMBLEX_WERROR=$(WERROR) \
	  -DBRAMBLEX_TESTS=ON $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_DIR) -j $(JOBS)
	cmake --build $(WINDOWS_DIR) --target windows-zip

# The Windows programs tested under Wine, in a prefix of their own: the
# unit tests built for Windows, then the host's runners of the end-to-end
# cases and of the server's protocol against the Windows programs (the
# tests labelled "wine"; those that need what Wine lacks are labelled
# "posix_only" too and left out).
windows-test: windows
	cmake -S . -B $(BUILD_DIR) -DBRAMBLEX_TESTS=ON -DBRAMBLEX_WERROR=$(WERROR) \
	  -DBRAMBLEX_WINE_BUILD=$(abspath $(WINDOWS_DIR)) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)
	sh tools/wine-run --start
	status=0; \
	(cd $(WINDOWS_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS) -LE 'posix_only|windows_only') || status=1; \
	(cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS) -L wine -LE posix_only) || status=1; \
	sh tools/wine-run --stop; exit $$status

# Runs every fuzz target for FUZZ_SECONDS seconds.
fuzz:
	sh fuzz/run-fuzzers $(FUZZ_SECONDS)

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

uninstall:
	@if [ -f $(BUILD_DIR)/install_manifest.txt ]; then \
	  xargs -r rm -f -- < $(BUILD_DIR)/install_manifest.txt; \
	  echo "removed the files listed in $(BUILD_DIR)/install_manifest.txt"; \
	else echo "nothing installed from $(BUILD_DIR)"; fi

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(TSAN_DIR) $(WINDOWS_DIR)
