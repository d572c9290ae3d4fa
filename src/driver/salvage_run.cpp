// The salvage run: the damaged file read whole, salvaged by the core, the losses told, and the
// output written and committed as every run's output is.
#include "driver/salvage_run.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "driver/inspect_run.h"
#include "driver/run_flow.h"
#include "olvx/olvx.h"
#include "textout/text_file_writer.h"

namespace olvx {
namespace {

std::string_view transferText(TextTransfer transfer) {
    switch (transfer) {
        case TextTransfer::CrInserted:
            return "A text-mode transfer had put a CR before LF bytes; it was undone.";
        case TextTransfer::CrLfCollapsed:
            return "A text-mode transfer had made CR LF pairs into LF; it was undone.";
        case TextTransfer::None:
            break;
    }
    return {};
}

/// The switches of the layout and the long options, as the library takes them.
TextOptions textOptions(const RunContext& ctx, const FileInfo& damaged) {
    TextOptions options;
    options.lineWidth = ctx.options.lineWidth;
    options.indent = ctx.options.indent;
    options.continuationMarks = ctx.options.continuation;
    options.doubleQuotes = ctx.options.doubleQuotes;
    options.underscores = ctx.options.underscores;
    options.mixedCase = ctx.options.mixedCase;
    options.warningLimit = ctx.options.warningLimit;
    options.sourceName = damaged.name;
    options.utf8 = ctx.longOptions.utf8;
    options.lineEnd = ctx.longOptions.eol;
    return options;
}

void tellWhatHappened(RunContext& ctx, const SalvageResult& result) {
    if (result.transfer != TextTransfer::None)
        ctx.reporter.warning(transferText(result.transfer), {});
    if (result.headerDamaged && !result.records.empty())
        ctx.reporter.warning("The header was damaged; the file written has a right one.", {});
    for (const LeftOut& lost : result.leftOut) ctx.reporter.warning(lost.text, {});
    // The messages of writing the text are about the text alone.
    const bool textOutput = ctx.options.runMode == RunMode::TextOutput;
    for (const Diagnostic& d : textOutput ? result.diagnostics : std::vector<Diagnostic>{}) {
        const Position at{static_cast<std::uint16_t>(d.line), static_cast<std::uint16_t>(d.column)};
        ctx.reporter.report(
            d.severity == Severity::Warning ? MessageKind::Warning : MessageKind::Error, d.message,
            at);
    }
    for (std::size_t i = 0; i < result.records.size(); ++i) ctx.reporter.progress();
}

/// Writes the salvaged bytes to the output file, which closeFiles commits.
void writeOutput(RunContext& ctx, std::span<const std::uint8_t> bytes) {
    const FileInfo& output =
        ctx.options.runMode == RunMode::TextOutput ? ctx.textFile : ctx.binaryFile;
    ctx.ioStatus = hostStatus(openRunFile(ctx, output, OpenMode::Replace, ctx.output.handle()));
    if (!checkIo(ctx, true)) return;
    if (!outputKeepsItsKind(ctx)) {
        ctx.output.discard();
        return;
    }
    std::size_t done = 0;
    const int status = ctx.output.write(bytes, done);
    ctx.ioStatus = hostStatus(status);
    if (status == 0 && done < bytes.size()) ctx.ioStatus = IoShortWrite;
    checkIo(ctx, true);
}

}  // namespace

bool prepareSalvage(RunContext& ctx) {
    Options& options = ctx.options;
    if (options.appendGiven && options.append) {
        ctx.reporter.error("--salvage writes a new file; /A is not taken.");
        return false;
    }
    if (ctx.binaryFile.name.empty() || ctx.textFile.name.empty()) {
        ctx.reporter.error("--salvage needs the damaged file and the file to write.");
        return false;
    }
    options.append = false;
    options.appendGiven = true;
    // With /B the second name is a binary macro file: the run's roles of the two files swap,
    // so that the input and the output are checked and written as a binary output run's.
    if (options.runMode == RunMode::BinaryOutput)
        std::swap(ctx.binaryFile, ctx.textFile);
    else
        options.runMode = RunMode::TextOutput;
    return true;
}

void runSalvage(RunContext& ctx) {
    if (!ctx.reporter.runIsGood()) return;
    // Every loss is told, however many there are: the warning limit does not cancel a salvage.
    ctx.reporter.setWarningLimit(INT16_MAX);
    const bool textOutput = ctx.options.runMode == RunMode::TextOutput;
    const FileInfo& damaged = textOutput ? ctx.binaryFile : ctx.textFile;
    std::vector<std::uint8_t> bytes;
    ctx.ioStatus = hostStatus(readWholeFile(ctx, damaged, bytes));
    if (checkIo(ctx, false)) {
        const SalvageResult result = salvage(bytes, textOptions(ctx, damaged));
        tellWhatHappened(ctx, result);
        if (result.records.empty()) {
            ctx.reporter.error("No macro could be got back from " + printableName(damaged.name) +
                               ".");
        } else if (ctx.reporter.runIsGood() && !ctx.longOptions.check) {
            const std::string& text = result.text;
            writeOutput(ctx, textOutput ? std::span<const std::uint8_t>(
                                              reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size())
                                        : std::span<const std::uint8_t>(result.binary));
        }
    }
    closeFiles(ctx);
}

}  // namespace olvx
