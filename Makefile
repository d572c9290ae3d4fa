# Convenience wrapper around CMake: `make example` builds and runs olvx on the
# bundled example, `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all build test example asan valgrind clean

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

clean:
	rm -rf build build-*
