// Writes the keyword lists of the editor files from the command and key tables, so that no
// editor file keeps a copy of its own: the Vim syntax and file type detection, the Emacs mode,
// and the TextMate grammar and file type detection of VS Code. Each file holds its lists between a
// line that says "BEGIN generated keywords" and one that says "END generated keywords" (the
// grammar, which is JSON, has two patterns rewritten instead).
//
// The kind of list follows from the file's name: .json the grammar, .js the VS Code extension's
// detection, .el the Emacs mode, ftdetect/olvx.vim Vim's detection, any other the Vim syntax.
//
//   olvx_editor_keywords FILE...          rewrites the lists in each FILE
//   olvx_editor_keywords --check FILE...  exits 1, naming each FILE whose lists are stale
#include <olvx/olvx.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kBegin = "BEGIN generated keywords";
constexpr std::string_view kEnd = "END generated keywords";

std::vector<std::string_view> commandNames(bool jumps) {
    std::vector<std::string_view> names;
    for (const olvx::CommandInfo& command : olvx::commandTable()) {
        if (command.name.empty()) continue;
        if ((command.operand == olvx::Operand::Label) == jumps) names.push_back(command.name);
    }
    // Longest first, so that an alternation takes a whole name before a shorter one it begins.
    std::stable_sort(names.begin(), names.end(),
                     [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
    return names;
}

/// The keys a key spec may name (the one the compiler refuses left out).
std::vector<std::string_view> keyNames() {
    std::vector<std::string_view> names;
    for (const olvx::KeyInfo& key : olvx::keyTable()) {
        if (olvx::nearestKey(key.name) == &key) names.push_back(key.name);
    }
    std::stable_sort(names.begin(), names.end(),
                     [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
    return names;
}

/// Every spelling of a command name as the compiler reads it: any case (the pattern is used
/// without regard to case), and any number of `_` after each character.
std::string spelled(std::string_view name) {
    std::string out;
    for (const char c : name) {
        out.push_back(c);
        out.append("_*");
    }
    return out;
}

std::string joined(const std::vector<std::string>& parts, std::string_view between) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out.append(between);
        out.append(parts[i]);
    }
    return out;
}

/// A key name in a Vim pattern that is read with \V (only the backslash is special), inside a
/// single-quoted Vim string (where a quote is doubled).
std::string vimVeryNomagic(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (c == '\\') out.push_back('\\');
        if (c == '\'') out.push_back('\'');
        out.push_back(c);
    }
    return out;
}

std::string vimSyntax() {
    std::vector<std::string> commands;
    for (const std::string_view name : commandNames(false)) commands.push_back(spelled(name));
    std::vector<std::string> jumps;
    for (const std::string_view name : commandNames(true)) jumps.push_back(spelled(name));
    return "syn match olvxCommand /\\c\\<\\%(" + joined(commands, "\\|") + "\\)\\>/\n" +
           "syn match olvxJump /\\c\\<\\%(" + joined(jumps, "\\|") +
           "\\)\\>/ nextgroup=olvxJumpLabel skipwhite skipnl\n";
}

std::string vimDetect() {
    std::vector<std::string> keys;
    for (const std::string_view name : keyNames()) keys.push_back(vimVeryNomagic(name));
    std::vector<std::string> commands;
    for (const std::string_view name : commandNames(false)) commands.push_back(std::string(name));
    for (const std::string_view name : commandNames(true)) commands.push_back(std::string(name));
    return "let s:olvx_first_definition = '\\V\\c\\^\\%(" + joined(keys, "\\|") +
           "\\)\\%(_\\S\\*\\)\\?\\s\\+\\%(\\%(" + joined(commands, "\\|") +
           "\\)\\>\\|\\[\"''#]\\)'\n";
}

/// A string in Emacs Lisp.
std::string elispString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

std::string emacs() {
    std::vector<std::string> commands;
    for (const std::string_view name : commandNames(false)) commands.push_back(spelled(name));
    std::vector<std::string> jumps;
    for (const std::string_view name : commandNames(true)) jumps.push_back(spelled(name));
    std::string out;
    out += "(defconst olvx-command-regexp\n  " +
           elispString("\\_<\\(?:" + joined(commands, "\\|") + "\\)\\_>") +
           "\n  \"Every spelling of a command name (matched without regard to case).\")\n";
    out += "(defconst olvx-jump-regexp\n  " +
           elispString("\\_<\\(?:" + joined(jumps, "\\|") + "\\)\\_>") +
           "\n  \"Every spelling of a jump, which a label follows.\")\n";
    out += "(defconst olvx-key-names\n  '(";
    std::size_t column = 4;
    bool first = true;
    for (const std::string_view name : keyNames()) {
        const std::string item = elispString(name);
        if (!first && column + item.size() + 1 > 96) {
            out += "\n    ";
            column = 4;
        } else if (!first) {
            out += " ";
            ++column;
        }
        out += item;
        column += item.size();
        first = false;
    }
    out += ")\n  \"The key names of a key spec, for completion.\")\n";
    return out;
}

/// A string in JavaScript.
std::string jsString(std::string_view text) {
    return elispString(text);  // the same escapes: a quote and a backslash
}

std::string javaScript() {
    std::string out = "const keyNames = [";
    bool first = true;
    for (const std::string_view name : keyNames()) {
        out += (first ? "" : ", ") + jsString(name);
        first = false;
    }
    out += "];\n// Every spelling of a command name, as patterns matched without regard to case.\n";
    out += "const commandNames = [";
    first = true;
    for (const bool jumps : {false, true}) {
        for (const std::string_view name : commandNames(jumps)) {
            out += (first ? "" : ", ") + jsString(spelled(name));
            first = false;
        }
    }
    return out + "];\n";
}

/// The TextMate grammar with its command and jump patterns written from the tables.
std::string textMate(const std::string& current) {
    nlohmann::ordered_json grammar = nlohmann::ordered_json::parse(current);
    const std::string word = "[#0-9:@A-Z\\\\^_a-z]";
    std::vector<std::string> commands;
    for (const std::string_view name : commandNames(false)) commands.push_back(spelled(name));
    std::vector<std::string> jumps;
    for (const std::string_view name : commandNames(true)) jumps.push_back(spelled(name));
    for (auto& pattern : grammar["repository"]["body"]["patterns"]) {
        if (pattern.value("name", "") == "support.function.command.olvx-macros") {
            pattern["match"] =
                "(?i)(?<!" + word + ")(?:" + joined(commands, "|") + ")(?!" + word + ")";
        } else if (pattern.contains("captures") && pattern["captures"].contains("1") &&
                   pattern["captures"]["1"].value("name", "") ==
                       "keyword.control.jump.olvx-macros") {
            pattern["match"] = "(?i)(?<!" + word + ")(" + joined(jumps, "|") + ")(?!" + word +
                               ")(?:\\s+(?![\\\"'&*])(" + word + "+|[^\\s\\\"'&*]))?";
        }
    }
    return grammar.dump(2) + "\n";
}

/// `current` with the text between its markers replaced by `lists`.
std::string withLists(const std::string& current, const std::string& lists, bool& found) {
    const std::size_t begin = current.find(kBegin);
    const std::size_t end = current.find(kEnd);
    found = begin != std::string::npos && end != std::string::npos && begin < end;
    if (!found) return current;
    const std::size_t from = current.find('\n', begin) + 1;
    const std::size_t to = current.rfind('\n', end) + 1;
    return current.substr(0, from) + lists + current.substr(to);
}

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--check")
            check = true;
        else
            files.push_back(arg);
    }
    int status = 0;
    for (const std::string& path : files) {
        const std::string current = fileText(path);
        if (current.empty()) {
            std::cerr << path << ": cannot be read\n";
            status = 1;
            continue;
        }
        std::string wanted;
        bool found = true;
        if (endsWith(path, ".json")) {
            wanted = textMate(current);
        } else if (endsWith(path, ".js")) {
            wanted = withLists(current, javaScript(), found);
        } else if (endsWith(path, ".el")) {
            wanted = withLists(current, emacs(), found);
        } else if (endsWith(path, "ftdetect/olvx.vim")) {
            wanted = withLists(current, vimDetect(), found);
        } else {
            wanted = withLists(current, vimSyntax(), found);
        }
        if (!found) {
            std::cerr << path << ": no lines that say \"" << kBegin << "\" and \"" << kEnd
                      << "\"\n";
            status = 1;
            continue;
        }
        if (wanted == current) continue;
        if (check) {
            std::cerr << path
                      << ": its keyword lists differ from the tables (make editor-keywords)\n";
            status = 1;
            continue;
        }
        std::ofstream(path, std::ios::binary) << wanted;
        std::cout << "wrote " << path << "\n";
    }
    return status;
}
