// Starts olvx-lsp for text macro files and hands it the olvx settings.
const vscode = require("vscode");
const { LanguageClient } = require("vscode-languageclient/node");

let client;

function settings() {
  const config = vscode.workspace.getConfiguration("olvx");
  return {
    warningLimit: config.get("warningLimit"),
    format: config.get("format"),
  };
}

async function activate(context) {
  const command = vscode.workspace.getConfiguration("olvx").get("serverPath") || "olvx-lsp";
  client = new LanguageClient(
    "olvx-lsp",
    "OLVX text macros",
    { command, args: [] },
    {
      documentSelector: [{ language: "olvx-macros" }],
      initializationOptions: settings(),
      synchronize: { configurationSection: "olvx" },
    },
  );
  context.subscriptions.push(client);
  await client.start();
}

async function deactivate() {
  if (client) await client.stop();
}

module.exports = { activate, deactivate };
