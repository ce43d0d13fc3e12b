# The two commands: `make run` and `make test`. See README.md.
JOBS ?= $(shell nproc)
CMAKE_GEN = -G Ninja
# Line tables, not full debug information, in the test builds: enough for every
# sanitizer report, and the build takes half the time.
TEST_FLAGS = -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"

.PHONY: release run link test test-tsan soak bench fuzz data deps clean

deps:
	@scripts/install-deps

# Release build and demo data tree in the build folder, for run and link.
release: deps
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DKELMOR_DEVELOPMENT=ON -DKELMOR_TESTS=OFF
	cmake --build build/release -j $(JOBS) --target kelmor kelmor-data kelmor-backup
	build/release/tools/kelmor-data build/release

# The game started from the release build's folder.
run: release
	cd build/release && KELMOR_ROOT=$(CURDIR)/build/release/root \
	  $(CURDIR)/scripts/with-display $(CURDIR)/scripts/kelmor-cabinet ./kelmor \
	  tools/backupimage/kelmor-backup $(ARGS)

# Linked cabinets on this machine (CABINETS = 2 to 4), each in its own window.
CABINETS ?= 2
link: release
	cd build/release && $(CURDIR)/scripts/with-display $(CURDIR)/scripts/kelmor-link $(CABINETS) ./kelmor \
	  tools/backupimage/kelmor-backup $(ARGS)

data: deps
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DKELMOR_TESTS=OFF
	cmake --build build/release -j $(JOBS) --target kelmor-data
	build/release/tools/kelmor-data build/release

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
# LeakSanitizer's exit-time scan crashes in its own tracer now and then while
# Mesa's driver threads wind down, after the test has passed; not intercepting
# __tls_get_addr avoids it, and a failed test runs once more. A real fault
# fails both runs.
# First the drawing suites labelled "optimised" (tests/CMakeLists.txt) against
# a Release build without sanitizers, as a cabinet's is built: the optimiser
# can bring out a fault (an access through a pointer of another type) that
# the sanitized build draws correctly. Only their programs are built there.
test: deps
	cmake -S . -B build/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKELMOR_SANITIZE=address,undefined $(TEST_FLAGS)
	cmake --build build/test -j $(JOBS)
	cmake -S . -B build/opt $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DKELMOR_QUICK_TOOLS=ON
	cmake --build build/opt -j $(JOBS) --target optimised-tests
	MESA_SHADER_CACHE_DISABLE=true scripts/with-display ctest --test-dir build/opt --output-on-failure -j $(JOBS) \
	  -L '^optimised$$'
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  MESA_SHADER_CACHE_DISABLE=true \
	  scripts/with-display ctest --test-dir build/test --output-on-failure -j $(JOBS) \
	  --repeat until-pass:2

# The threaded code under ThreadSanitizer, in two runs (tests/tsan.supp says
# what is suppressed in both). The suites that draw nothing (the link, the
# sound kit, the file loader, the seat, steering and serial devices, the
# signal service) run first, without ignore_noninstrumented_modules: the
# memory that libraries not built for the tool (the C++ runtime above all)
# pass to the C library is checked too, so two of our threads racing on one
# std::string are caught. The rest draw through Mesa and keep the flag.
TSAN_UNDRAWN = ^(Netbox(Threaded|Network|Transport|Receiver|MatchRoom|Packet)|AudioKit|StreamManagerTest|SeManagerTest|FrameworkFileLoadManager|Seat(Device|Motor|Handshake)|Steer(Device|Protocol)|SerialPort|SpineSignalService(Timing)?)$$
TSAN_BASE_OPTIONS = halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp

test-tsan: deps
	cmake -S . -B build/tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMOR_SANITIZE=thread $(TEST_FLAGS)
	cmake --build build/tsan -j $(JOBS)
	undrawn=$$(ctest --test-dir build/tsan -N -R '$(TSAN_TESTS)' | sed -n 's/^ *Test *#[0-9]*: //p' | \
	  grep -E '$(TSAN_UNDRAWN)' | paste -sd'|' -); \
	if [ -n "$$undrawn" ]; then \
	  TSAN_OPTIONS=$(TSAN_BASE_OPTIONS) \
	  scripts/with-display ctest --test-dir build/tsan --output-on-failure -j $(JOBS) -R "^($$undrawn)$$" || exit 1; \
	fi
	TSAN_OPTIONS=$(TSAN_BASE_OPTIONS):ignore_noninstrumented_modules=1 \
	  MESA_SHADER_CACHE_DISABLE=true \
	  scripts/with-display ctest --test-dir build/tsan --output-on-failure -j $(JOBS) \
	  -R '$(TSAN_TESTS)' -E '$(TSAN_UNDRAWN)'

TSAN_TESTS ?= .

# Half an hour of the attract loop in the test build: every cycle must leave
# the GL objects, fibers, threads and open files the first left, and about its
# resident memory (tests/game/soak_test.cpp).
soak: deps
	cmake -S . -B build/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKELMOR_SANITIZE=address,undefined $(TEST_FLAGS)
	cmake --build build/test -j $(JOBS) --target kelmor kelmor-backup test_game
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  KELMOR_SOAK_MINUTES=$(SOAK_MINUTES) scripts/with-display build/test/tests/test_game --gtest_filter='Soak.*'

SOAK_MINUTES ?= 30

bench: deps
	cmake -S . -B build/bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DKELMOR_TESTS=OFF -DKELMOR_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	scripts/with-display cmake --build build/bench --target run-benchmarks

# Fuzz targets with libFuzzer; run one with build/fuzz/fuzz/fuzz_<name> -max_total_time=600
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKELMOR_TESTS=OFF -DKELMOR_FUZZ=ON -DKELMOR_SANITIZE=fuzzer-no-link,address,undefined
	cmake --build build/fuzz -j $(JOBS)

clean:
	rm -rf build
