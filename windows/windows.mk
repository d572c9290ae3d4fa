# The Windows program: olvx.exe cross-compiled for 64-bit Windows with Debian's mingw-w64
# (g++-mingw-w64-x86-64), statically linked, and its end-to-end tests under Debian's wine.
#   make windows        builds $(WINDOWS_BUILD)/olvx.exe
#   make windows-test   builds it and the Linux tests, then runs the tests against it
#   make windows-zip    the .zip of olvx.exe, the library, the pages and the docs, in
#                       $(WINDOWS_BUILD)/packages/
# Needs g++-mingw-w64-x86-64 (make windows) and wine (make windows-test).
WINDOWS_BUILD ?= build-windows
WINDOWS_CMAKE_FLAGS ?=
WINDOWS_CXX ?= $(shell command -v x86_64-w64-mingw32-g++-posix 2>/dev/null || echo x86_64-w64-mingw32-g++)

.PHONY: windows windows-test windows-zip

windows:
	cmake -S . -B $(WINDOWS_BUILD) $(GENERATOR) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake \
		-DCMAKE_BUILD_TYPE=Release $(WINDOWS_CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	$(WINDOWS_CXX) -O2 -static -Wall -Wextra windows/hold_file.cpp -o $(WINDOWS_BUILD)/hold_file.exe

windows-test: windows build
	windows/run-e2e.sh $(BUILD)/olvx_e2e_tests $(WINDOWS_BUILD)

windows-zip: windows
	rm -f $(WINDOWS_BUILD)/packages/*.zip
	cd $(WINDOWS_BUILD) && cpack -G ZIP
	unzip -l $(WINDOWS_BUILD)/packages/*.zip | grep -q 'bin/olvx.exe$$'
