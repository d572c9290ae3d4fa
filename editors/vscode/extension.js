// Starts olvx-lsp for text macro files and hands it the olvx settings; takes plain text files
// whose content is macros for text macro files; and compiles a text macro file to its binary
// macro file with olvx.
const vscode = require("vscode");
const { execFile } = require("child_process");
const path = require("path");
const { LanguageClient } = require("vscode-languageclient/node");
const { isTextMacroFile } = require("./detect");

const languageId = "olvx-macros";
let client;
let output;

function settings() {
  const config = vscode.workspace.getConfiguration("olvx");
  return {
    warningLimit: config.get("warningLimit"),
    utf8: config.get("utf8"),
    format: config.get("format"),
  };
}

function takeIfMacros(document) {
  if (document.languageId === "plaintext" && isTextMacroFile(document.getText())) {
    vscode.languages.setTextDocumentLanguage(document, languageId);
  }
}

/// Compiles the active text macro file with olvx into the binary macro file beside it (the
/// same name with .mac), replacing that file, and shows what olvx said.
async function compile() {
  const editor = vscode.window.activeTextEditor;
  if (!editor || editor.document.languageId !== languageId) {
    vscode.window.showWarningMessage("Open a text macro file to compile it.");
    return;
  }
  const document = editor.document;
  if (document.isUntitled || document.uri.scheme !== "file") {
    vscode.window.showWarningMessage("Save the text macro file before compiling it.");
    return;
  }
  if (document.isDirty) await document.save();
  const source = document.uri.fsPath;
  const parsed = path.parse(source);
  const target = path.join(parsed.dir, parsed.name + ".mac");
  const program = vscode.workspace.getConfiguration("olvx").get("programPath") || "olvx";
  output.appendLine(`$ ${program} ${target} ${source} /B /A-`);
  const { error, stdout, stderr } = await new Promise((resolve) =>
    execFile(program, [target, source, "/B", "/A-"], { cwd: parsed.dir },
      (error, stdout, stderr) => resolve({ error, stdout, stderr })));
  output.append(stdout);
  output.append(stderr);
  if (error && error.code === "ENOENT") {
    vscode.window.showErrorMessage(
      `${program} was not found: install the olvx package, or set olvx.programPath.`);
  } else if (error) {
    output.show(true);
    vscode.window.showErrorMessage(`olvx could not compile ${parsed.base}: see the OLVX output.`);
  } else {
    vscode.window.showInformationMessage(`Compiled ${parsed.base} to ${path.basename(target)}.`);
  }
}

async function activate(context) {
  output = vscode.window.createOutputChannel("OLVX");
  context.subscriptions.push(output);
  context.subscriptions.push(vscode.commands.registerCommand("olvx.compile", compile));
  context.subscriptions.push(vscode.workspace.onDidOpenTextDocument(takeIfMacros));
  vscode.workspace.textDocuments.forEach(takeIfMacros);

  const command = vscode.workspace.getConfiguration("olvx").get("serverPath") || "olvx-lsp";
  client = new LanguageClient(
    "olvx-lsp",
    "OLVX text macros",
    { command, args: ["--stdio"] },
    {
      documentSelector: [{ language: languageId }],
      initializationOptions: settings(),
      synchronize: { configurationSection: "olvx" },
    },
  );
  context.subscriptions.push(client);
  try {
    await client.start();
  } catch (error) {
    vscode.window.showErrorMessage(
      `olvx-lsp could not be started (${command}): install the olvx package, or set ` +
        `olvx.serverPath to the program. ${error.message || error}`);
  }
}

async function deactivate() {
  if (client) await client.stop();
}

/// For the tests, which run without VS Code: where compile() writes what olvx said.
function setOutput(channel) {
  output = channel;
}

module.exports = { activate, deactivate, compile, setOutput };
