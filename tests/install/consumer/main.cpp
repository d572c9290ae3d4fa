// Compiles a macro with the installed library, writes it back as text, and prints both ends.
#include <olvx/olvx.h>
#include <olvx/version.h>

#include <cstdio>
#include <string>

int main() {
    const olvx::CompileResult compiled = olvx::compileText("f1 CursorDown 3\r\n@x Exiit\r\n");
    if (!compiled.ok || compiled.binary.size() != 7 + 6 + 5) return 1;
    if (compiled.diagnostics.size() != 1) return 2;
    const olvx::Diagnostic& warning = compiled.diagnostics[0];
    std::printf("%d,%d %s\n", warning.line, warning.column, warning.message.c_str());

    const olvx::TextResult text = olvx::writeText(compiled.binary, {.sourceName = "mine.mac"});
    if (!text.ok) return 3;
    std::fwrite(text.text.data(), 1, text.text.size(), stdout);
    std::printf("version %s\n", OLVX_VERSION_STRING);
    return 0;
}
