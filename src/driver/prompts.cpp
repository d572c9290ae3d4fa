// Prompts for missing names and choices, and the checks of both files.
#include "driver/prompts.h"

#include <limits>

#include "driver/command_line.h"
#include "driver/path_resolver.h"
#include "fileio/host_rules.h"
#include "textout/text_file_writer.h"

namespace olvx {
namespace {

constexpr std::string_view kBinaryPrompt = "Enter Olvan 'binary' macro filename: ";
constexpr std::string_view kTextPrompt = "Enter 'text' macro filename: ";
constexpr std::string_view kModePrompt = "Output 'binary' or 'text' (B/T) : ";
constexpr std::string_view kAppendPrompt = "Append output to existing file (Y/N) : ";
constexpr std::string_view kStandardInputIsData =
    "Standard input is the input file; no answer can be read.";

/// A name typed at a prompt counts up to its first blank or TAB; blanks before it are skipped.
void keepFirstWord(std::string& text) {
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) {
        text.clear();
        return;
    }
    std::size_t end = text.find_first_of(" \t", start);
    if (end != std::string::npos) text.resize(end);
    text.erase(0, start);
}

/// Asks for a file name unless the command line gave one.
bool askFileName(RunContext& ctx, std::string_view prompt, FileInfo& file) {
    bool asked = file.name.empty();
    bool answered = askText(ctx, prompt, file.name);
    if (asked && answered) {
        // An answer of blanks alone names the current directory, that is, every file in it.
        keepFirstWord(file.name);
        if (file.name.empty()) file.name.push_back('.');
    }
    return answered;
}

char answerLetter(const std::string& answer) {
    return upperAscii(answer.empty() ? '\0' : answer[0]);
}

/// Where a file of the run is on disk: a regular file behind the standard stream for "-"
/// (`output` tells which stream), the file of the name otherwise. False when there is no such
/// file.
bool placeOnDisk(FileSystem& platform, const FileInfo& file, bool output, std::uint64_t& device,
                 std::uint64_t& inode) {
    if (!file.standardStream) {
        if (!file.exists) return false;
        PathStatus status = platform.statPath(file.name);
        device = status.device;
        inode = status.inode;
        return status.exists;
    }
    PlatformHandle stream = kNoHandle;
    if (platform.openStandardStream(output, stream) != 0) return false;
    HandleStatus status;
    // A terminal or a pipe may be both the input and the output of a run.
    bool regular = platform.statHandle(stream, status) && status.isRegular;
    platform.closeHandle(stream);
    device = status.device;
    inode = status.inode;
    return regular;
}

bool sameFile(FileSystem& platform, RunMode mode, const FileInfo& a, const FileInfo& b) {
    if (!a.standardStream && !b.standardStream && host::sameName(a.name, b.name)) return true;
    // "-" is standard output for the file that is written, standard input for the other; until
    // the direction is known it is neither.
    if ((a.standardStream || b.standardStream) && mode != RunMode::TextOutput &&
        mode != RunMode::BinaryOutput)
        return false;
    std::uint64_t deviceA = 0, inodeA = 0, deviceB = 0, inodeB = 0;
    return placeOnDisk(platform, a, mode == RunMode::BinaryOutput, deviceA, inodeA) &&
           placeOnDisk(platform, b, mode == RunMode::TextOutput, deviceB, inodeB) &&
           deviceA == deviceB && inodeA == inodeB;
}

void reportError(RunContext& ctx, std::string_view text) {
    ctx.reporter.error(text);
}

/// Why no answer may be read from standard input, or nothing when one may: a file named "-"
/// reads it, or may read it while the direction is open.
std::string_view whyNoAnswer(const RunContext& ctx) {
    const bool binary = ctx.binaryFile.standardStream, text = ctx.textFile.standardStream;
    switch (ctx.options.runMode) {
        case RunMode::AskMode:
            return binary || text ? "Give /B or /T when a file name is '-'." : "";
        case RunMode::TextOutput:
            return binary ? kStandardInputIsData : "";
        case RunMode::BinaryOutput:
            return text ? kStandardInputIsData : "";
        case RunMode::ShowUsage:
            break;
    }
    return {};
}

/// A message that names a file: the words before the name, the name, the words after it.
void reportFileError(RunContext& ctx, std::string_view before, const std::string& name,
                     std::string_view after) {
    std::string shown = printableName(name);
    std::string text;
    text.reserve(before.size() + shown.size() + after.size());
    text.append(before).append(shown).append(after);
    reportError(ctx, text);
}

}  // namespace

bool askText(RunContext& ctx, std::string_view prompt, std::string& buffer) {
    if (buffer.empty()) {
        std::string_view blocked = whyNoAnswer(ctx);
        if (!blocked.empty()) {
            reportError(ctx, blocked);
            return false;
        }
        if (!ctx.state.promptShown) {
            ctx.console.newLine();
            ctx.state.promptShown = true;
        }
        ctx.console.putText(prompt);
        buffer = ctx.console.getLine();
    }
    return !buffer.empty();
}

void fillFileInfo(FileSystem& platform, FileInfo& file) {
    file.givenName = file.name;
    if (file.standardStream) {
        // Standard input is there to be read and standard output to be written.
        file.exists = true;
        file.attribute = 0;
        file.size = 0;
        return;
    }
    if (file.name.empty()) {
        file.exists = false;
        file.attribute = 0;
        return;
    }
    std::string resolved;
    if (resolvePath(platform, file.name, resolved)) file.name = std::move(resolved);
    LookupResult found = lookupFile(platform, file.name);
    file.exists = found.found;
    if (!found.found) {
        file.attribute = 0;
        return;
    }
    file.attribute = found.status.writable ? 0 : kReadOnlyAttribute;
    constexpr std::uint64_t kMaxSize = std::numeric_limits<std::uint32_t>::max();
    file.size = static_cast<std::uint32_t>(std::min(found.status.size, kMaxSize));
}

namespace {

/// The two names, asked for when the command line left them out, resolved and looked up.
bool askFileNames(RunContext& ctx) {
    if (!askFileName(ctx, kBinaryPrompt, ctx.binaryFile)) return false;
    fillFileInfo(ctx.platform, ctx.binaryFile);
    bool answered = askFileName(ctx, kTextPrompt, ctx.textFile);
    fillFileInfo(ctx.platform, ctx.textFile);
    return answered;
}

/// One of the files must exist, and they must be two files; otherwise the usage text follows.
bool checkFilePair(RunContext& ctx) {
    if (!ctx.binaryFile.exists && !ctx.textFile.exists) {
        reportError(ctx, "Neither file exists.");
        ctx.options.runMode = RunMode::ShowUsage;
        return false;
    }
    if (sameFile(ctx.platform, ctx.options.runMode, ctx.binaryFile, ctx.textFile)) {
        reportError(ctx, "Input file and output file are the same.");
        ctx.options.runMode = RunMode::ShowUsage;
        return false;
    }
    return true;
}

/// The direction, when it is still open: from the file that does not exist, or asked for.
bool settleDirection(RunContext& ctx) {
    Options& options = ctx.options;
    if (options.runMode != RunMode::AskMode) return true;
    if (!ctx.binaryFile.exists) {
        options.runMode = RunMode::BinaryOutput;
        return true;
    }
    if (!ctx.textFile.exists) {
        options.runMode = RunMode::TextOutput;
        return true;
    }
    std::string answer;
    do {
        answer.clear();
        askText(ctx, kModePrompt, answer);
        takeModeLetter(options, answerLetter(answer));
    } while (!answer.empty() && options.runMode == RunMode::AskMode);
    return options.runMode != RunMode::AskMode;
}

/// The input must exist and the output may not be read-only.
bool checkDirection(RunContext& ctx) {
    bool textOutput = ctx.options.runMode == RunMode::TextOutput;
    const FileInfo& input = textOutput ? ctx.binaryFile : ctx.textFile;
    const FileInfo& output = textOutput ? ctx.textFile : ctx.binaryFile;
    if (!input.exists) {
        reportFileError(ctx, "Input file ", input.name, " does not exist.");
        return false;
    }
    // --check writes nothing, so a read-only output file does not matter.
    if ((output.attribute & kReadOnlyAttribute) != 0 && !ctx.longOptions.check) {
        reportFileError(ctx, "Output file ", output.name, " is Read Only!");
        return false;
    }
    return true;
}

/// Whether to append, asked when both files exist and the command line did not say.
bool settleAppend(RunContext& ctx) {
    Options& options = ctx.options;
    const bool textOutput = options.runMode == RunMode::TextOutput;
    const FileInfo& output = textOutput ? ctx.textFile : ctx.binaryFile;
    int descriptor = -1;
    // A binary macro file appended to is loaded and written again from its start, which a
    // descriptor such as /dev/stdout cannot be.
    const bool stream = output.standardStream ||
                        (!textOutput && ctx.platform.namesDescriptor(output.name, descriptor));
    if (stream) {
        if (options.appendGiven && options.append) {
            reportError(ctx, "Cannot append to standard output.");
            return false;
        }
        options.append = false;
        return true;
    }
    // --check writes nothing: it appends only when told to, and asks nothing about it.
    if (ctx.longOptions.check && !options.appendGiven) {
        options.append = false;
        return true;
    }
    if (!ctx.binaryFile.exists || !ctx.textFile.exists || options.appendGiven) return true;
    std::string answer;
    do {
        answer.clear();
        askText(ctx, kAppendPrompt, answer);
        takeAppendLetter(options, answerLetter(answer));
    } while (!answer.empty() && !options.appendGiven);
    return !answer.empty();
}

}  // namespace

bool promptAndCheck(RunContext& ctx) {
    bool ready = askFileNames(ctx) && checkFilePair(ctx) && settleDirection(ctx) &&
                 checkDirection(ctx) && settleAppend(ctx);
    // A question left unanswered ends the run without a message.
    if (!ready) ctx.reporter.stopRun();
    return ready;
}

}  // namespace olvx
