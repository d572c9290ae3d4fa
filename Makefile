# Convenience wrapper around CMake: `make example` builds and runs olvx on the
# bundled example, `make test` builds and runs every test. Both first install the
# Debian packages they need that are missing (scripts/install-deps).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
# The generator for the build directory $(1), chosen by the shell when the recipe runs (after
# install-deps may have put Ninja there): Ninja for a new directory when it is installed; a
# directory that exists keeps the one it was made with.
generator = $$(test -f $(1)/CMakeCache.txt || ! command -v ninja >/dev/null 2>&1 || echo "-G Ninja")

.PHONY: all build program test test-scalar example install package package-check install-test \
	reference check-reference asan valgrind fuzz roundtrip stress lint clean

all: build

# The program and every test (needs GoogleTest).
build:
	scripts/install-deps test
	cmake -S . -B $(BUILD) $(call generator,$(BUILD)) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOLVX_TESTS=ON \
		$(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The program alone. A build directory that exists keeps its settings (its tests too); a new
# one is configured without the tests, so that GoogleTest is not needed.
program:
	scripts/install-deps build
	if [ -f $(BUILD)/CMakeCache.txt ]; then \
		cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX="$(PREFIX)" $(CMAKE_FLAGS); \
	else \
		cmake -S . -B $(BUILD) $(call generator,$(BUILD)) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
			-DOLVX_TESTS=OFF -DCMAKE_INSTALL_PREFIX="$(PREFIX)" $(CMAKE_FLAGS); \
	fi
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Every test again in a build of its own without SSE2, so that the plain forms of the line scans,
# which the WebAssembly page runs, are tested natively.
SCALAR_BUILD ?= build-scalar
test-scalar:
	$(MAKE) test BUILD=$(SCALAR_BUILD) CMAKE_FLAGS="$(CMAKE_FLAGS) -DOLVX_SCALAR=ON"

# Compiles the example text macro file into a binary macro file, then writes that back as text.
example: program
	./$(BUILD)/olvx $(BUILD)/example.mac examples/macros.txt /B /A-
	./$(BUILD)/olvx $(BUILD)/example.mac $(BUILD)/example.txt /T /A-
	cat $(BUILD)/example.txt

# make install [PREFIX=/usr/local] [DESTDIR=/staging/dir]; either may hold blanks (not '"').
install: program
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The .deb and the .tar.gz, in $(PACKAGE_BUILD)/packages/, from a release build for /usr.
PACKAGE_BUILD ?= build-package
# Built with Debian's hardening flags (dpkg-buildflags, without its -g), which a new build
# directory takes in.
HARDENING = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
# The VS Code extension goes in too where npm is there to build it (make vsix).
package:
	scripts/install-deps package
	if command -v npm >/dev/null 2>&1; then $(MAKE) vsix BUILD=$(PACKAGE_BUILD); fi
	CXXFLAGS="$$($(HARDENING) CXXFLAGS | sed 's/^-g //; s/ -g / /') $$($(HARDENING) CPPFLAGS)" \
	LDFLAGS="$$($(HARDENING) LDFLAGS)" \
	cmake -S . -B $(PACKAGE_BUILD) $(call generator,$(PACKAGE_BUILD)) -DCMAKE_BUILD_TYPE=Release -DOLVX_TESTS=OFF \
		-DCMAKE_INSTALL_PREFIX=/usr -DOLVX_DEBIAN_LAYOUT=ON -DOLVX_STATIC=OFF \
		-DOLVX_VSIX="$$(test -f $(PACKAGE_BUILD)/olvx-macros.vsix && echo $(abspath $(PACKAGE_BUILD))/olvx-macros.vsix)" \
		$(CMAKE_FLAGS)
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	rm -f $(PACKAGE_BUILD)/packages/*.deb $(PACKAGE_BUILD)/packages/*.tar.gz
	cd $(PACKAGE_BUILD) && cpack -G "DEB;TGZ"

# lintian on the .deb (no error allowed); then the tree of the .tar.gz and of the installed .deb,
# with a program that uses the library through find_package and pkg-config
# (tests/install/run.sh); then dpkg -r.
package-check: package
	lintian --fail-on error --tag-display-limit 0 $(PACKAGE_BUILD)/packages/*.deb
	tests/install/run.sh --tar $(PACKAGE_BUILD)/packages/*.tar.gz
	tests/install/run.sh --deb $(PACKAGE_BUILD)/packages/*.deb

# Installs into a temporary prefix and checks what is there (tests/install/run.sh).
install-test: program
	scripts/install-deps package
	tests/install/run.sh --build $(BUILD)

# Writes docs/reference.md and the lists of man/olvx-macros.5 again from the tables.
reference: program
	cmake --build $(BUILD) --target update-reference

# Fails when docs/reference.md or man/olvx-macros.5 differ from what the tables give.
check-reference: program
	cmake --build $(BUILD) --target check-reference

asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DOLVX_SANITIZE=ON -DOLVX_WERROR=ON"

# The unit and end-to-end tests under valgrind memcheck (olvx too, where a test starts it).
valgrind:
	cmake -S . -B build-valgrind $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOLVX_STATIC=OFF $(CMAKE_FLAGS)
	cmake --build build-valgrind -j $(JOBS)
	tests/reliability/run_valgrind.sh build-valgrind

# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS; any finding fails.
FUZZ_SECONDS ?= 60
FUZZ_CXX ?= $(shell command -v clang++-14 2>/dev/null || command -v clang++ 2>/dev/null)
fuzz:
	cmake -S . -B build-fuzz $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DOLVX_FUZZ=ON -DOLVX_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS)
	fuzz/run_fuzzers.sh build-fuzz $(FUZZ_SECONDS)

# The round-trip property on ROUNDTRIP_COUNT generated files (from ROUNDTRIP_SEED on).
ROUNDTRIP_COUNT ?= 100000
ROUNDTRIP_SEED ?= 1
roundtrip: build
	OLVX_ROUNDTRIP_COUNT=$(ROUNDTRIP_COUNT) OLVX_ROUNDTRIP_SEED=$(ROUNDTRIP_SEED) \
		./$(BUILD)/olvx_unit_tests --gtest_filter='RoundTripProperty.Generated*'

# The stress test of concurrent runs under signals on a nearly full disk, STRESS_ROUNDS rounds
# (`make test` runs 2).
STRESS_ROUNDS ?= 200
stress: build
	OLVX_STRESS_ROUNDS=$(STRESS_ROUNDS) ./$(BUILD)/olvx_e2e_tests --gtest_filter='Stress.*'

# The layering check and its own test, pyflakes on the Python tools, the formatting of every
# C++ source (clang-format: the program, the library, the tests, the language server, the page
# and the tools), and clang-tidy (.clang-tidy) on the program's, the library's and the tools'
# sources; TIDY_FILES="a.cpp b.cpp" runs it on those files alone.
CLANG_FORMAT ?= $(shell command -v clang-format-14 2>/dev/null || command -v clang-format 2>/dev/null)
CLANG_TIDY ?= $(shell command -v clang-tidy-14 2>/dev/null || command -v clang-tidy 2>/dev/null)
PYFLAKES ?= $(shell command -v pyflakes3 2>/dev/null || echo python3 -m pyflakes)
LINT_BUILD ?= build-lint
FORMAT_FILES = $(shell git ls-files 'src/*.cpp' 'src/*.h' 'include/*.h' 'tests/*.cpp' 'tests/*.h' \
	'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' 'lsp/*.cpp' 'lsp/*.h' 'web/*.cpp' 'web/*.h' \
	'tools/*.cpp' 'tools/*.h' 'windows/*.cpp' 'windows/*.h')
PYTHON_FILES = $(shell git ls-files '*.py')
# The Windows platform is checked by the mingw-w64 build (-Werror), which has its headers.
TIDY_FILES ?= $(shell git ls-files 'src/*.cpp' 'tools/*.cpp' | grep -v -e '_test\.cpp$$' -e 'windows_platform\.cpp$$')
lint:
	python3 tools/check_layers.py
	python3 tools/check_layers_test.py
	@echo "pyflakes on $(words $(PYTHON_FILES)) files"
	@$(PYFLAKES) $(PYTHON_FILES)
	@echo "clang-format --dry-run -Werror on $(words $(FORMAT_FILES)) files"
	@$(CLANG_FORMAT) --dry-run -Werror $(FORMAT_FILES)
	@cmake -S . -B $(LINT_BUILD) $(GENERATOR) -DOLVX_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
	@echo "clang-tidy on $(words $(TIDY_FILES)) files"
	@printf '%s\n' $(TIDY_FILES) | xargs -P $(JOBS) -n 4 $(CLANG_TIDY) -p $(LINT_BUILD) --quiet \
		>$(LINT_BUILD)/clang-tidy.log 2>&1; status=$$?; \
		grep -v -e 'warnings* generated' -e '^Suppressed' -e '^Use -header-filter' \
		$(LINT_BUILD)/clang-tidy.log; exit $$status

clean:
	rm -rf build build-*

include windows/windows.mk

# Builds an optimised olvx, dynamic and static, with the microbenchmarks, runs the
# microbenchmarks, then times the whole program against cat, dd conv=fsync and wc -w
# (bench/run.sh).
# Needs libbenchmark-dev, python3 and time (GNU time, for the peak memory).
BENCH_BUILD ?= build-bench
.PHONY: bench
bench:
	cmake -S . -B $(BENCH_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DOLVX_BENCH=ON -DOLVX_TESTS=OFF -DOLVX_STATIC=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	cmake -S . -B $(BENCH_BUILD)-static $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DOLVX_STATIC=ON -DOLVX_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD)-static -j $(JOBS) --target olvx
	./$(BENCH_BUILD)/bench/olvx_bench
	bench/run.sh --olvx $(BENCH_BUILD)/olvx --static $(BENCH_BUILD)-static/olvx

# The salvage's recovery rates over SALVAGE_COPIES damaged copies of generated files, as the
# Markdown table of the README.
SALVAGE_COPIES ?= 10000
.PHONY: salvage-rates
salvage-rates:
	cmake -S . -B $(BENCH_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DOLVX_BENCH=ON -DOLVX_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target olvx_salvage_rates
	@echo "files of the test generator:"
	./$(BENCH_BUILD)/bench/olvx_salvage_rates $(SALVAGE_COPIES)
	@echo "files of the macros of a text drawn from hand-written macro files:"
	python3 bench/gen_sampled.py --size 1 --out $(BENCH_BUILD) > /dev/null
	./$(BENCH_BUILD)/bench/olvx_salvage_rates $(SALVAGE_COPIES) --sampled $(BENCH_BUILD)/sampled.txt

# The page in the browser.
include web/web.mk
# The language server and the editor support.
include lsp/lsp.mk
