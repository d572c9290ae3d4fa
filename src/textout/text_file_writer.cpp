// A binary macro file's records written as a text macro file.
#include "textout/text_file_writer.h"

#include "diag/printable_name.h"
#include "format/macro_decoder.h"
#include "textout/display_names.h"
#include "textout/macro_text_writer.h"

namespace olvx {
namespace {

/// The line on which the first macro of a new text file begins, after the header comment.
constexpr std::uint16_t kFirstLineAfterHeader = 4;

/// Three comment lines that name the binary macro file.
void writeHeaderComment(TextOutput& out, std::string_view sourceName) {
    const std::string_view lineEnd = lineEndText(out.layout.lfLineEnds);
    writeChecked(out, "*");
    writeChecked(out, lineEnd);
    writeChecked(out, "* Converted by ");
    writeChecked(out, kProgramName);
    writeChecked(out, " from: ");
    writeChecked(out, printableName(sourceName));
    writeChecked(out, lineEnd);
    writeChecked(out, "*");
    writeChecked(out, lineEnd);
}

}  // namespace

void writeTextFile(std::span<const std::uint8_t> data, const LayoutOptions& options,
                   const TextFileStart& start, Reporter& reporter, TextSink& sink,
                   std::span<const std::string> notes) {
    // The tables and the layout belong to this text alone.
    DisplayNames names;
    buildDisplayNames(options, names);
    TextOutput out(sink, reporter, normaliseLayout(options));
    if (start.append) {
        out.at.line = 1;
    } else {
        writeHeaderComment(out, start.sourceName);
        out.at.line = kFirstLineAfterHeader;
    }

    // The data has passed the checks, so the records fill it; a record that overruns it all
    // the same ends the walk rather than the reading.
    RecordDecoder records(data);
    MacroFileRecord record;
    for (std::size_t i = 0; reporter.runIsGood() && records.next(record); ++i) {
        if (i < notes.size()) {
            writeChecked(out, "* ");
            writeChecked(out, notes[i]);
            writeLineEnd(out);
        }
        writeMacroText(out, names, record);
    }
    flushLine(out);
}

}  // namespace olvx
