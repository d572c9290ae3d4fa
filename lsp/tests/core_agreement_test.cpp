// The server's view of a text against the compiler's: the tokens it places on the document's
// lines, the messages it places on them, and formatting, over every byte value, generated files
// and the hand-written examples.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "formatting.h"
#include "macro_text.h"
#include "reliability/macro_generator.h"
#include "reliability/roundtrip_check.h"

namespace olvx::lsp {
namespace {

CompileOptions everyWarning() {
    CompileOptions options;
    options.warningLimit = 32767;
    return options;
}

/// The end of the key spec of the definition of `token` when it is on the token's line, else 0
/// (a key spec may begin inside a line, after the part the reader takes at once).
std::size_t keySpecEndOf(const Document& document, const MacroText& macros, const Token& token) {
    if (token.definition < 0) return 0;
    const Definition& d = macros.definitions[static_cast<std::size_t>(token.definition)];
    const Token& key = macros.tokens[d.keyToken];
    if (key.line != token.line) return 0;
    const std::string_view content = document.line(token.line);
    return std::min(content.find_first_of(" \t", key.begin), content.size());
}

/// Checks that the server's tokens are the core's, placed on the right lines, and that the
/// compiler's messages about single tokens fall on tokens of the kind they speak of.
void expectAgreement(const std::string& text, const std::string& what) {
    // Positions in bytes, so that they compare with the tokens' offsets whatever the bytes.
    const Document document(text, PositionEncoding::Utf8);
    const MacroText macros = scanMacroText(document);
    const std::vector<ScannedToken> core = scanTokens(text);
    ASSERT_EQ(macros.tokens.size(), core.size()) << what;
    for (std::size_t i = 0; i < core.size(); ++i) {
        const Token& t = macros.tokens[i];
        ASSERT_EQ(t.kind, core[i].kind) << what << " token " << i;
        ASSERT_EQ(document.lineStart(t.line) + t.begin, core[i].offset) << what << " token " << i;
        ASSERT_EQ(t.end - t.begin, core[i].length) << what << " token " << i;
    }

    const Analysis analysis = analyze(document, macros, everyWarning());
    int firstErrorLine = 1 << 30;
    for (const PlacedDiagnostic& d : analysis.diagnostics) {
        if (d.severity == Severity::Error && d.range.start.line < firstErrorLine)
            firstErrorLine = static_cast<int>(d.range.start.line);
    }
    const auto tokenOf = [&](const PlacedDiagnostic& d) -> const Token* {
        const long index = macros.tokenAt(static_cast<std::size_t>(d.range.start.line),
                                          static_cast<std::size_t>(d.range.start.character));
        return index < 0 ? nullptr : &macros.tokens[static_cast<std::size_t>(index)];
    };
    std::vector<const Token*> warnedNames;
    for (const PlacedDiagnostic& d : analysis.diagnostics) {
        const Token* token = tokenOf(d);
        const std::string where = what + ": " + d.message + " at " +
                                  std::to_string(d.range.start.line) + ":" +
                                  std::to_string(d.range.start.character);
        switch (d.code) {
            case DiagnosticCode::UnknownCommand:
                // A single character other than `&` that names nothing is a punctuation token
                // to the scanner and an unknown command to the compiler.
                ASSERT_NE(token, nullptr) << where;
                EXPECT_TRUE(token->kind == ScanKind::UnknownName ||
                            (token->kind == ScanKind::Punctuation &&
                             MacroText::textOf(document, *token) != "&"))
                    << where << " kind " << static_cast<int>(token->kind);
                EXPECT_EQ(d.range.end.character, static_cast<long long>(token->end)) << where;
                warnedNames.push_back(token);
                break;
            case DiagnosticCode::LabelNotFound:
                ASSERT_NE(token, nullptr) << where;
                EXPECT_EQ(token->kind, ScanKind::LabelRef) << where;
                break;
            case DiagnosticCode::UnclosedString: {
                bool found = false;
                for (const Token& t : macros.tokens)
                    found |= t.line == static_cast<std::size_t>(d.range.start.line) &&
                             t.kind == ScanKind::String && t.unclosed;
                EXPECT_TRUE(found) << where;
                break;
            }
            default:
                break;
        }
    }
    // Every name of a body the compiler read draws its warning.
    for (const Token& t : macros.tokens) {
        if (t.kind != ScanKind::UnknownName || static_cast<int>(t.line) >= firstErrorLine) continue;
        if (t.begin < keySpecEndOf(document, macros, t)) continue;
        EXPECT_NE(std::find(warnedNames.begin(), warnedNames.end(), &t), warnedNames.end())
            << what << ": no warning for " << MacroText::textOf(document, t) << " at line "
            << t.line << " col " << t.begin << " " << [&] {
                   std::string all;
                   for (const PlacedDiagnostic& d : analysis.diagnostics)
                       all += std::to_string(d.range.start.line) + ":" +
                              std::to_string(d.range.start.character) + " " + d.message + "\n";
                   return all;
               }();
    }
}

TEST(CoreAgreement, EveryByteValueInEveryPlace) {
    for (int b = 0; b < 256; ++b) {
        const std::string c(1, static_cast<char>(b));
        const std::string texts[] = {
            "f1 Copy x" + c + "y Paste\n",
            "f1 Copy " + c + " Paste\n   Cut" + c + "\n",
            c + "f1 Copy\nf2" + c + "f3 Paste\n",
            "f1 \"a" + c + "b\" 'c" + c + "\nf2 isCurrChar '" + c + "' Copy\n",
            "  " + c + "\nf1 Jump " + c + "x x: Copy &" + c + "\n" + c + "Paste\n",
            "f1 #" + c + " \\1" + c + " 3" + c + " Copy\r\n* " + c + "\r\n",
        };
        for (const std::string& text : texts) expectAgreement(text, "byte " + std::to_string(b));
    }
}

/// A generated binary macro file written as text with random switches, then with random bytes
/// and words put in: the writer's text, and text no writer would make.
std::string generatedText(std::uint64_t seed, bool mangle) {
    reliability::Random random(seed);
    const reliability::Layout layout = reliability::randomLayout(random);
    const std::string binary =
        reliability::buildMacroFile(reliability::randomMacroFile(random, layout));
    std::string text = writeText(std::vector<std::uint8_t>(binary.begin(), binary.end()),
                                 reliability::textOptions(layout))
                           .text;
    if (!mangle || text.empty()) return text;
    static const std::vector<std::string> kWords = {"Bogus", "Jump", " ", "\"", "'", "&",
                                                    "\n",    "x:",   "#", "9",  "*", "isCurrChar"};
    for (int k = random.between(1, 12); k > 0; --k) {
        const std::size_t at =
            static_cast<std::size_t>(random.below(static_cast<int>(text.size())));
        if (random.chance(50))
            text.insert(at, 1, static_cast<char>(random.below(256)));
        else
            text.insert(at, random.pick(kWords));
    }
    return text;
}

TEST(CoreAgreement, GeneratedFiles) {
    for (std::uint64_t seed = 1; seed <= 120; ++seed) {
        expectAgreement(generatedText(seed, false), "seed " + std::to_string(seed));
        expectAgreement(generatedText(seed, true), "mangled seed " + std::to_string(seed));
    }
}

/// Formats `text`, checks what formatting promises and returns the formatted text.
std::string expectLaidOut(const std::string& text, const Layout& layout, const std::string& what) {
    const Document document(text);
    const MacroText macros = scanMacroText(document);
    const FormatResult result = formatDocument(document, macros, layout, everyWarning());
    const CompileResult before = compileText(text, everyWarning());
    if (!before.ok) {
        EXPECT_FALSE(result.formatted) << what;
        return text;
    }
    EXPECT_TRUE(result.formatted) << what << ": " << result.refusal;
    const std::string after = applyLineEdits(document, result.edits);
    EXPECT_EQ(compileText(after, everyWarning()).binary, before.binary) << what;
    // Every token as written, in the same order.
    const std::vector<ScannedToken> a = scanTokens(text);
    const std::vector<ScannedToken> b = scanTokens(after);
    EXPECT_EQ(a.size(), b.size()) << what;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        EXPECT_EQ(text.substr(a[i].offset, a[i].length), after.substr(b[i].offset, b[i].length))
            << what << " token " << i;
    }
    // Formatting twice changes nothing.
    const Document again(after);
    const FormatResult second = formatDocument(again, scanMacroText(again), layout, everyWarning());
    EXPECT_TRUE(second.formatted && second.edits.empty()) << what << "\n" << after;
    return after;
}

/// `text` with the spaces between tokens and before body lines changed at random.
std::string respaced(const std::string& text, reliability::Random& random) {
    std::string out;
    std::size_t copied = 0;
    for (const ScannedToken& t : scanTokens(text)) {
        const std::string gap = text.substr(copied, t.offset - copied);
        const bool spaces = !gap.empty() && gap.find_first_not_of(" \t") == std::string::npos;
        if (spaces) {
            for (int k = random.between(1, 4); k > 0; --k)
                out.push_back(random.chance(20) ? '\t' : ' ');
        } else {
            out += gap;
        }
        out += text.substr(t.offset, t.length);
        copied = t.offset + t.length;
    }
    return out + text.substr(copied);
}

TEST(Formatting, GeneratedFilesKeepTheirBytesAndTokens) {
    for (std::uint64_t seed = 1; seed <= 120; ++seed) {
        reliability::Random random(seed * 7);
        Layout layout;
        layout.indent = random.between(-2, 20);
        layout.lineWidth = random.chance(20) ? random.between(-1, 10) : random.between(20, 120);
        const std::string what = "seed " + std::to_string(seed);
        const std::string text = generatedText(seed, false);
        expectLaidOut(text, layout, what);
        expectLaidOut(respaced(text, random), layout, what + " respaced");
        expectLaidOut(generatedText(seed, true), layout, what + " mangled");
    }
}

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

TEST(Formatting, TheExamplesAndTheTutorial) {
    const std::string examples = fileText(std::string(OLVX_SOURCE_DIR) + "/examples/macros.txt");
    ASSERT_FALSE(examples.empty());
    // The tutorial's macros as the README shows them, indented by four.
    const std::string readme = fileText(std::string(OLVX_SOURCE_DIR) + "/README.md");
    const std::size_t from = readme.find("    * hello.txt");
    ASSERT_NE(from, std::string::npos);
    std::string tutorial;
    std::istringstream lines(readme.substr(from, readme.find("\nCompile it", from) - from));
    for (std::string line; std::getline(lines, line);)
        tutorial += (line.size() > 4 ? line.substr(4) : "") + "\n";
    for (const std::string& text : {examples, tutorial}) {
        for (int width : {20, 80}) {
            Layout layout;
            layout.lineWidth = width;
            const std::string after = expectLaidOut(text, layout, text.substr(0, 20));
            EXPECT_NE(after.find("CursorDown 3"), std::string::npos);
            EXPECT_EQ(after.find("MacroBegin BegLine \"Hello"), std::string::npos);
        }
    }
}

TEST(Formatting, KeepsEveryCharacterCodeAsWritten) {
    // A code of 128 to 255 has no form the client's UTF-8 text could carry as the editor's
    // byte: it must stay `#n`, and the text must compile to the same byte.
    for (int code = 0; code < 256; ++code) {
        const std::string text = "f1   #" + std::to_string(code) + "   CursorDown \"\xC3\xA9\"\n";
        const Document document(text);
        const FormatResult result =
            formatDocument(document, scanMacroText(document), Layout{}, CompileOptions{});
        ASSERT_TRUE(result.formatted) << code << ": " << result.refusal;
        ASSERT_EQ(result.edits.size(), 1u) << code;
        EXPECT_EQ(result.edits[0].text,
                  "f1      #" + std::to_string(code) + " CursorDown \"\xC3\xA9\"")
            << code;
        const std::vector<std::uint8_t> binary =
            compileText(applyLineEdits(document, result.edits)).binary;
        EXPECT_EQ(binary, compileText(text).binary) << code;
    }
}

TEST(Formatting, LeavesWhatItCannotSafelyTouch) {
    const struct {
        std::string text;
        std::string laidOut;
    } cases[] = {
        // Lines before the first definition, comments in column 1, a column-1 token of a
        // continued line and bytes between tokens other than spaces and tabs stay as written.
        {"   stray  words\n* a   comment\nf1  Copy &\nPaste   Cut\n",
         "   stray  words\n* a   comment\nf1      Copy &\nPaste   Cut\n"},
        {"f1 Copy\x0B  Paste\n", "f1 Copy\x0B  Paste\n"},
        // Tokens that touch stay touching; an empty line inside a body stays.
        {"f1 CursorDown(5)  Copy\n\n    Paste\n", "f1      CursorDown(5) Copy\n\n        Paste\n"},
        // A line longer than the reader takes is not touched.
        {"f1  \"" + std::string(1100, 'x') + "\"\n", "f1  \"" + std::string(1100, 'x') + "\"\n"},
        // Trailing blanks go.
        {"f1 Copy   \t\n", "f1      Copy\n"},
    };
    for (const auto& c : cases) {
        const Document document(c.text);
        const FormatResult result =
            formatDocument(document, scanMacroText(document), Layout{}, everyWarning());
        ASSERT_TRUE(result.formatted) << c.text << ": " << result.refusal;
        EXPECT_EQ(applyLineEdits(document, result.edits), c.laidOut);
    }
}

}  // namespace
}  // namespace olvx::lsp
