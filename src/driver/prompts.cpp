// Prompts for missing names and choices, and the checks of both files.
#include "driver/prompts.h"

#include <limits>

#include "driver/command_line.h"
#include "driver/path_resolver.h"

namespace olvx {
namespace {

constexpr std::string_view kBinaryPrompt = "Enter Olvan 'binary' macro filename: ";
constexpr std::string_view kTextPrompt = "Enter 'text' macro filename: ";
constexpr std::string_view kModePrompt = "Output 'binary' or 'text' (B/T) : ";
constexpr std::string_view kAppendPrompt = "Append output to existing file (Y/N) : ";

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

bool sameFile(Platform& platform, const FileInfo& a, const FileInfo& b) {
    if (a.name == b.name) return true;
    if (!a.exists || !b.exists) return false;
    PathStatus sa = platform.statPath(a.name);
    PathStatus sb = platform.statPath(b.name);
    return sa.exists && sb.exists && sa.device == sb.device && sa.inode == sb.inode;
}

void reportError(RunContext& ctx, std::string_view text) {
    ctx.reporter.error(text);
}

/// A message that names a file: the words before the name, the name, the words after it.
void reportFileError(RunContext& ctx, std::string_view before, const std::string& name,
                     std::string_view after) {
    std::string text;
    text.reserve(before.size() + name.size() + after.size());
    text.append(before).append(name).append(after);
    reportError(ctx, text);
}

}  // namespace

bool askText(RunContext& ctx, std::string_view prompt, std::string& buffer) {
    if (buffer.empty()) {
        if (!ctx.state.promptShown) {
            ctx.console.newLine();
            ctx.state.promptShown = true;
        }
        ctx.console.putText(prompt);
        buffer = ctx.console.getLine();
    }
    return !buffer.empty();
}

void fillFileInfo(Platform& platform, FileInfo& file) {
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
    if (sameFile(ctx.platform, ctx.binaryFile, ctx.textFile)) {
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
    if ((output.attribute & kReadOnlyAttribute) != 0) {
        reportFileError(ctx, "Output file ", output.name, " is Read Only!");
        return false;
    }
    return true;
}

/// Whether to append, asked when both files exist and the command line did not say.
bool settleAppend(RunContext& ctx) {
    Options& options = ctx.options;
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
