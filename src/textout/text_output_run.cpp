// The text output run: load the binary macro file, then write every record as text.
#include "textout/text_output_run.h"

#include <string_view>

#include "binfile/macro_loader.h"
#include "diag/reporter.h"
#include "driver/run_flow.h"
#include "fileio/io_status.h"
#include "textout/display_names.h"
#include "textout/macro_text_writer.h"
#include "textout/output_layout.h"

namespace olvx {
namespace {

/// The line on which the first macro of a new text file begins, after the header comment.
constexpr std::uint16_t kFirstLineAfterHeader = 4;

/// Writes the text with the write check, so that no later write hides a failure.
void put(RunContext& ctx, std::string_view text) {
    ctx.stream.writeText(text);
    checkIo(ctx, true);
}

/// Three comment lines that name the binary macro file by its resolved name.
void writeHeaderComment(RunContext& ctx) {
    constexpr std::string_view kLineEnd = "\r\n";
    put(ctx, "*");
    put(ctx, kLineEnd);
    put(ctx, "* Converted by OLVX from: ");
    put(ctx, ctx.binaryFile.name);
    put(ctx, kLineEnd);
    put(ctx, "*");
    put(ctx, kLineEnd);
}

/// Hands every record of the image, in file order, to the writer while runIsGood is set.
void writeRecords(RunContext& ctx, OutputLayout& layout, const DisplayNames& names) {
    const MacroImage& image = ctx.image;
    const std::span<const std::uint8_t> data(image.bytes.data(), image.size);
    std::size_t offset = kHeaderSize;
    while (ctx.settings.runIsGood && offset < data.size()) {
        // The loader has checked that the records fill the data exactly; a record that
        // overruns it all the same ends the walk rather than the reading.
        if (data.size() - offset < kRecordHeaderSize) break;
        const std::size_t length = readWord(data, offset);
        const std::size_t bodyStart = offset + kRecordHeaderSize;
        if (length > data.size() - bodyStart) break;
        const MacroFileRecord record{readWord(data, offset + 2), readWord(data, offset + 4),
                                     data.subspan(bodyStart, length)};
        writeMacroText(ctx, layout, names, record);
        offset = bodyStart + length;
    }
}

}  // namespace

void runTextOutput(RunContext& ctx) {
    Settings& s = ctx.settings;
    loadBinaryMacroFile(ctx);
    if (s.runIsGood) {
        const char mode = s.append && ctx.textFile.exists ? 'a' : 'w';
        ctx.ioStatus = hostStatus(openFile(ctx.platform, ctx.textFile.name, mode, ctx.textHandle));
        checkIo(ctx, true);
    }
    if (s.runIsGood) {
        ctx.stream.beginWriting(ctx.textHandle);
        // The tables and the layout belong to this run alone.
        DisplayNames names;
        buildDisplayNames(s, names);
        OutputLayout layout;
        normaliseLayout(s, layout);
        if (s.append) {
            // Positions count lines of the appended text, from its first line.
            s.currentLine = 1;
        } else {
            writeHeaderComment(ctx);
            s.currentLine = kFirstLineAfterHeader;
        }
        checkIo(ctx, true);
        writeRecords(ctx, layout, names);
    }
    closeFiles(ctx);
}

}  // namespace olvx
