// Start-up, dispatch on the run mode, and the common closing step of both runs.
#include "driver/run_flow.h"

#include "driver/binary_output_run.h"
#include "driver/command_line.h"
#include "driver/prompts.h"
#include "driver/text_output_run.h"

namespace olvx {
namespace {

constexpr std::string_view kProgramName = "OLVX";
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

/// Closes one file; a temporary file that could not be put in place becomes the run's file
/// failure, unless an earlier one is pending.
void closeAndKeepStatus(RunContext& ctx, FileHandle& file) {
    int status = closeFile(ctx.platform, file);
    if (status != 0 && (ctx.ioStatus == 0 || ctx.ioStatus == IoEndOfFile))
        ctx.ioStatus = hostStatus(status);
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

void closeFiles(RunContext& ctx) {
    RunMode mode = ctx.options.runMode;
    if (mode == RunMode::TextOutput) ctx.stream.flushOutput();
    closeAndKeepStatus(ctx, ctx.textHandle);
    checkIo(ctx, mode == RunMode::TextOutput);
    closeAndKeepStatus(ctx, ctx.binaryHandle);
    checkIo(ctx, mode == RunMode::BinaryOutput);
}

int runProgram(RunContext& ctx) {
    showBanner(ctx);
    initialize(ctx);
    // The checks may still turn the run into the usage text, so the dispatch follows either way.
    bool ready = readCommandLine(ctx) && promptAndCheck(ctx);
    switch (ctx.options.runMode) {
        case RunMode::ShowUsage:
            showUsage(ctx);
            break;
        case RunMode::AskMode:
            break;
        case RunMode::TextOutput:
            if (ready) runTextOutput(ctx);
            break;
        case RunMode::BinaryOutput:
            if (ready) runBinaryOutput(ctx);
            break;
    }
    ctx.console.newLine();
    ctx.console.flush();
    return ctx.reporter.exitCode();
}

}  // namespace olvx
