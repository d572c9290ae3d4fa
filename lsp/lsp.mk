# The language server and the editor support (included by the top Makefile).
#   make lsp-test        the server's unit tests, the Neovim and Emacs client tests, the editor
#                        keyword lists and the grammar and extension tests
#   make lsp-bench       how long diagnosing the text of a full 4096-byte image takes
#   make vsix            the VS Code extension bundled into one file (esbuild),
#                        $(BUILD)/olvx-macros.vsix (needs node and npm)
#   make lsp-screenshot  diagnostics in Neovim in tmux, as text, into docs/screenshots/
.PHONY: lsp-test lsp-bench vsix lsp-screenshot

lsp-test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -R olvx_lsp

lsp-bench: build
	./$(BUILD)/lsp/olvx_lsp_bench

VSCODE_DIR := editors/vscode
vsix:
	cd $(VSCODE_DIR) && npm ci --no-audit --no-fund
	mkdir -p $(VSCODE_DIR)/syntaxes $(BUILD)
	cp editors/olvx-macros.tmLanguage.json $(VSCODE_DIR)/syntaxes/
	cd $(VSCODE_DIR) && npm run --silent bundle
	cd $(VSCODE_DIR) && npx vsce package --no-dependencies --skip-license --allow-missing-repository \
		-o $(abspath $(BUILD))/olvx-macros.vsix

lsp-screenshot: build
	lsp/tests/neovim/screenshot.sh $(BUILD)/lsp/olvx-lsp docs/screenshots/neovim-diagnostics.txt
