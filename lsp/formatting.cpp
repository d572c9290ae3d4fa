// Layout of the user's tokens, line by line, checked against the compiler before it is offered.
#include "formatting.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace olvx::lsp {
namespace {

/// The only bytes the layout removes or adds between tokens.
bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

// True for empty text as well, so an absent gap and a missing tail both pass as blank.
bool onlySpaces(std::string_view text) {
    return std::all_of(text.begin(), text.end(), isSpace);
}

/// The line end of `line`: CR LF, LF, or nothing for a last line without one.
std::string_view lineEnd(const Document& document, std::size_t line) {
    if (line + 1 >= document.lineCount()) return {};
    const std::size_t start = document.lineStart(line);
    const std::size_t next = document.lineStart(line + 1);
    // The line's own text excludes its line end, so the difference is the length of that end: a
    // line "ab" at byte 0 with the next line at byte 4 leaves 2, which is CR LF.
    return next - start - document.line(line).size() == 2 ? "\r\n" : "\n";
}

/// One piece of a laid-out line: tokens that touch, which stay together.
struct Piece {
    std::string_view text;
};

// Works on one line at a time and hands back the unchanged content whenever it declines, which
// formatDocument then sees as no edit. It keeps references to the document and its tokens, so both
// must outlive it and belong together.
class LineLayout {
  public:
    // The 1-based column becomes a count of blanks: 9 gives 8, and anything below 2 gives 1. The
    // width is raised to at least 1 before the cast, so a negative setting cannot turn into a huge
    // unsigned one.
    LineLayout(const Document& document, const MacroText& macros, const Layout& layout)
        : document_(document),
          macros_(macros),
          indent_(std::max(layout.indent, 2) - 1),
          width_(static_cast<std::size_t>(std::max(layout.lineWidth, 1))) {}

    /// The laid-out text of `line` whose tokens are `first` to `last` (exclusive), or the line
    /// as it is.
    std::string line(std::size_t line, std::size_t first, std::size_t last) const {
        const std::string_view content = document_.line(line);
        // A line of blanks alone becomes empty; bytes that belong to no token are left alone.
        if (first == last) return onlySpaces(content) ? std::string() : std::string(content);
        const Token& head = macros_.tokens[first];
        // Measured from line start to line start, so the line end counts towards the limit too.
        const std::size_t physical =
            (line + 1 < document_.lineCount() ? document_.lineStart(line + 1)
                                              : document_.text().size()) -
            document_.lineStart(line);
        if (head.definition < 0 || physical > kMaxTextLineLength) return std::string(content);
        for (std::size_t i = first; i < last; ++i) {
            if (macros_.tokens[i].kind == ScanKind::Skipped) return std::string(content);
        }
        std::vector<Piece> pieces;
        std::size_t at = 0;  // bytes of the line taken
        std::size_t i = first;
        const Definition& definition =
            macros_.definitions[static_cast<std::size_t>(head.definition)];
        const bool startsDefinition = definition.firstLine == line && first == definition.keyToken;
        if (head.begin == 0) {
            if (!startsDefinition) return std::string(content);  // column 1 of a body line
            // The key spec is every byte up to the first blank, whatever tokens it holds.
            at = std::min(content.find_first_of(" \t"), content.size());
            while (i < last && macros_.tokens[i].begin < at) {
                // A token that straddles the first blank would be split between key spec and body,
                // so the line stays as it is.
                if (macros_.tokens[i].end > at) return std::string(content);
                ++i;
            }
            pieces.push_back({content.substr(0, at)});
        } else if (!onlySpaces(content.substr(0, head.begin))) {
            return std::string(content);
        }
        for (; i < last; ++i) {
            const Token& token = macros_.tokens[i];
            // `at` is the end of what has been taken, so the gap is exactly the bytes no token
            // covers. Anything but blanks there would be lost by the join.
            const std::string_view gap = content.substr(at, token.begin - at);
            if (!onlySpaces(gap)) return std::string(content);
            if (gap.empty() && !pieces.empty()) {
                // Tokens that touch stay touching.
                Piece& previous = pieces.back();
                // Pieces are views into `content`, so the pointer difference gives the piece's
                // start and the view can be widened without copying: tokens at bytes 4-7 and 7-9
                // become one piece 4-9.
                previous.text = content.substr(
                    static_cast<std::size_t>(previous.text.data() - content.data()),
                    token.end - static_cast<std::size_t>(previous.text.data() - content.data()));
            } else {
                pieces.push_back({content.substr(token.begin, token.end - token.begin)});
            }
            at = token.end;
        }
        // Blanks after the last token are dropped; any other byte there keeps the line unchanged.
        if (!onlySpaces(content.substr(at))) return std::string(content);
        return join(pieces, head.begin == 0, lineEnd(document_, line));
    }

  private:
    // Fills lines greedily: a piece goes on the current line if it fits, otherwise on a new one
    // behind the margin. `lineStart` is the offset in `out` of the line being filled, from which
    // the column is counted in bytes.
    std::string join(const std::vector<Piece>& pieces, bool keySpec, std::string_view eol) const {
        const std::string margin(indent_, ' ');
        std::string out;
        std::size_t lineStart = 0;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const Piece& piece = pieces[k];
            if (k == 0) {
                if (!keySpec) out = margin;
                out.append(piece.text);
                continue;
            }
            const std::size_t column = out.size() - lineStart;
            // With 8 blanks of indent, a key spec of 3 bytes is followed by 5 blanks and one of 8
            // bytes or more by a single blank. The width is not consulted here, so this item stays
            // beside its key spec however long it is.
            if (k == 1 && keySpec) {
                // The first item follows the key spec at the body's column, or one blank on.
                out.append(column < indent_ ? indent_ - column : 1, ' ');
                out.append(piece.text);
                continue;
            }
            // The 1 is the separating blank. At width 80 and column 74, a piece of 5 bytes still
            // fits and one of 6 moves down. A piece wider than the line is never cut; it overruns
            // on a line of its own.
            if (column + 1 + piece.text.size() > width_) {
                // Breaks repeat the line end of the line being split, so a CR LF line stays CR LF;
                // a last line without one gets LF.
                out.append(eol.empty() ? std::string_view("\n") : eol);
                lineStart = out.size();
                out.append(margin);
            } else {
                out.push_back(' ');
            }
            out.append(piece.text);
        }
        return out;
    }

    const Document& document_;
    const MacroText& macros_;
    std::size_t indent_;
    std::size_t width_;
};

// A token without its position, so that two texts compare equal when only the places differ.
// `text` views the scanned string, which must stay alive during the comparison.
struct TokenText {
    ScanKind kind;
    std::string_view text;
    bool operator==(const TokenText&) const = default;
};

std::vector<TokenText> tokenTexts(std::string_view text, const ScanOptions& options) {
    std::vector<TokenText> out;
    for (const ScannedToken& t : scanTokens(text, options))
        out.push_back({t.kind, text.substr(t.offset, t.length)});
    return out;
}

// Comparing these strings also covers bytes that lie in no token, which the token comparison would
// not notice.
std::string withoutSpacing(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (!isSpace(c) && c != '\r' && c != '\n') out.push_back(c);
    }
    return out;
}

// Messages are compared pairwise, so a different order counts as a change. Only code, severity and
// wording matter.
bool sameMessages(const CompileResult& a, const CompileResult& b) {
    if (a.diagnostics.size() != b.diagnostics.size()) return false;
    for (std::size_t i = 0; i < a.diagnostics.size(); ++i) {
        if (a.diagnostics[i].code != b.diagnostics[i].code ||
            a.diagnostics[i].severity != b.diagnostics[i].severity ||
            a.diagnostics[i].message != b.diagnostics[i].message)
            return false;
    }
    return true;
}

}  // namespace

// Needs the edits in ascending line order with one per line, because each copy runs from the end
// of the previous edit to the start of the next. Copying resumes right after the old line's
// content, so its line end is carried over from the document.
std::string applyLineEdits(const Document& document, const std::vector<LineEdit>& edits) {
    const std::string& text = document.text();
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (const LineEdit& edit : edits) {
        const std::size_t start = document.lineStart(edit.line);
        out.append(text, copied, start - copied);
        out.append(edit.text);
        copied = start + document.line(edit.line).size();
    }
    out.append(text, copied, std::string::npos);
    return out;
}

FormatResult formatDocument(const Document& document, const MacroText& macros, const Layout& layout,
                            const CompileOptions& compile, std::size_t firstLine,
                            std::size_t lastLine) {
    FormatResult result;
    const std::string& text = document.text();
    const CompileResult before = compileText(text, compile);
    if (!before.ok) {
        result.refusal = "The macros were not formatted: the text has errors.";
        return result;
    }
    lastLine = std::min(lastLine, document.lineCount() - 1);
    const LineLayout lines(document, macros, layout);
    std::size_t token = 0;
    for (std::size_t line = 0; line <= lastLine; ++line) {
        const std::size_t first = token;
        while (token < macros.tokens.size() && macros.tokens[token].line == line) ++token;
        if (line < firstLine) continue;
        std::string laidOut = lines.line(line, first, token);
        if (laidOut != document.line(line)) result.edits.push_back({line, std::move(laidOut)});
    }
    if (result.edits.empty()) {
        result.formatted = true;
        return result;
    }
    const ScanOptions scan{compile.utf8};
    const std::vector<TokenText> tokens = tokenTexts(text, scan);
    const std::string characters = withoutSpacing(text);
    // Tests a set of edits as a whole against the original's bytes, messages, tokens and
    // characters. One compile per call makes this the costly step.
    const auto passes = [&](const std::vector<LineEdit>& edits) {
        const std::string after = applyLineEdits(document, edits);
        const CompileResult check = compileText(after, compile);
        return check.binary == before.binary && check.ok == before.ok &&
               sameMessages(before, check) && tokenTexts(after, scan) == tokens &&
               withoutSpacing(after) == characters;
    };
    if (passes(result.edits)) {
        result.formatted = true;
        return result;
    }
    // Some line does not lay out safely: keep the halves that do, down to single lines, and
    // leave the others as written.
    std::vector<LineEdit> accepted;
    const auto merged = [&](std::size_t from, std::size_t to) {
        std::vector<LineEdit> trial = accepted;
        trial.insert(trial.end(), result.edits.begin() + static_cast<std::ptrdiff_t>(from),
                     result.edits.begin() + static_cast<std::ptrdiff_t>(to));
        // applyLineEdits depends on this order.
        std::sort(trial.begin(), trial.end(),
                  [](const LineEdit& a, const LineEdit& b) { return a.line < b.line; });
        return trial;
    };
    // Each check compiles the whole text: past this many, what is left stays as written.
    int checksLeft = 256;
    // Halves a failing range until the offending lines stand alone, testing each range together
    // with what is already accepted. With edits 0-7 and only 5 failing, it accepts 0-3, rejects
    // 4-7 and 4-5, accepts 4, rejects 5 and accepts 6-7: six checks.
    const auto tryAdd = [&](const auto& self, std::size_t from, std::size_t to) -> void {
        // An empty range returns before the counter is touched, so it costs no check.
        if (from == to || checksLeft-- <= 0) return;
        std::vector<LineEdit> trial = merged(from, to);
        if (passes(trial)) {
            // The whole trial replaces the accepted set, so the final set has itself passed the
            // check.
            accepted = std::move(trial);
            return;
        }
        if (to - from == 1) return;
        const std::size_t middle = from + (to - from) / 2;
        self(self, from, middle);
        self(self, middle, to);
    };
    const std::size_t count = result.edits.size();
    // Begins with the halves because the full set has just failed.
    tryAdd(tryAdd, 0, count / 2);
    tryAdd(tryAdd, count / 2, count);
    // Counts both the lines that failed and those never reached once the checks ran out.
    result.keptAsWritten = count - accepted.size();
    result.edits = std::move(accepted);
    result.formatted = true;
    return result;
}

}  // namespace olvx::lsp
