// Start-up, the command line and the prompts, and the dispatch on the run mode.
#include "driver/run_flow.h"

#include <new>
#include <string>

#include "diag/printable_name.h"
#include "driver/binary_output_run.h"
#include "driver/command_line.h"
#include "driver/diagnostic_sinks.h"
#include "driver/help_text.h"
#include "driver/invocation.h"
#include "driver/long_options.h"
#include "driver/prompts.h"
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

/// The console, its sink and the reporter of one execution of the program.
struct ProgramConsole {
    explicit ProgramConsole(ConsoleStreams& streams)
        : console(streams), consoleSink(console), reporter(consoleSink) {}
    Console console;
    ConsoleSink consoleSink;
    Reporter reporter;
};

void showBanner(Console& console) {
    console.newLine();
    console.putText(kProgramName);
    console.putText(":  Olvan Macro Program ");
    console.putText(kVersion);
    console.newLine();
    console.putLine(kNotice);
}

void showUsage(Console& console, const Reporter& reporter) {
    if (!reporter.runIsGood()) console.newLine();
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

/// A file's data goes to standard output, so the console must keep out of its way.
bool dataOnStandardOutput(const Invocation& invocation) {
    if (invocation.longOptions.check) return false;
    switch (invocation.options.runMode) {
        case RunMode::TextOutput:
            return invocation.textFile.standardStream;
        case RunMode::BinaryOutput:
            return invocation.binaryFile.standardStream;
        default:
            return false;
    }
}

/// How the run waits for a lock that another program holds: as long as --lock-wait says,
/// saying so on the console at once, so that the user learns why nothing happens for a while.
LockWait lockWait(const Invocation& invocation, Console& console) {
    LockWait wait;
    wait.milliseconds = invocation.longOptions.lockWaitSeconds * 1000;
    wait.waiting = [&console](const std::string& name) {
        if (console.lineOpen()) console.newLine();
        console.putLine("Waiting for " + printableName(name) + ", locked by another program...");
        console.flush();
    };
    return wait;
}

/// The command line, the prompts and the checks, then the run or the usage text.
void convert(Invocation& invocation, std::span<const std::string> arguments, Platform& platform,
             Console& console, Reporter& reporter) {
    // The checks may still turn the run into the usage text, so the dispatch follows either way.
    bool ready = readCommandLine(arguments, reporter, invocation);
    // Nothing of the console has left its buffer yet, so all of it follows the data's choice.
    if (dataOnStandardOutput(invocation)) console.useStandardError();
    ready = ready && promptAndCheck(invocation, console, platform, reporter);
    switch (invocation.options.runMode) {
        case RunMode::ShowUsage:
            showUsage(console, reporter);
            break;
        case RunMode::AskMode:
            break;
        case RunMode::TextOutput:
            if (ready) runTextOutput(invocation, platform, reporter, lockWait(invocation, console));
            break;
        case RunMode::BinaryOutput:
            if (ready)
                runBinaryOutput(invocation, platform, reporter, lockWait(invocation, console));
            break;
    }
}

/// The conversion or the usage text, after the long options have been read. Memory that runs
/// out on the way unwinds to here, every file of the run having been discarded or closed on
/// the way: the run ends with the Error "Not enough memory." and has written nothing. Returns
/// false then.
bool runConversion(const LongOptions& longOptions, std::span<const std::string> arguments,
                   Platform& platform, ProgramConsole& program) {
    Console& console = program.console;
    Reporter& reporter = program.reporter;
    Invocation invocation;
    invocation.longOptions = longOptions;
    const bool quiet = longOptions.quiet;
    program.consoleSink.dots = !quiet;
    LineDiagnosticSink lineSink(console, platform, longOptions.diagnostics,
                                invocation.textFile.givenName, !quiet);
    if (longOptions.diagnostics != DiagnosticsFormat::Console) reporter.setSink(lineSink);

    bool enoughMemory = true;
    try {
        if (!quiet) showBanner(console);
        reporter.setPrefix(kProgramName);
        convert(invocation, arguments, platform, console, reporter);
        if (!quiet) console.newLine();
    } catch (const std::bad_alloc&) {
        enoughMemory = false;
        try {
            reporter.error(DiagnosticCode::OutOfMemory, kOutOfMemoryMessage);
            console.newLine();
        } catch (const std::bad_alloc&) {
        }
    }
    console.flush();
    reporter.setSink(program.consoleSink);
    return enoughMemory;
}

int runWith(Platform& platform, std::vector<std::string> arguments, ProgramConsole& program) {
    LongOptionReading reading = readLongOptions(arguments);
    if (!reading.error.empty()) {
        const std::string text = "olvx: " + reading.error + "\n" + plainUsage();
        platform.writeStandardError(text);
        return 1;
    }
    if (reading.options.info != InfoRequest::None) {
        program.console.putText(infoText(reading.options.info));
        program.console.flush();
        // The text asked for is the whole result: one that did not arrive is a failure.
        if (program.console.writeFailed()) {
            platform.writeStandardError(std::string_view("olvx: error writing standard output\n"));
            return 1;
        }
        return 0;
    }
    if (!runConversion(reading.options, reading.remaining, platform, program)) return 1;
    // With --werror a warning fails the run as an error would, its messages unchanged.
    if (reading.options.werror && program.reporter.warningCount() > 0) return 1;
    return program.reporter.exitCode();
}

}  // namespace

int runProgram(Platform& platform, std::vector<std::string> arguments) {
    ProgramConsole program(platform);
    try {
        return runWith(platform, std::move(arguments), program);
    } catch (const std::bad_alloc&) {
        // Before the run began: reading the long options.
        try {
            program.reporter.error(DiagnosticCode::OutOfMemory, kOutOfMemoryMessage);
            program.console.newLine();
            program.console.flush();
        } catch (const std::bad_alloc&) {
        }
        return 1;
    }
}

}  // namespace olvx
