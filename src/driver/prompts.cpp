// Prompts for missing names and choices, and the checks of both files.
#include "driver/prompts.h"

#include <limits>

#include "diag/printable_name.h"
#include "driver/path_resolver.h"
#include "fileio/host_rules.h"
#include "vocab/letter_case.h"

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

/// The questions and checks of one invocation, in their order.
class Prompts {
  public:
    Prompts(Invocation& invocation, Console& console, FileSystem& platform, Reporter& reporter)
        : invocation_(invocation), console_(console), platform_(platform), reporter_(reporter) {}

    bool askFileNames();
    bool checkFilePair();
    bool settleDirection();
    bool checkDirection();
    bool settleAppend();

  private:
    bool askText(std::string_view prompt, std::string& buffer);
    bool askFileName(std::string_view prompt, FileInfo& file);
    std::string_view whyNoAnswer() const;
    void reportError(std::string_view text) { reporter_.error(text); }
    void reportFileError(std::string_view before, const std::string& name, std::string_view after);

    Invocation& invocation_;
    Console& console_;
    FileSystem& platform_;
    Reporter& reporter_;
    /// Whether a prompt has been shown yet: the first one is set off from the banner.
    bool promptShown_ = false;
};

/// Why no answer may be read from standard input, or nothing when one may: a file named "-"
/// reads it, or may read it while the direction is open.
std::string_view Prompts::whyNoAnswer() const {
    const bool binary = invocation_.binaryFile.standardStream;
    const bool text = invocation_.textFile.standardStream;
    switch (invocation_.options.runMode) {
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
void Prompts::reportFileError(std::string_view before, const std::string& name,
                              std::string_view after) {
    std::string shown = printableName(name);
    std::string text;
    text.reserve(before.size() + shown.size() + after.size());
    text.append(before).append(shown).append(after);
    reportError(text);
}

/// Shows `prompt` and reads the answer into `buffer` unless the buffer already holds text.
/// Returns true when the buffer holds at least one character afterwards.
bool Prompts::askText(std::string_view prompt, std::string& buffer) {
    if (buffer.empty()) {
        std::string_view blocked = whyNoAnswer();
        if (!blocked.empty()) {
            reportError(blocked);
            return false;
        }
        if (!promptShown_) {
            console_.newLine();
            promptShown_ = true;
        }
        console_.putText(prompt);
        buffer = console_.getLine();
    }
    return !buffer.empty();
}

/// Asks for a file name unless the command line gave one.
bool Prompts::askFileName(std::string_view prompt, FileInfo& file) {
    bool asked = file.name.empty();
    bool answered = askText(prompt, file.name);
    if (asked && answered) {
        // An answer of blanks alone names the current directory, that is, every file in it.
        keepFirstWord(file.name);
        if (file.name.empty()) file.name.push_back('.');
    }
    return answered;
}

/// The two names, asked for when the command line left them out, resolved and looked up.
bool Prompts::askFileNames() {
    if (!askFileName(kBinaryPrompt, invocation_.binaryFile)) return false;
    fillFileInfo(platform_, invocation_.binaryFile);
    bool answered = askFileName(kTextPrompt, invocation_.textFile);
    fillFileInfo(platform_, invocation_.textFile);
    return answered;
}

/// One of the files must exist, and they must be two files; otherwise the usage text follows.
bool Prompts::checkFilePair() {
    const FileInfo& binary = invocation_.binaryFile;
    const FileInfo& text = invocation_.textFile;
    if (!binary.exists && !text.exists) {
        reportError("Neither file exists.");
        invocation_.options.runMode = RunMode::ShowUsage;
        return false;
    }
    if (sameFile(platform_, invocation_.options.runMode, binary, text)) {
        reportError("Input file and output file are the same.");
        invocation_.options.runMode = RunMode::ShowUsage;
        return false;
    }
    return true;
}

/// The direction, when it is still open: from the file that does not exist, or asked for.
bool Prompts::settleDirection() {
    Options& options = invocation_.options;
    if (options.runMode != RunMode::AskMode) return true;
    if (!invocation_.binaryFile.exists) {
        options.runMode = RunMode::BinaryOutput;
        return true;
    }
    if (!invocation_.textFile.exists) {
        options.runMode = RunMode::TextOutput;
        return true;
    }
    std::string answer;
    do {
        answer.clear();
        askText(kModePrompt, answer);
        takeModeLetter(options, answerLetter(answer));
    } while (!answer.empty() && options.runMode == RunMode::AskMode);
    return options.runMode != RunMode::AskMode;
}

/// The input must exist and the output may not be read-only.
bool Prompts::checkDirection() {
    const FileInfo& input = invocation_.input();
    const FileInfo& output = invocation_.output();
    if (!input.exists) {
        reportFileError("Input file ", input.name, " does not exist.");
        return false;
    }
    // --check writes nothing, so a read-only output file does not matter.
    if (output.readOnly && !invocation_.longOptions.check) {
        reportFileError("Output file ", output.name, " is Read Only!");
        return false;
    }
    return true;
}

/// Whether to append, asked when both files exist and the command line did not say.
bool Prompts::settleAppend() {
    Options& options = invocation_.options;
    const FileInfo& output = invocation_.output();
    int descriptor = -1;
    // A binary macro file appended to is loaded and written again from its start, which a
    // descriptor such as /dev/stdout cannot be.
    const bool stream =
        output.standardStream ||
        (!invocation_.textOutput() && platform_.namesDescriptor(output.name, descriptor));
    if (stream) {
        if (options.appendGiven && options.append) {
            reportError("Cannot append to standard output.");
            return false;
        }
        options.append = false;
        return true;
    }
    // --check writes nothing: it appends only when told to, and asks nothing about it.
    if (invocation_.longOptions.check && !options.appendGiven) {
        options.append = false;
        return true;
    }
    if (!invocation_.binaryFile.exists || !invocation_.textFile.exists || options.appendGiven)
        return true;
    std::string answer;
    do {
        answer.clear();
        askText(kAppendPrompt, answer);
        takeAppendLetter(options, answerLetter(answer));
    } while (!answer.empty() && !options.appendGiven);
    return !answer.empty();
}

}  // namespace

void fillFileInfo(FileSystem& platform, FileInfo& file) {
    file.givenName = file.name;
    if (file.standardStream) {
        // Standard input is there to be read and standard output to be written.
        file.exists = true;
        file.readOnly = false;
        file.size = 0;
        return;
    }
    if (file.name.empty()) {
        file.exists = false;
        file.readOnly = false;
        return;
    }
    std::string resolved;
    if (resolvePath(platform, file.name, resolved)) file.name = std::move(resolved);
    LookupResult found = lookupFile(platform, file.name);
    file.exists = found.found;
    if (!found.found) {
        file.readOnly = false;
        return;
    }
    file.readOnly = !found.status.writable;
    constexpr std::uint64_t kMaxSize = std::numeric_limits<std::uint32_t>::max();
    file.size = static_cast<std::uint32_t>(std::min(found.status.size, kMaxSize));
}

bool promptAndCheck(Invocation& invocation, Console& console, FileSystem& platform,
                    Reporter& reporter) {
    Prompts prompts(invocation, console, platform, reporter);
    bool ready = prompts.askFileNames() && prompts.checkFilePair() && prompts.settleDirection() &&
                 prompts.checkDirection() && prompts.settleAppend();
    // A question left unanswered ends the run without a message.
    if (!ready) reporter.stopRun();
    return ready;
}

}  // namespace olvx
