# The page: `make web` builds it with emscripten and esbuild into build-web/page/ (the page's
# files alone), `make web-test` runs the browser test on it (headless Chromium through
# Selenium). Included by the top Makefile.
WEB_BUILD ?= build-web
# What the page may load, compressed (gzip -9), in all.
WEB_SIZE_LIMIT ?= 307200
WEB_TEST_FLAGS ?=
# Debian's emscripten runs its tools with node and finds their modules in /usr/share/nodejs,
# which a node from elsewhere does not search by itself.
WEB_ENV := NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH}
# The page's npm packages (its editor, the bundler, the accessibility check), from the lock
# file; npm ci writes node_modules/.package-lock.json, so this runs again only when the lock
# file changes.
WEB_NPM := web/node_modules/.package-lock.json

.PHONY: web web-test web-npm

web-npm: $(WEB_NPM)
$(WEB_NPM): web/package-lock.json web/package.json
	cd web && npm ci --no-audit --no-fund

# The build directory is configured once; CMake configures itself again when a CMakeLists.txt
# changes, so a second `make web` builds nothing.
web: $(WEB_NPM)
	scripts/install-deps web
	test -f $(WEB_BUILD)/CMakeCache.txt || $(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) \
		$(GENERATOR) -DCMAKE_BUILD_TYPE=MinSizeRel -DOLVX_WEB=ON -DOLVX_TESTS=OFF
	$(WEB_ENV) cmake --build $(WEB_BUILD) --target olvx_page -j $(JOBS)
	@size=$$(for f in $(WEB_BUILD)/page/*; do gzip -9c "$$f"; done | wc -c); \
	echo "$(WEB_BUILD)/page: $$size bytes compressed (limit $(WEB_SIZE_LIMIT))"; \
	test "$$size" -le $(WEB_SIZE_LIMIT)

# The native olvx and the tool that makes the test's files come from the native build.
web-test: web
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target olvx olvx_web_samples
	/usr/bin/python3 web/test/browser_test.py --page $(WEB_BUILD)/page --olvx $(BUILD)/olvx \
		--samples-tool $(BUILD)/web/olvx_web_samples \
		--axe web/node_modules/axe-core/axe.min.js $(WEB_TEST_FLAGS)
