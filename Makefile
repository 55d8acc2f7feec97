# Two entry points on a fresh Debian 12 machine (as root): `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# The profile `make run` opens: the sample the build makes from the default 2.5 library.
SAMPLE ?= $(abspath $(BUILD_DIR))/bin/Projects/ADT_A01 Sample.qvn

.PHONY: deps configure build programs run test test-asan bench-peer bench-compare clean

deps:
	@scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
		cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_ARGS); \
	fi

# Everything: the programs, the tests and the benchmarks.
build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# What the programs need, not the tests or the benchmarks: quorvane and qvnview, the default
# libraries and the sample profile.
programs: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target quorvane qvnview default_libraries sample_profile

# quorvane opens windows: without a display Qt would abort it, so `run` says why before it builds.
# The program itself says the same (platform/widgets/QvDesktopSession.cpp).
NO_SESSION = quorvane is a desktop program and needs a desktop session (X11 or Wayland), but neither \
DISPLAY nor WAYLAND_DISPLAY is set. Start it from a desktop session, or set QT_QPA_PLATFORM (e.g. \
offscreen) to run it without windows.
run:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
		echo "$(NO_SESSION)" >&2; exit 1; \
	fi
	@$(MAKE) --no-print-directory programs
	$(BUILD_DIR)/bin/quorvane "$(SAMPLE)"

# The service's black-box tests talk to simple-hl7 as a real peer; without npm's registry they skip.
test: build
	-@scripts/install-bench-peer.sh $(BUILD_DIR) || echo "simple-hl7 could not be installed: its peer tests skip"
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The core libraries' tests again under AddressSanitizer and UBSan (tests/CMakeLists.txt says why
# not the window tests).
ASAN_DIR ?= build-asan
# ON: the window tests too.
ASAN_UI_TESTS ?= OFF
# intercept_tls_get_addr=0: the leak checker of GCC 12's runtime takes a dynamic TLS block that
# happens to sit at a certain page offset for an old glibc layout, reads a bogus range from before
# it and crashes at exit ("Tracer caught signal 11"), now and then, after every test passed. The
# blocks are heap blocks reached through the thread's TLS vector, so leaks are still found.
ASAN_RUN_OPTIONS ?= detect_leaks=1:intercept_tls_get_addr=0
test-asan: deps
	@if [ ! -f $(ASAN_DIR)/build.ninja ]; then \
		cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=ON -DQV_BUILD_BENCH=OFF \
			-DQV_SANITIZE_UI_TESTS=$(ASAN_UI_TESTS); \
	fi
	cmake --build $(ASAN_DIR) -j $(JOBS) --target sanitized_tests
	-@scripts/install-bench-peer.sh $(ASAN_DIR) || echo "simple-hl7 could not be installed: its peer tests skip"
	cd $(ASAN_DIR) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=$(ASAN_RUN_OPTIONS) UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

# The npm package simple-hl7, pinned, in the build tree: the benchmarks' comparison peer and the
# service tests' sender.
bench-peer:
	@scripts/install-bench-peer.sh $(BUILD_DIR)

# Our parse and validation benchmarks beside simple-hl7's parse of the same samples, in one run.
bench-compare: build bench-peer
	bench/compare_parse.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)
