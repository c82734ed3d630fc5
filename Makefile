# The two commands: `make run` starts the program, `make test` runs every test.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
CMAKEFLAGS ?=
ifdef CI
CMAKEFLAGS += -DWERROR=ON
endif

PREFIX  ?= /usr/local
DESTDIR ?=

.PHONY: run test build bench fuzz sanitize clean deps install package

deps:
	@tools/ensure-deps

$(BUILD)/CMakeCache.txt:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKEFLAGS) >/dev/null

build: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS)

run: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target hfchain >/dev/null
	@$(BUILD)/hfchain

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Installs under $(DESTDIR)$(PREFIX): bin/, share/man/man1/, share/bash-completion/,
# share/zsh/vendor-completions/, share/fish/vendor_completions.d/, share/doc/hfchain/.
# The program is installed stripped: its debug information stays in the build folder's
# copy, which is the one to debug.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# The Debian package, in $(BUILD)/package/ (or PACKAGE_DIR); its program is stripped and
# the package ships no debug information.
package: build
	@cd $(BUILD) && cpack -G DEB $(if $(PACKAGE_DIR),-B "$(PACKAGE_DIR)")

# AddressSanitizer + UndefinedBehaviorSanitizer over the unit and screen suites.
sanitize: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON $(CMAKEFLAGS) >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE terminal

# libFuzzer targets, each a ctest test; FUZZ_SECONDS per target (CI runs a short pass).
FUZZ_SECONDS ?= 20
fuzz:
	@tools/ensure-deps --fuzz
	@cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBUILD_FUZZ=ON -DFUZZ_SECONDS=$(FUZZ_SECONDS) $(CMAKEFLAGS) >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target $$(cd tests/fuzz && ls *.cpp | sed 's/\.cpp$$//')
	@cd build-fuzz && ctest --output-on-failure -j 2 -L fuzz

# Google Benchmark programs, apart from the tests.
bench:
	@tools/ensure-deps --bench
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench_*; do [ -x $$b ] && $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true; done
	@cmake --build build-bench -j $(JOBS) --target hfchain measure_terminal_output >/dev/null
	@build-bench/measure_terminal_output build-bench/hfchain
	@tools/measure_commands.sh build-bench/hfchain

clean:
	rm -rf build build-*
