// The text of a binary macro file for a diff tool: the text output run, its output standard
// output, its console quiet and its messages lines on standard error.
#include "driver/textconv.h"

#include "diag/printable_name.h"
#include "driver/command_line.h"
#include "driver/console.h"
#include "driver/diagnostic_sinks.h"
#include "driver/invocation.h"
#include "driver/prompts.h"
#include "driver/text_output_run.h"
#include "olvx/defaults.h"

namespace olvx {

int runTextconv(const LongOptions& longOptions, std::span<const std::string> arguments,
                Platform& platform) {
    Invocation invocation;
    invocation.longOptions = longOptions;
    LongOptions& options = invocation.longOptions;
    // The text as a diff shows it best: the same bytes on every host, whatever was configured.
    options.quiet = true;
    options.check = false;
    options.utf8 = true;
    options.eol = LineEnd::Lf;
    if (options.diagnostics == DiagnosticsFormat::Console)
        options.diagnostics = DiagnosticsFormat::Gnu;

    Console console(platform);
    console.useStandardError();
    LineDiagnosticSink sink(console, platform, options.diagnostics, invocation.binaryFile.givenName,
                            false);
    sink.nameFileAlways(invocation.binaryFile.givenName);
    sink.setStandardInputName(options.stdinName);
    Reporter reporter(sink);
    reporter.setPrefix(kProgramName);

    if (!readCommandLine(arguments, reporter, invocation)) return 1;
    FileInfo& binary = invocation.binaryFile;
    if (binary.name.empty() || !invocation.textFile.name.empty()) {
        reporter.error("--textconv takes the name of one binary macro file.");
        return 1;
    }
    fillFileInfo(platform, binary);
    if (!binary.exists) {
        reporter.error("Input file " + printableName(binary.name) + " does not exist.");
        return 1;
    }
    invocation.options.runMode = RunMode::TextOutput;
    invocation.options.append = false;
    invocation.options.appendGiven = true;
    // Assigned as one character: a literal here trips a false overlap warning of mingw's g++.
    invocation.textFile.name.assign(1, '-');
    invocation.textFile.givenName.assign(1, '-');
    invocation.textFile.standardStream = true;
    invocation.textFile.exists = true;
    runTextOutput(invocation, platform, reporter);
    console.flush();
    if (options.werror && reporter.warningCount() > 0) return 1;
    return reporter.exitCode();
}

}  // namespace olvx
