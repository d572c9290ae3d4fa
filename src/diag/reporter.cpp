// Warnings and errors on the console, counted and turned into the exit code.
#include "diag/reporter.h"

#include <cstdint>
#include <string>

#include "diag/message_text.h"
#include "fileio/io_status.h"

namespace olvx {
namespace {

constexpr std::size_t kMaxPrefixLength = 16;
constexpr char kBell = '\a';

void putNumber(Console& console, std::uint16_t value) {
    FixedText<8> digits;
    digits.appendNumber(value);
    console.putText(digits.view());
}

}  // namespace

MessageKind reportMessage(RunContext& ctx, MessageKind kind, std::string_view text,
                          std::uint16_t line, std::uint16_t column) {
    Settings& s = ctx.settings;
    if (kind == MessageKind::Warning && s.warningCount > s.warningLimit) return kind;

    Console& console = ctx.console;
    console.newLine();
    console.putText(s.messagePrefix);
    console.putText(kind == MessageKind::Warning ? " Warning" : " Error");
    if (line != 0 || column != 0) {
        console.putText(" (");
        putNumber(console, line);
        console.putChar(',');
        putNumber(console, column);
        console.putChar(')');
    }
    console.putText(":  ");
    console.putText(text);
    if (ctx.diagnostics != nullptr) {
        ctx.diagnostics->push_back(Diagnostic{
            kind == MessageKind::Warning ? Severity::Warning : Severity::Error, line, column,
            std::string(text)});
    }

    if (kind == MessageKind::Warning) {
        if (s.warningCount < INT16_MAX) ++s.warningCount;
        if (s.warningCount > s.warningLimit)
            reportMessage(ctx, MessageKind::Error, "Too many errors.  Cancelling!", 0, 0);
    } else {
        console.putChar(kBell);
        s.exitCode = 1;
        s.runIsGood = false;
    }
    return kind;
}

void checkIo(RunContext& ctx, bool write) {
    bool failed = ctx.ioStatus != 0 && ctx.ioStatus != IoEndOfFile;
    if (failed && ctx.settings.runIsGood) {
        std::string text;
        if (ctx.ioStatus == IoLinkNotFollowed) {
            const FileInfo& output = ctx.settings.runMode == RunMode::TextOutput ? ctx.textFile
                                                                                 : ctx.binaryFile;
            text = "Output file " + output.name + " is a link that may not be followed.";
        } else {
            text = write ? "Error writing output file" : "Error reading input file";
            if (ctx.ioStatus == IoNotAFileName) {
                text += " (not a file name)";
            } else {
                int streamError = write ? ctx.stream.writeError() : ctx.stream.readError();
                text += ioFailureReason(ctx.platform, ctx.ioStatus, streamError);
            }
            if (isDamagedStatus(ctx.ioStatus)) text += "; the file may be damaged";
        }
        reportMessage(ctx, MessageKind::Error, text, 0, 0);
    }
    if (failed) ctx.settings.runIsGood = false;
}

void setMessagePrefix(Settings& settings, std::string_view name) {
    if (name.size() <= kMaxPrefixLength) settings.messagePrefix = name;
}

}  // namespace olvx
