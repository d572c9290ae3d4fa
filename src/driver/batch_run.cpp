// A batch: the files named, checked against each other, then converted one single run each,
// several at once in processes of their own, their messages shown file by file in the order
// the files were named.
#include "driver/batch_run.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

#include "diag/printable_name.h"
#include "driver/binary_output_run.h"
#include "driver/command_line.h"
#include "driver/console.h"
#include "driver/diagnostic_lines.h"
#include "driver/diagnostic_sinks.h"
#include "driver/invocation.h"
#include "driver/prompts.h"
#include "driver/text_output_run.h"
#include "fileio/host_rules.h"
#include "olvx/defaults.h"

namespace olvx {
namespace {

/// How one file of the batch ended.
/// How one file of the batch ended. Repeated: the name stands earlier in the batch, where it is
/// counted.
enum class Outcome : std::uint8_t { Converted = 0, Failed = 1, Warnings = 2, Repeated = 3 };

/// One name of the batch and what it will be turned into.
struct BatchFile {
    FileInfo input;
    FileInfo output;
    /// Why the file is not converted (an Error of its own), or empty.
    std::string refusal;
    /// The name stands earlier in the batch too: that one converts the file.
    bool repeated = false;
};

/// What one file's run left: how it ended and its messages, as lines.
struct FileResult {
    Outcome outcome = Outcome::Failed;
    std::string messages;
};

/// What every file of the batch is converted with.
struct BatchSettings {
    Options options;
    LongOptions longOptions;
    DiagnosticsFormat format = DiagnosticsFormat::Gnu;
};

char lowerAsciiChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool endsWithFolded(std::string_view name, std::string_view ending) {
    if (name.size() < ending.size()) return false;
    const std::string_view tail = name.substr(name.size() - ending.size());
    return std::equal(tail.begin(), tail.end(), ending.begin(),
                      [](char a, char b) { return lowerAsciiChar(a) == lowerAsciiChar(b); });
}

/// A message of the batch itself, or about one file, as a line of the batch's format.
std::string messageLine(DiagnosticsFormat format, std::string_view file, bool error,
                        std::string_view text) {
    DiagnosticLine line{file, error, 0, 0, text};
    line.fileWithoutPosition = true;
    return format == DiagnosticsFormat::Json ? jsonDiagnosticLine(line) : gnuDiagnosticLine(line);
}

/// The console streams of one file's run: whatever it writes is kept, to be shown when the
/// file is done, and no answer can be read.
class CapturedStreams : public ConsoleStreams {
  public:
    bool writeConsole(std::span<const char> bytes) override {
        for (char c : bytes) {
            if (c != '\r') text.push_back(c);
        }
        return true;
    }
    long readConsole(std::span<char>) override { return 0; }
    bool writeStandardError(std::span<const char> bytes) override {
        text.append(bytes.data(), bytes.size());
        return true;
    }
    bool outputIsErrorStream() override { return true; }

    std::string text;
};

/// One single run of a file of the batch, its messages kept.
FileResult convertFile(const BatchFile& file, const BatchSettings& settings, Platform& platform) {
    CapturedStreams captured;
    FileResult result;
    {
        Console console(captured);
        Invocation invocation;
        invocation.options = settings.options;
        invocation.longOptions = settings.longOptions;
        const bool toText = settings.longOptions.batch == BatchDirection::ToText;
        invocation.options.runMode = toText ? RunMode::TextOutput : RunMode::BinaryOutput;
        invocation.binaryFile = toText ? file.input : file.output;
        invocation.textFile = toText ? file.output : file.input;
        LineDiagnosticSink sink(console, captured, settings.format, invocation.textFile.givenName,
                                false);
        sink.nameFileAlways(file.input.givenName);
        Reporter reporter(sink);
        reporter.setPrefix(kProgramName);
        try {
            if (toText)
                runTextOutput(invocation, platform, reporter);
            else
                runBinaryOutput(invocation, platform, reporter);
        } catch (const std::bad_alloc&) {
            reporter.error(DiagnosticCode::OutOfMemory, kOutOfMemoryMessage);
        }
        console.flush();
        if (reporter.exitCode() != 0 || warningsFail(invocation, reporter))
            result.outcome = Outcome::Failed;
        else
            result.outcome = reporter.warningCount() > 0 ? Outcome::Warnings : Outcome::Converted;
    }
    result.messages = std::move(captured.text);
    return result;
}

/// The key by which two names are one file: its device and inode.
using FileKey = std::pair<std::uint64_t, std::uint64_t>;

std::optional<FileKey> fileKey(FileSystem& files, const FileInfo& file) {
    if (!file.exists) return std::nullopt;
    PathStatus status = files.statPath(file.name);
    if (!status.exists) return std::nullopt;
    return FileKey{status.device, status.inode};
}

/// The output of the batch: each file's messages in the order the files were named, the
/// progress line on a terminal, the counts and the summary.
class BatchReport {
  public:
    BatchReport(Platform& platform, DiagnosticsFormat format, std::size_t total, bool check,
                bool quiet)
        : platform_(platform),
          format_(format),
          total_(total),
          check_(check),
          quiet_(quiet),
          results_(total) {}

    /// Takes the result of file `index`, and shows every result that is due.
    void take(std::size_t index, FileResult result) {
        results_[index] = std::move(result);
        ++done_;
        std::string text;
        while (shown_ < results_.size() && results_[shown_]) {
            FileResult& next = *results_[shown_];
            count(next.outcome);
            text += next.messages;
            next.messages.clear();
            ++shown_;
        }
        // The progress line stays until a message takes its place.
        if (!text.empty()) write(text);
    }
    /// Shows the progress line, on a terminal, once the batch has run for a moment.
    void showProgress() {
        if (!terminal_) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - started_ < std::chrono::milliseconds(500)) return;
        if (progressShown_ && now - lastProgress_ < std::chrono::milliseconds(100)) return;
        lastProgress_ = now;
        progressShown_ = true;
        const std::string line =
            "\rolvx: " + std::to_string(done_) + " of " + std::to_string(total_) + " files\x1b[K";
        platform_.writeStandardError(line);
    }
    /// The summary line; returns the exit code.
    int finish() {
        write({});
        if (!quiet_) {
            const std::string converted = std::to_string(converted_ + warnings_);
            const std::string warnings = std::to_string(warnings_);
            const std::string failed = std::to_string(failed_);
            std::string text;
            if (format_ == DiagnosticsFormat::Json) {
                text = std::string("{\"summary\":{\"") + (check_ ? "checked" : "converted") +
                       "\":" + converted + ",\"warnings\":" + warnings + ",\"failed\":" + failed +
                       "}}\n";
            } else {
                text = "olvx: " + converted + (check_ ? " checked, " : " converted, ") + warnings +
                       " with warnings, " + failed + " failed\n";
            }
            platform_.writeStandardError(text);
        }
        return failed_ == 0 ? 0 : 1;
    }
    void setTerminal(bool terminal) { terminal_ = terminal; }

  private:
    void count(Outcome outcome) {
        switch (outcome) {
            case Outcome::Converted:
                ++converted_;
                break;
            case Outcome::Warnings:
                ++warnings_;
                break;
            case Outcome::Failed:
                ++failed_;
                break;
            case Outcome::Repeated:
                break;
        }
    }
    /// Writes `text`, the progress line cleared first.
    void write(const std::string& text) {
        if (progressShown_) {
            platform_.writeStandardError(std::string_view("\r\x1b[K"));
            progressShown_ = false;
        }
        if (!text.empty()) platform_.writeStandardError(text);
    }

    Platform& platform_;
    DiagnosticsFormat format_;
    std::size_t total_;
    bool check_;
    bool quiet_;
    std::vector<std::optional<FileResult>> results_;
    std::size_t done_ = 0;
    std::size_t shown_ = 0;
    std::size_t converted_ = 0;
    std::size_t warnings_ = 0;
    std::size_t failed_ = 0;
    bool terminal_ = false;
    bool progressShown_ = false;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastProgress_{};
};

/// The files of the batch: each name looked up, its output named, and the checks that only
/// the whole batch can make.
std::vector<BatchFile> planBatch(const std::vector<std::string>& names,
                                 const BatchSettings& settings, const std::string& outputDir,
                                 Platform& platform) {
    const LongOptions& longOptions = settings.longOptions;
    std::vector<BatchFile> files(names.size());
    std::map<std::string, std::size_t> inputNames;
    std::map<FileKey, std::size_t> inputKeys;
    for (std::size_t i = 0; i < names.size(); ++i) {
        BatchFile& file = files[i];
        file.input.name = names[i];
        if (names[i] == "-") {
            file.input.givenName = names[i];
            file.refusal = "Standard input cannot be converted in a batch.";
            continue;
        }
        // The name is the file: no directory stands for its first file, and no pattern that
        // the shell left as it was matches a file of another name.
        const PathStatus named = platform.statPath(names[i]);
        fillFileInfo(platform, file.input);
        if (!named.exists || !file.input.exists) {
            file.input.exists = false;
            file.refusal = "Input file " + printableName(file.input.name) + " does not exist.";
            continue;
        }
        if (named.isDirectory) {
            file.refusal = "Input file " + printableName(names[i]) + " is a directory.";
            continue;
        }
        std::optional<FileKey> key = fileKey(platform, file.input);
        if (inputNames.contains(file.input.name) || (key && inputKeys.contains(*key))) {
            file.repeated = true;
            continue;
        }
        inputNames.emplace(file.input.name, i);
        if (key) inputKeys.emplace(*key, i);
        file.output.name = batchOutputName(names[i], longOptions.batch, outputDir);
        fillFileInfo(platform, file.output);
    }
    std::map<std::string, std::size_t> outputNames;
    std::map<FileKey, std::size_t> outputKeys;
    for (BatchFile& file : files) {
        if (file.repeated || !file.refusal.empty()) continue;
        const std::string shown = printableName(file.output.name);
        std::optional<FileKey> key = fileKey(platform, file.output);
        if (inputNames.contains(file.output.name) || (key && inputKeys.contains(*key))) {
            file.refusal = "Output file " + shown + " is an input of this batch; not written.";
        } else if (outputNames.contains(file.output.name) || (key && outputKeys.contains(*key))) {
            file.refusal = "Output file " + shown + " is written for another file of this batch.";
        } else if (!longOptions.check && file.output.exists && !longOptions.replace) {
            file.refusal =
                "Output file " + shown + " exists; not replaced (--replace replaces it).";
        } else if (!longOptions.check && file.output.readOnly) {
            file.refusal = "Output file " + shown + " is Read Only!";
        }
        outputNames.emplace(file.output.name, 0);
        if (key) outputKeys.emplace(*key, 0);
    }
    return files;
}

/// The result of a file that is not converted.
FileResult refusedFile(const BatchFile& file, DiagnosticsFormat format) {
    return {Outcome::Failed, messageLine(format, file.input.givenName, true, file.refusal)};
}

void convertInProcess(const std::vector<BatchFile>& files, const BatchSettings& settings,
                      Platform& platform, BatchReport& report) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        const BatchFile& file = files[i];
        if (file.repeated) {
            report.take(i, {Outcome::Repeated, {}});
        } else if (!file.refusal.empty()) {
            report.take(i, refusedFile(file, settings.format));
        } else {
            report.take(i, convertFile(file, settings, platform));
        }
        report.showProgress();
    }
}

#if !defined(_WIN32)

/// A file being converted by a process of its own, which hands its messages over a pipe.
struct Worker {
    pid_t pid = -1;
    int pipe = -1;
    std::size_t index = 0;
    std::string messages;
};

/// Starts a process that converts `file`; nullopt when none can be started.
std::optional<Worker> startWorker(const BatchFile& file, std::size_t index,
                                  const BatchSettings& settings, Platform& platform) {
    int ends[2];
    if (::pipe(ends) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(ends[0]);
        int code = 1;
        try {
            FileResult result = convertFile(file, settings, platform);
            std::string_view left = result.messages;
            while (!left.empty()) {
                const ssize_t n = ::write(ends[1], left.data(), left.size());
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                left.remove_prefix(static_cast<std::size_t>(n));
            }
            code = static_cast<int>(result.outcome);
        } catch (...) {
            code = 1;
        }
        // The process is a copy of the batch: nothing of the batch's may run at its end.
        ::_exit(code);
    }
    ::close(ends[1]);
    return Worker{pid, ends[0], index, {}};
}

/// The result of a worker whose pipe has ended.
FileResult finishWorker(Worker& worker, const BatchFile& file, DiagnosticsFormat format) {
    ::close(worker.pipe);
    int status = 0;
    while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    FileResult result{Outcome::Failed, std::move(worker.messages)};
    if (WIFEXITED(status) && WEXITSTATUS(status) <= 2) {
        result.outcome = static_cast<Outcome>(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        result.messages +=
            messageLine(format, file.input.givenName, true,
                        "The conversion ended by signal " + std::to_string(WTERMSIG(status)) + ".");
    }
    return result;
}

void convertInParallel(const std::vector<BatchFile>& files, const BatchSettings& settings,
                       std::size_t jobs, Platform& platform, BatchReport& report) {
    std::vector<Worker> running;
    std::size_t next = 0;
    while (next < files.size() || !running.empty()) {
        while (running.size() < jobs && next < files.size()) {
            const std::size_t index = next++;
            const BatchFile& file = files[index];
            if (file.repeated) {
                report.take(index, {Outcome::Repeated, {}});
                continue;
            }
            if (!file.refusal.empty()) {
                report.take(index, refusedFile(file, settings.format));
                continue;
            }
            std::optional<Worker> worker = startWorker(file, index, settings, platform);
            if (worker) {
                running.push_back(std::move(*worker));
            } else {
                // No process to be had: this file is converted here, as a single run would.
                report.take(index, convertFile(file, settings, platform));
            }
        }
        if (running.empty()) continue;
        std::vector<pollfd> polled;
        polled.reserve(running.size());
        for (const Worker& worker : running) polled.push_back({worker.pipe, POLLIN, 0});
        const int ready = ::poll(polled.data(), polled.size(), 100);
        report.showProgress();
        if (ready <= 0) continue;
        for (std::size_t i = running.size(); i-- > 0;) {
            if (polled[i].revents == 0) continue;
            Worker& worker = running[i];
            char buffer[4096];
            const ssize_t n = ::read(worker.pipe, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                worker.messages.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            const std::size_t index = worker.index;
            FileResult result = finishWorker(worker, files[index], settings.format);
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            report.take(index, std::move(result));
        }
    }
}

std::size_t processorCount() {
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<std::size_t>(count) : 1;
}

bool errorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

#else

std::size_t processorCount() {
    return 1;
}
bool errorIsTerminal() {
    return false;
}

#endif

}  // namespace

std::string batchOutputName(std::string_view input, BatchDirection direction,
                            std::string_view outputDir) {
    const bool toText = direction == BatchDirection::ToText;
    const std::string_view from = toText ? kBinaryExtension : kTextExtension;
    const std::string_view to = toText ? kTextExtension : kBinaryExtension;
    std::string_view base = input;
    if (!outputDir.empty()) {
        const std::size_t slash = base.find_last_of(host::kSlashPathRule ? "/" : "/\\:");
        if (slash != std::string_view::npos) base.remove_prefix(slash + 1);
    }
    // "name.mac" is "name.txt"; ".mac" alone, or any other name, keeps its name and gains one.
    const std::size_t slash = base.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    if (endsWithFolded(base, from) && base.size() - nameStart > from.size())
        base.remove_suffix(from.size());
    std::string name;
    if (!outputDir.empty()) {
        name = outputDir;
        if (!name.ends_with('/') && !name.ends_with('\\')) name += '/';
    }
    name.append(base).append(to);
    return name;
}

int runBatch(const LongOptions& longOptions, std::span<const std::string> arguments,
             Platform& platform) {
    BatchSettings settings;
    settings.longOptions = longOptions;
    // Each file's run is quiet: the batch speaks for it.
    settings.longOptions.quiet = true;
    settings.format = longOptions.diagnostics == DiagnosticsFormat::Json ? DiagnosticsFormat::Json
                                                                         : DiagnosticsFormat::Gnu;
    auto batchError = [&](std::string_view text) {
        platform.writeStandardError(messageLine(settings.format, {}, true, text));
        return 1;
    };

    std::vector<std::string> switches;
    std::vector<std::string> names;
    std::size_t jobs = longOptions.jobs > 0 ? static_cast<std::size_t>(longOptions.jobs) : 0;
    bool switchesEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (!switchesEnded && word == "--") {
            switchesEnded = true;
        } else if (!switchesEnded && word.starts_with("-j")) {
            std::string value = word.substr(2);
            if (value.empty() && i + 1 < arguments.size()) value = arguments[++i];
            const int count = jobCount(value);
            if (count == 0)
                return batchError("invalid argument '" + value +
                                  "' for '-j' (valid: a number from 1 to 256)");
            jobs = static_cast<std::size_t>(count);
        } else if (!switchesEnded && isSwitchWord(word)) {
            switches.push_back(word);
        } else {
            names.push_back(word);
        }
    }

    // The switches of the layout and the warning limit hold for every file.
    {
        Console console(platform);
        LineDiagnosticSink sink(console, platform, settings.format, std::string(), false);
        Reporter reporter(sink);
        reporter.setPrefix(kProgramName);
        Invocation invocation;
        if (!readCommandLine(switches, reporter, invocation)) {
            if (reporter.exitCode() == 0)
                return batchError("/H and /? show the usage text; give them alone.");
            return 1;
        }
        if (invocation.options.appendGiven && invocation.options.append)
            return batchError("A batch does not append; --replace replaces an output file.");
        settings.options = invocation.options;
        settings.options.append = false;
        settings.options.appendGiven = true;
    }
    if (names.empty()) {
        return batchError(
            std::string(longOptions.batch == BatchDirection::ToText ? "--to-text" : "--to-binary") +
            " needs the names of the files to convert.");
    }
    std::string outputDir = longOptions.outputDir;
    if (!outputDir.empty()) {
        PathStatus status = platform.statPath(outputDir);
        if (!status.exists || !status.isDirectory)
            return batchError("Output directory " + printableName(outputDir) + " is no directory.");
    }

    const std::vector<BatchFile> files = planBatch(names, settings, outputDir, platform);
    BatchReport report(platform, settings.format, files.size(), longOptions.check,
                       longOptions.quiet);
    report.setTerminal(errorIsTerminal() && !longOptions.quiet);
    if (jobs == 0) jobs = processorCount();
    jobs = std::min(jobs, files.size());
#if !defined(_WIN32)
    if (jobs > 1) {
        convertInParallel(files, settings, jobs, platform, report);
        return report.finish();
    }
#endif
    convertInProcess(files, settings, platform, report);
    return report.finish();
}

}  // namespace olvx
