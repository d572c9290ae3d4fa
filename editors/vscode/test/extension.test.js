// The extension's own logic without VS Code: which plain text files it takes for macros, and
// the "Compile to binary macro file" command run against the built olvx with a stand-in for
// the editor's API. Run: node test/extension.test.js OLVX
const assert = require("assert");
const fs = require("fs");
const os = require("os");
const path = require("path");
const Module = require("module");

const { isTextMacroFile } = require("../detect");
const cases = [
  ["* hello.txt: my first macros\nf9   BegLine \"Hello\" #13\n", true],
  ["*\r\n* Converted by OLVX from: /home/me/hello.mac\r\n*\r\n", true],
  ["@x cursor_down 3\n", true],
  ["^k_d   Jump top top: Copy\n", true],
  ["End of report\n", false],
  ["Dear all,\nthe meeting is at noon.\n", false],
  ["", false],
];
for (const [text, expected] of cases) assert.strictEqual(isTextMacroFile(text), expected, text);

// A stand-in for the parts of the vscode module that the command uses.
const shown = [];
const dir = fs.mkdtempSync(path.join(os.tmpdir(), "olvx-vscode-"));
const source = path.join(dir, "hello.omt");
fs.writeFileSync(source, "f9 BegLine \"Hi\" CursorDwn\n");
const document = { languageId: "olvx-macros", isUntitled: false, isDirty: false, uri: { scheme: "file", fsPath: source } };
const vscode = {
  window: {
    activeTextEditor: { document },
    showInformationMessage: (m) => shown.push(["info", m]),
    showWarningMessage: (m) => shown.push(["warning", m]),
    showErrorMessage: (m) => shown.push(["error", m]),
  },
  workspace: { getConfiguration: () => ({ get: (k) => (k === "programPath" ? process.argv[2] : undefined) }) },
};
const load = Module._load;
Module._load = function (request, ...rest) {
  if (request === "vscode") return vscode;
  if (request === "vscode-languageclient/node") return { LanguageClient: class {} };
  return load.call(this, request, ...rest);
};
const extension = require("../extension");
let log = "";
extension.setOutput({ append: (t) => (log += t), appendLine: (t) => (log += t + "\n"), show: () => {} });

extension.compile().then(() => {
  assert.deepStrictEqual(shown, [["info", "Compiled hello.omt to hello.mac."]]);
  assert.ok(fs.statSync(path.join(dir, "hello.mac")).size > 7);
  assert.ok(log.includes("Unknown command <cursordwn> skipped."), log);
  fs.rmSync(dir, { recursive: true });
  console.log("extension: all checks passed");
});
