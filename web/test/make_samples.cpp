// Writes the binary macro files that the browser test opens: files of the round-trip
// generator, every one of which the text output and compilation give back byte for byte with
// the page's default switches (a file whose jumps to themselves would reach the warning limit
// is drawn again).
//
//   olvx_web_samples DIR COUNT [FIRST_SEED]
//
// writes DIR/sample-000.mac and onward; half of them fill the whole 4096 bytes, the others
// hold from 7 to 600 bytes.
//
//   olvx_web_samples --diagnostics TEXT [utf8]
//
// prints the library's messages for compiling the text file TEXT, one a line: severity, line,
// column, end column and code name, so that the test compares the page's with them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "olvx/olvx.h"
// The one place that names the generator's header.
#include "reliability/macro_generator.h"

namespace {

/// A file that the page gives back whole with its default switches.
bool comesBackWhole(const std::string& file) {
    const olvx::TextResult text =
        olvx::writeText(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    if (!text.ok) return false;
    const olvx::CompileResult back = olvx::compileText(text.text);
    return back.ok && std::string(back.binary.begin(), back.binary.end()) == file;
}

}  // namespace

int printDiagnostics(const char* path, bool utf8) {
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) {
        std::perror(path);
        return 1;
    }
    std::string text;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    std::fclose(in);
    olvx::CompileOptions options;
    options.utf8 = utf8;
    for (const olvx::Diagnostic& d : olvx::compileText(text, options).diagnostics) {
        const std::string_view code = olvx::diagnosticCodeName(d.code);
        std::printf("%s %d %d %d %.*s\n", d.severity == olvx::Severity::Error ? "error" : "warning",
                    d.line, d.column, d.endColumn, static_cast<int>(code.size()), code.data());
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--diagnostics")
        return printDiagnostics(argv[2], argc > 3 && std::string(argv[3]) == "utf8");
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s DIR COUNT [FIRST_SEED]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const long count = std::strtol(argv[2], nullptr, 10);
    const unsigned long firstSeed = argc == 4 ? std::strtoul(argv[3], nullptr, 10) : 20261221UL;
    if (count < 0 || count > 100000) {
        std::fprintf(stderr, "COUNT must lie between 0 and 100000\n");
        return 2;
    }
    for (long n = 0; n < count; ++n) {
        const auto seed = static_cast<std::uint32_t>(firstSeed + static_cast<unsigned long>(n));
        olvx::reliability::Random random(seed);
        olvx::reliability::GeneratorOptions options;
        options.modelledChanges = false;
        options.fileSize = random.chance(50) ? static_cast<std::size_t>(random.between(7, 600))
                                             : olvx::reliability::kMaxFileSize;
        std::string file;
        for (int attempt = 0; attempt == 0 || !comesBackWhole(file); ++attempt) {
            if (attempt == 100) {
                std::fprintf(stderr, "seed %u: no file that comes back whole\n", seed);
                return 1;
            }
            file = olvx::reliability::buildMacroFile(
                olvx::reliability::randomMacroFile(random, olvx::reliability::Layout{}, options));
        }

        char name[32];
        std::snprintf(name, sizeof name, "/sample-%03ld.mac", n);
        const std::string path = dir + name;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) {
            std::perror(path.c_str());
            return 1;
        }
        const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
        if (std::fclose(out) != 0 || !written) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
