// The salvage run: the damaged file read whole, salvaged by the core, the losses told, and the
// records written as text by the one text writer, or as a binary macro file.
#include "driver/salvage_run.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "driver/run_files.h"
#include "driver/text_output_run.h"
#include "format/salvage_plan.h"
#include "olvx/conversion.h"
#include "olvx/olvx.h"
#include "olvx/salvage.h"
#include "textout/text_sink.h"

namespace olvx {
namespace {

/// One salvage run: its files.
class SalvageRun {
  public:
    SalvageRun(const Invocation& invocation, Platform& platform, Reporter& reporter)
        : invocation_(invocation),
          platform_(platform),
          reporter_(reporter),
          input_(platform),
          output_(platform) {}

    void run();

  private:
    bool writeOutput(std::span<const std::uint8_t> bytes);
    bool failedInput(const IoResult& result) {
        reportFileFailure(reporter_, platform_, invocation_.input(), FileRole::Input, result);
        return result.failed();
    }
    bool failedOutput(const IoResult& result) {
        reportFileFailure(reporter_, platform_, invocation_.output(), FileRole::Output, result);
        return result.failed();
    }

    const Invocation& invocation_;
    Platform& platform_;
    Reporter& reporter_;
    InputFile input_;
    /// The file being written: put in place by the last step alone, discarded on every other
    /// way out of the run.
    OutputFile output_;
};

/// Opens the output, checks that it keeps its kind and writes `bytes` to it; false as soon as
/// a step fails.
bool SalvageRun::writeOutput(std::span<const std::uint8_t> bytes) {
    const FileInfo& output = invocation_.output();
    if (failedOutput(openRunFile(platform_, output, OpenMode::Replace, output_.handle())))
        return false;
    // Looked at once the name has passed the rules for links; nothing is written yet.
    if (!outputKeepsItsKind(platform_, reporter_, output, invocation_.textOutput())) return false;
    std::size_t done = 0;
    IoResult written = ioResult(output_.write(bytes, done));
    if (!written.failed() && done < bytes.size()) written = {IoShortWrite, 0};
    return !failedOutput(written);
}

void SalvageRun::run() {
    const FileInfo& damaged = invocation_.input();
    std::vector<std::uint8_t> bytes;
    std::uint64_t size = 0;
    if (failedInput(openRunFile(platform_, damaged, OpenMode::Read, input_.handle()))) return;
    // No more is kept than the salvage searches: the rest is only counted.
    if (failedInput(readInput(platform_, input_.handle(), kMaxSalvageInput, bytes, size))) return;

    // Every loss is told, however many there are: the warning limit does not cancel a salvage.
    reporter_.setWarningLimit(kSalvageWarningLimit);
    const SalvageResult result = salvageRecords(bytes, static_cast<std::size_t>(size));
    reportSalvageFindings(result, damaged.name, reporter_);
    if (result.records.empty()) return;
    std::string text;
    if (invocation_.textOutput()) {
        // The text is written as a text output run writes it, a comment before each record.
        const std::vector<std::string> notes = salvageNotes(result);
        WriteSettings settings = textWriteSettings(invocation_);
        settings.warningLimit = kSalvageWarningLimit;
        settings.recordNotes = notes;
        StringSink sink(text);
        writeMacroText(salvagedData(result), settings, reporter_, sink);
    } else {
        for (std::size_t i = 0; i < result.records.size(); ++i) reporter_.progress();
    }
    // --check tells what would be got back, and writes nothing.
    if (reporter_.runIsGood() && !invocation_.longOptions.check) {
        const std::span<const std::uint8_t> data =
            invocation_.textOutput()
                ? std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                text.size())
                : std::span<const std::uint8_t>(result.binary);
        if (!writeOutput(data)) return;
        // The file written is put in place first, the damaged file closed after it.
        if (failedOutput(ioResult(output_.commit()))) return;
    }
    failedInput(ioResult(input_.close()));
}

}  // namespace

bool prepareSalvage(Invocation& invocation, Reporter& reporter) {
    Options& options = invocation.options;
    if (options.appendGiven && options.append) {
        reporter.error("--salvage writes a new file; /A is not taken.");
        return false;
    }
    if (invocation.binaryFile.name.empty() || invocation.textFile.name.empty()) {
        reporter.error("--salvage needs the damaged file and the file to write.");
        return false;
    }
    options.append = false;
    options.appendGiven = true;
    if (options.runMode == RunMode::BinaryOutput)
        std::swap(invocation.binaryFile, invocation.textFile);
    else
        options.runMode = RunMode::TextOutput;
    return true;
}

void runSalvage(const Invocation& invocation, Platform& platform, Reporter& reporter) {
    if (!reporter.runIsGood()) return;
    SalvageRun(invocation, platform, reporter).run();
}

}  // namespace olvx
