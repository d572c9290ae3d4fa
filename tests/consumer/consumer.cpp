// A program outside the project: compiles a text with the library, reads a warning's place,
// writes the macros back as text and checks that they compile to the same bytes.
#include <olvx/olvx.h>

#include <cstdio>

int main() {
    olvx::CompileResult compiled = olvx::compileText("f1 CursorDown Bogus\r\nf2 \"Hi\" Return\r\n");
    if (!compiled.ok || compiled.diagnostics.size() != 1) return 1;
    const olvx::Diagnostic& warning = compiled.diagnostics[0];
    std::printf("(%d,%d) %s\n", warning.line, warning.column, warning.message.c_str());
    if (warning.severity != olvx::Severity::Warning || warning.line != 1 || warning.column != 15)
        return 1;

    olvx::TextOptions options;
    options.sourceName = "macros.mac";
    olvx::TextResult text = olvx::writeText(compiled.binary, options);
    std::printf("%s", text.text.c_str());
    return text.ok && olvx::compileText(text.text).binary == compiled.binary ? 0 : 1;
}
