# Convenience wrapper around CMake: `make example` builds and runs olvx on the
# bundled example, `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all build test example asan valgrind fuzz roundtrip lint clean

all: build

build:
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Compiles the example text macro file into a binary macro file, then writes that back as text.
example: build
	./$(BUILD)/olvx $(BUILD)/example.mac examples/macros.txt /B /A-
	./$(BUILD)/olvx $(BUILD)/example.mac $(BUILD)/example.txt /T /A-
	cat $(BUILD)/example.txt

asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DOLVX_SANITIZE=ON -DOLVX_WERROR=ON"

# The unit and end-to-end tests under valgrind memcheck (olvx too, where a test starts it).
valgrind:
	cmake -S . -B build-valgrind $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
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
		./$(BUILD)/olvx_e2e_tests --gtest_filter='RoundTripProperty.Generated*'

# The layering check and its own test, the formatting of every source (clang-format), and
# clang-tidy (.clang-tidy) on the program's and the library's sources; TIDY_FILES="a.cpp b.cpp"
# runs it on those files alone.
CLANG_FORMAT ?= $(shell command -v clang-format-14 2>/dev/null || command -v clang-format 2>/dev/null)
CLANG_TIDY ?= $(shell command -v clang-tidy-14 2>/dev/null || command -v clang-tidy 2>/dev/null)
LINT_BUILD ?= build-lint
FORMAT_FILES = $(shell git ls-files 'src/*.cpp' 'src/*.h' 'include/*.h' 'tests/*.cpp' 'tests/*.h' \
	'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
TIDY_FILES ?= $(shell git ls-files 'src/*.cpp' | grep -v '_test\.cpp$$')
lint:
	python3 tools/check_layers.py
	python3 tools/check_layers_test.py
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

# Builds an optimised olvx, dynamic and static, with the microbenchmarks, runs the
# microbenchmarks, then times the whole program against cat, dd conv=fsync and wc -w
# (bench/run.sh).
# Needs libbenchmark-dev, python3 and time (GNU time, for the peak memory).
BENCH_BUILD ?= build-bench
.PHONY: bench
bench:
	cmake -S . -B $(BENCH_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DOLVX_BENCH=ON -DOLVX_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	cmake -S . -B $(BENCH_BUILD)-static $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DOLVX_STATIC=ON -DOLVX_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD)-static -j $(JOBS) --target olvx
	./$(BENCH_BUILD)/bench/olvx_bench
	bench/run.sh --olvx $(BENCH_BUILD)/olvx --static $(BENCH_BUILD)-static/olvx

-include web/web.mk
