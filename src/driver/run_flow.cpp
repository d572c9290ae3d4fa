// Start-up, dispatch on the run mode, and the common closing step of both runs.
#include "driver/run_flow.h"

#include <string>

#include "driver/binary_output_run.h"
#include "driver/command_line.h"
#include "driver/diagnostic_sinks.h"
#include "driver/help_text.h"
#include "driver/inspect_run.h"
#include "driver/long_options.h"
#include "driver/prompts.h"
#include "driver/salvage_run.h"
#include "driver/text_output_run.h"
#include "olvx/defaults.h"
#include "olvx/version.h"
#include "vocab/reference_list.h"

namespace olvx {
namespace {

constexpr std::string_view kVersion = "v3.00B";
constexpr std::string_view kNotice = "Converts Olvan editor macros between binary and text files.";

constexpr std::string_view kUsageLines[] = {
    "     macfile\tFilename of binary macro file",
    "     txtfile\tFilename of macro text file",
    "     /B\t\tBinary output:\tCreate macfile from txtfile",
    "     /T\t\tText output:\tCreate txtfile from macfile",
    "     /A\t\tAppend mode:\tAppend output to existing file",
    "     /A-\t\t\tDo not append output to existing file",
};

/// The usage text with LF line breaks and without the empty line before it, as --help and the
/// long-option errors show it on a terminal.
std::string plainUsage() {
    std::string text;
    text.append(kProgramName).append(" macfile txtfile [ /B | /T ] [ /A | /A- ]\n\n");
    for (std::string_view line : kUsageLines) text.append(line).append("\n");
    text.append("\n").append(kProgramName).append(" will prompt for filenames if not specified.\n");
    text.append("See manual for additional command-line options.\n");
    return text;
}

/// What --help, --version, --list-commands and --list-keys print, on standard output.
std::string infoText(InfoRequest request) {
    switch (request) {
        case InfoRequest::Help: {
            std::string text = plainUsage();
            text.append("\n");
            for (std::string_view line : optionHelpLines()) text.append(line).append("\n");
            return text;
        }
        case InfoRequest::Version:
            return std::string("olvx ") + OLVX_VERSION_STRING + "\nOlvan Macro Program " +
                   std::string(kVersion) + "\n";
        case InfoRequest::ListCommands:
            return commandListText();
        case InfoRequest::ListKeys:
            return keyListText();
        case InfoRequest::None:
            break;
    }
    return {};
}

/// A file's data goes to standard output, so the console must keep out of its way.
bool dataOnStandardOutput(const RunContext& ctx) {
    if (ctx.longOptions.check) return false;
    switch (ctx.options.runMode) {
        case RunMode::TextOutput:
            return ctx.textFile.standardStream;
        case RunMode::BinaryOutput:
            return ctx.binaryFile.standardStream;
        default:
            return false;
    }
}

/// The conversion or the usage text, after the command line has been read.
void runConversion(RunContext& ctx) {
    const bool quiet = ctx.longOptions.quiet;
    ctx.consoleSink.dots = !quiet;
    LineDiagnosticSink lineSink(ctx.console, ctx.platform, ctx.longOptions.diagnostics,
                                ctx.textFile.givenName, !quiet);
    if (ctx.longOptions.diagnostics != DiagnosticsFormat::Console) ctx.reporter.setSink(lineSink);

    if (!quiet) showBanner(ctx);
    initialize(ctx);
    // The checks may still turn the run into the usage text, so the dispatch follows either way.
    bool ready = readCommandLine(ctx);
    if (ctx.longOptions.salvage) ready = ready && prepareSalvage(ctx);
    // Nothing of the console has left its buffer yet, so all of it follows the data's choice.
    if (dataOnStandardOutput(ctx)) ctx.console.useStandardError();
    ready = ready && promptAndCheck(ctx);
    switch (ctx.options.runMode) {
        case RunMode::ShowUsage:
            showUsage(ctx);
            break;
        case RunMode::AskMode:
            break;
        case RunMode::TextOutput:
            if (ready) ctx.longOptions.salvage ? runSalvage(ctx) : runTextOutput(ctx);
            break;
        case RunMode::BinaryOutput:
            if (ready) ctx.longOptions.salvage ? runSalvage(ctx) : runBinaryOutput(ctx);
            break;
    }
    if (!quiet) ctx.console.newLine();
    ctx.console.flush();
    ctx.reporter.setSink(ctx.consoleSink);
}

/// A file closed or committed with `status`: a temporary file that could not be put in place
/// becomes the run's file failure, unless an earlier one is pending.
void keepCloseStatus(RunContext& ctx, int status) {
    if (status != 0 && !isIoFailure(ctx.ioStatus)) ctx.ioStatus = hostStatus(status);
}

/// The output is kept: committed, and a failure to put it in place reported.
void commitOutput(RunContext& ctx) {
    keepCloseStatus(ctx, ctx.output.commit());
    checkIo(ctx, true);
}

}  // namespace

int initialize(RunContext& ctx) {
    ctx.reporter.setPrefix(kProgramName);
    ctx.binaryFile = FileInfo{};
    ctx.textFile = ctx.binaryFile;
    return 0;
}

void showBanner(RunContext& ctx) {
    Console& console = ctx.console;
    console.newLine();
    console.putText(kProgramName);
    console.putText(":  Olvan Macro Program ");
    console.putText(kVersion);
    console.newLine();
    console.putLine(kNotice);
}

void showUsage(RunContext& ctx) {
    Console& console = ctx.console;
    if (!ctx.reporter.runIsGood()) console.newLine();
    console.newLine();
    console.putText(kProgramName);
    console.putLine(" macfile txtfile [ /B | /T ] [ /A | /A- ]");
    console.newLine();
    for (std::string_view line : kUsageLines) console.putLine(line);
    console.newLine();
    console.putText(kProgramName);
    console.putLine(" will prompt for filenames if not specified.");
    console.putText("See manual for additional command-line options.");
}

int openRunFile(RunContext& ctx, const FileInfo& file, OpenMode mode, FileHandle& handle) {
    if (!file.standardStream) return openFile(ctx.platform, file.name, mode, handle);
    handle = FileHandle{};
    return ctx.platform.openStandardStream(mode != OpenMode::Read, handle.handle);
}

void closeFiles(RunContext& ctx) {
    // The text macro file is closed first, the binary macro file after it.
    const bool textOutput = ctx.options.runMode == RunMode::TextOutput;
    if (textOutput) {
        ctx.stream.flushOutput();
        commitOutput(ctx);
    }
    keepCloseStatus(ctx, closeFile(ctx.platform, ctx.input));
    checkIo(ctx, false);
    if (!textOutput) commitOutput(ctx);
}

int runProgram(RunContext& ctx) {
    LongOptionReading reading = readLongOptions(ctx.arguments);
    if (!reading.error.empty()) {
        const std::string text = "olvx: " + reading.error + "\n" + plainUsage();
        ctx.platform.writeStandardError(text);
        return 1;
    }
    if (reading.options.info != InfoRequest::None) {
        ctx.console.putText(infoText(reading.options.info));
        ctx.console.flush();
        return 0;
    }
    ctx.longOptions = reading.options;
    ctx.arguments = std::move(reading.remaining);
    if (ctx.longOptions.inspect) return runInspect(ctx);

    runConversion(ctx);
    // With --werror a warning fails the run as an error would, its messages unchanged.
    if (ctx.longOptions.werror && ctx.reporter.warningCount() > 0) return 1;
    return ctx.reporter.exitCode();
}

}  // namespace olvx
