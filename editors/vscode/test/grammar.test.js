// Tokenizes text macro lines with the TextMate grammar, the way VS Code does, and checks the
// scope each piece gets. Run: node test/grammar.test.js GRAMMAR.json
const fs = require("fs");
const path = require("path");
const vsctm = require("vscode-textmate");
const oniguruma = require("vscode-oniguruma");

const grammarPath = process.argv[2] || path.join(__dirname, "..", "..", "olvx-macros.tmLanguage.json");
const wasm = fs.readFileSync(path.join(require.resolve("vscode-oniguruma"), "..", "onig.wasm")).buffer;

const registry = new vsctm.Registry({
  onigLib: oniguruma.loadWASM(wasm).then(() => ({
    createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
    createOnigString: (s) => new oniguruma.OnigString(s),
  })),
  loadGrammar: async () => vsctm.parseRawGrammar(fs.readFileSync(grammarPath, "utf8"), grammarPath),
});

// Each line with the pieces to check: [text, the last scope it must carry].
const cases = [
  ["* a comment line", [["* a comment line", "comment.line.asterisk.olvx-macros"]]],
  ["@grey*  CursorDown 3 #13 \\9", [
    ["@grey*", "entity.name.function.key.olvx-macros"],
    ["CursorDown", "support.function.command.olvx-macros"],
    ["3", "constant.numeric.repeat.olvx-macros"],
    ["#13", "constant.character.code.olvx-macros"],
    ["\\9", "constant.character.code.olvx-macros"],
  ]],
  ["   again: isCurrChar 'x' JTrue done", [
    ["again:", "entity.name.label.olvx-macros"],
    ["isCurrChar", "support.function.command.olvx-macros"],
    ["x", "string.quoted.single.olvx-macros"],
    ["JTrue", "keyword.control.jump.olvx-macros"],
    ["done", "variable.other.label.olvx-macros"],
  ]],
  ["   \"say \"\"hi\"\"\" CURSOR_UP Jump_ x * rest &", [
    ["CURSOR_UP", "support.function.command.olvx-macros"],
    ["say ", "string.quoted.double.olvx-macros"],
    ["\"\"", "constant.character.escape.olvx-macros"],
    ["Jump_", "keyword.control.jump.olvx-macros"],
    ["x", "variable.other.label.olvx-macros"],
    ["* rest &", "comment.line.asterisk.olvx-macros"],
  ]],
  ["   \"not closed * & CursorUp", [["not closed * & CursorUp", "string.quoted.double.olvx-macros"]]],
  ["   CursorUp &", [["&", "keyword.operator.continuation.olvx-macros"]]],
];

(async () => {
  const grammar = await registry.loadGrammar("source.olvx-macros");
  let failures = 0;
  for (const [line, expected] of cases) {
    const { tokens } = grammar.tokenizeLine(line, vsctm.INITIAL);
    for (const [piece, scope] of expected) {
      const start = line.indexOf(piece);
      const token = tokens.find((t) => t.startIndex <= start && start < t.endIndex);
      const scopes = token ? token.scopes : [];
      if (!scopes.includes(scope)) {
        failures++;
        console.error(`FAIL: ${JSON.stringify(piece)} in ${JSON.stringify(line)}: ${scopes.join(" ")}`);
      }
    }
  }
  if (failures) process.exit(1);
  console.log(`grammar: ${cases.length} lines checked`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
