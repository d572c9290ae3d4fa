# The page: `make web` builds it into build-web/ with emscripten, `make web-test` runs the
# browser test on it (headless Chromium through Selenium). Included by the top Makefile.
WEB_BUILD ?= build-web
# The largest .wasm the page may load.
WEB_WASM_LIMIT ?= 307200
WEB_TEST_FLAGS ?=
# Debian's emscripten runs its tools with node and finds their modules in /usr/share/nodejs,
# which a node from elsewhere does not search by itself.
WEB_ENV := NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH}

.PHONY: web web-test

web:
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=MinSizeRel \
		-DOLVX_WEB=ON -DOLVX_TESTS=OFF
	$(WEB_ENV) cmake --build $(WEB_BUILD) --target olvx_page -j $(JOBS)
	@size=$$(stat -c %s $(WEB_BUILD)/olvx-web.wasm); \
	echo "$(WEB_BUILD)/olvx-web.wasm: $$size bytes (limit $(WEB_WASM_LIMIT))"; \
	test "$$size" -le $(WEB_WASM_LIMIT)

# The native olvx and the tool that makes the test's files come from the native build.
web-test: web
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target olvx olvx_web_samples
	/usr/bin/python3 web/test/browser_test.py --page $(WEB_BUILD) --olvx $(BUILD)/olvx \
		--samples-tool $(BUILD)/web/olvx_web_samples $(WEB_TEST_FLAGS)
