// The line model of text output.
#include "textout/output_layout.h"

#include <algorithm>
#include <array>

#include "diag/reporter.h"

namespace olvx {
namespace {

constexpr char kBlank = ' ';
constexpr std::string_view kContinuationMark = " &";

/// The column as the signed 16-bit number that the fit test compares.
std::int16_t column(const Settings& settings) {
    return static_cast<std::int16_t>(settings.currentColumn);
}

void advanceColumn(Settings& settings, std::size_t count) {
    settings.currentColumn = static_cast<std::uint16_t>(settings.currentColumn + count);
}

void writeChecked(RunContext& ctx, std::string_view text) {
    ctx.stream.writeText(text);
    checkIo(ctx, true);
}

}  // namespace

void normaliseLayout(Settings& settings, OutputLayout& layout) {
    std::int16_t pad = static_cast<std::int16_t>(settings.indent - 1);
    if (pad < 0 || pad > kMaxPadColumn) pad = kFallbackPadColumn;
    settings.indent = pad;
    if (settings.lineWidth > kMaxLineWidth) settings.lineWidth = kMaxLineWidth;

    layout.padColumn = pad;
    layout.usableWidth = settings.continuation
                             ? static_cast<std::int16_t>(settings.lineWidth - kContinuationRoom)
                             : settings.lineWidth;
    layout.continuation = settings.continuation;
    layout.quote = settings.doubleQuotes ? '"' : '\'';
    layout.stringOpen = false;
}

void writeRaw(RunContext& ctx, std::string_view text) {
    writeChecked(ctx, text);
    advanceColumn(ctx.settings, text.size());
}

void writeItem(RunContext& ctx, std::string_view text) {
    if (ctx.settings.runIsGood) {
        writeChecked(ctx, std::string_view(&kBlank, 1));
        writeChecked(ctx, text);
    }
    advanceColumn(ctx.settings, text.size() + 1);
}

void writeQuote(RunContext& ctx, const OutputLayout& layout) {
    writeChecked(ctx, std::string_view(&layout.quote, 1));
    advanceColumn(ctx.settings, 1);
}

void padToIndent(RunContext& ctx, const OutputLayout& layout) {
    Settings& s = ctx.settings;
    const std::int16_t current = column(s);
    if (current >= layout.padColumn || !s.runIsGood) return;

    // At most kMaxPadColumn blanks: one write does them all.
    static constexpr std::array<char, kMaxPadColumn + 1> kBlanks = [] {
        std::array<char, kMaxPadColumn + 1> blanks{};
        blanks.fill(kBlank);
        return blanks;
    }();
    const auto count =
        std::min(static_cast<std::size_t>(layout.padColumn - current), kBlanks.size());
    writeChecked(ctx, std::string_view(kBlanks.data(), count));
    s.currentColumn = static_cast<std::uint16_t>(layout.padColumn);
}

void breakIfNoRoom(RunContext& ctx, OutputLayout& layout, std::int16_t length) {
    Settings& s = ctx.settings;
    const int current = column(s);
    if (current + length <= layout.usableWidth) return;
    if (current <= layout.padColumn) return;

    if (layout.stringOpen) writeQuote(ctx, layout);
    if (layout.continuation) writeChecked(ctx, kContinuationMark);
    ctx.stream.writeNewline();
    checkIo(ctx, true);
    s.currentLine = static_cast<std::uint16_t>(s.currentLine + 1);
    s.currentColumn = 1;
    padToIndent(ctx, layout);
    if (layout.stringOpen) {
        writeChecked(ctx, std::string_view(&kBlank, 1));
        advanceColumn(s, 1);
        writeQuote(ctx, layout);
    }
}

}  // namespace olvx
