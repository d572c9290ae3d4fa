// Writes the reference of commands and keys from the tables: docs/reference.md, and the two
// lists inside the olvx-macros(5) manual page. The build runs it, and a test compares its
// output with the files in the repository, so that the documents cannot drift from the tables.
//
//   olvx_reference markdown OUT
//   olvx_reference man PAGE OUT     (PAGE with its lists replaced)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "vocab/reference_list.h"

namespace {

using olvx::CommandOperand;

std::string_view followedBy(CommandOperand operand) {
    switch (operand) {
        case CommandOperand::Character:
            return "a character";
        case CommandOperand::Label:
            return "a label";
        case CommandOperand::None:
            break;
    }
    return "nothing";
}

/// A Markdown code span for `text`, which may itself hold a backtick.
std::string codeSpan(std::string_view text) {
    const bool hasBacktick = text.find('`') != std::string_view::npos;
    std::string span = hasBacktick ? "`` " : "`";
    span.append(text);
    span.append(hasBacktick ? " ``" : "`");
    return span;
}

std::string markdown() {
    const auto commands = olvx::commandList();
    const auto keys = olvx::keyList();
    std::ostringstream out;
    out << "# OLVX reference: command names and key names\n"
           "\n"
           "<!-- Written by tools/olvx_reference from the tables in src/vocab; do not edit.\n"
           "     `make reference` writes it again, and the test reference_docs fails when it\n"
           "     differs from what the build produces. -->\n"
           "\n"
           "These are the names a text macro file may use (see olvx-macros(5) for the\n"
           "language). `olvx --list-commands` and `olvx --list-keys` print the same lists.\n"
           "\n"
           "## Commands\n"
           "\n"
           "Command names are taken without regard to case, and an underscore after the\n"
           "first character is ignored: `CursorDown`, `cursordown` and `Cursor_Down` are one\n"
           "command. The opcode is the byte that stands for the command in a macro body.\n"
           "\"Followed by\" is what the command takes after it: a character (in the body,\n"
           "the byte after the opcode) or a label (in the body, a two-byte jump offset).\n"
           "`InputCh` is how a string stores each of its characters; written by name, it\n"
           "is allowed only as the first item of a macro.\n"
           "\n"
        << commands.size()
        << " commands, in the table's order:\n"
           "\n"
           "| Name | Opcode | Followed by |\n"
           "|---|---:|---|\n";
    for (const auto& item : commands) {
        out << "| " << codeSpan(item.name) << " | " << static_cast<unsigned>(item.opcode) << " | "
            << followedBy(item.operand) << " |\n";
    }
    out << "\n"
           "## Keys\n"
           "\n"
           "A key name is the key, with an optional prefix for the shift state: `#` Shift,\n"
           "`@` Alt, `^` Ctrl. Key names are taken without regard to case. A key spec that\n"
           "begins with a digit is a key code in decimal (`067` is `f9`).\n"
           "\n"
        << keys.size()
        << " keys, in the table's order:\n"
           "\n"
           "| Name | Code |\n"
           "|---|---:|\n";
    for (const auto& item : keys) {
        out << "| " << codeSpan(item.name) << " | " << item.code << " |\n";
    }
    return out.str();
}

/// `text` as roff prints it literally, safe at the start of a line or a table cell.
std::string roff(std::string_view text) {
    std::string out = "\\&";
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\e";
                break;
            case '-':
                out += "\\-";
                break;
            case '`':
                out += "\\(ga";
                break;
            case '\'':
                out += "\\(aq";
                break;
            case '^':
                out += "\\(ha";
                break;
            case '~':
                out += "\\(ti";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string manCommandTable() {
    std::ostringstream out;
    out << ".TS\n"
           "lb rb lb\n"
           "l r l.\n"
           "Name\tOpcode\tFollowed by\n";
    for (const auto& item : olvx::commandList()) {
        out << roff(item.name) << '\t' << static_cast<unsigned>(item.opcode) << '\t'
            << followedBy(item.operand) << '\n';
    }
    out << ".TE\n";
    return out.str();
}

std::string manKeyTable() {
    std::ostringstream out;
    out << ".TS\n"
           "lb rb\n"
           "l r.\n"
           "Name\tCode\n";
    for (const auto& item : olvx::keyList()) out << roff(item.name) << '\t' << item.code << '\n';
    out << ".TE\n";
    return out.str();
}

/// Replaces the lines between `begin` and `end` (the marker lines stay) with `body`. Returns
/// false when the markers are missing.
bool replaceBlock(std::string& page, std::string_view begin, std::string_view end,
                  const std::string& body) {
    const std::size_t first = page.find(begin);
    if (first == std::string::npos) return false;
    const std::size_t bodyStart = page.find('\n', first);
    const std::size_t last = page.find(end, first);
    if (bodyStart == std::string::npos || last == std::string::npos || last < bodyStart)
        return false;
    page.replace(bodyStart + 1, last - bodyStart - 1, body);
    return true;
}

bool readFile(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

bool writeFile(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

int usage() {
    std::cerr << "usage: olvx_reference markdown OUT\n"
                 "       olvx_reference man PAGE OUT\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string_view mode = argv[1];
    std::string text;
    const char* outPath = nullptr;
    if (mode == "markdown" && argc == 3) {
        text = markdown();
        outPath = argv[2];
    } else if (mode == "man" && argc == 4) {
        if (!readFile(argv[2], text)) {
            std::cerr << "olvx_reference: cannot read " << argv[2] << '\n';
            return 1;
        }
        if (!replaceBlock(text, ".\\\" BEGIN COMMAND LIST", ".\\\" END COMMAND LIST",
                          manCommandTable()) ||
            !replaceBlock(text, ".\\\" BEGIN KEY LIST", ".\\\" END KEY LIST", manKeyTable())) {
            std::cerr << "olvx_reference: " << argv[2] << " lacks the list markers\n";
            return 1;
        }
        outPath = argv[3];
    } else {
        return usage();
    }
    if (!writeFile(outPath, text)) {
        std::cerr << "olvx_reference: cannot write " << outPath << '\n';
        return 1;
    }
    return 0;
}
