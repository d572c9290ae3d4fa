// The seven kinds of large text, generated with a fixed pseudo-random sequence.
#include "text_kinds.h"

#include <cctype>
#include <cstdint>
#include <vector>

namespace olvx::bench {
namespace {

/// Commands that compile to their opcode alone wherever they stand.
constexpr std::array<std::string_view, 72> kPlainCommands = {
    "AddLine",
    "Align",
    "AltWordSet",
    "AsciiChart",
    "Backspace",
    "BegFile",
    "BegLine",
    "BegScreen",
    "CenterLine",
    "CloseWindow",
    "Copy",
    "CopyBlock",
    "CursorDown",
    "CursorLeft",
    "CursorRight",
    "CursorUp",
    "Cut",
    "DelCh",
    "DeleteBlock",
    "DelLine",
    "DelLtWord",
    "DelRtWord",
    "DelToEol",
    "DropAnchor",
    "DupLine",
    "EndFile",
    "EndLine",
    "EndPara",
    "EndScreen",
    "Escape",
    "Find",
    "FindReplace",
    "FirstNonWhite",
    "GetPrev",
    "GoBack",
    "GotoBlockBeg",
    "GotoLine",
    "HalfPgDn",
    "HalfPgUp",
    "InsertLine",
    "isBegLine",
    "isEmptyLine",
    "isEndLine",
    "JoinLine",
    "LineDown",
    "LineUp",
    "Lower",
    "MarkBlockBegin",
    "MarkBlockEnd",
    "MarkLine",
    "MarkWord",
    "Match",
    "MoveBlock",
    "NextPara",
    "PageDown",
    "PageUp",
    "Paste",
    "PrevPara",
    "RepeatFind",
    "Return",
    "SaveFile",
    "ScrollDown",
    "ScrollUp",
    "SetPrintBotMargin",
    "ShiftLeft",
    "SplitLine",
    "TabLt",
    "ToggleInsert",
    "ToggleSortCaseInsensitive",
    "UnmarkBlock",
    "WordLeft",
    "WordRight",
};

// The count must match the list: with fewer words the rest would be empty views that sentence
// could pick, and with more the array would not compile.
constexpr std::array<std::string_view, 34> kWords = {
    "the",    "quick", "brown", "fox",    "jumps",  "over",   "lazy",   "dog",    "macro",
    "cursor", "line",  "block", "word",   "screen", "file",   "window", "marks",  "moves",
    "next",   "copy",  "paste", "delete", "insert", "column", "page",   "search", "text",
    "types",  "each",  "and",   "then",   "back",   "to",     "start",
};

// Holds neither kind of quote mark, so that a slice of it can stand between either one. It must
// stay longer than 40 characters, the farthest start that stringText draws, since substr throws
// past the end.
constexpr std::string_view kProse =
    "Moves the cursor down one line and types the name again; the quick brown fox jumps over "
    "the lazy dog, 0123456789 times, & then some: (a, b) = [c; d] {e} <f> !? ~ % $ + =";

constexpr std::array<std::string_view, 12> kKeys = {
    "f1", "f2", "f3", "f10", "#f4", "#f12", "^f5", "^f11", "@f6", "@f9", "^a", "^k",
};

/// A fixed sequence of pseudo-random numbers (xorshift64*).
class Random {
  public:
    // The seed must not be 0: shifts and exclusive-ors of 0 give 0 again, so every number would be
    // 0.
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        // The product is only the result; state_ goes on without it.
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    /// A number from lo to hi, both included.
    int between(int lo, int hi) {
        // Needs lo <= hi; with hi one below lo the divisor would be 0. For between(2, 120) the
        // remainder modulo 119 is 0 to 118, which gives 2 to 120.
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    // chance(30) holds for 0 to 29 of the 100 values. It draws one number whatever the outcome.
    bool chance(int percent) { return between(0, 99) < percent; }
    template <typename T, std::size_t N>
    std::string_view pick(const std::array<T, N>& list) {
        return list[next() % N];
    }

  private:
    std::uint64_t state_;
};

/// Builds a text of whole definitions, line by line, with CR LF line ends.
class Text {
  public:
    // The extra room is for the overshoot: the generators ask full() only between definitions, or
    // between lines in lineComments, so the text may run past size. A longer overshoot just makes
    // the string grow.
    explicit Text(std::size_t size) : size_(size) { text_.reserve(size + 8192); }
    bool full() const { return text_.size() >= size_; }
    Text& put(std::string_view s) {
        text_ += s;
        return *this;
    }
    Text& put(int n) { return put(std::to_string(n)); }
    // Returns nothing, unlike put, so it can only close a chain.
    void end() { text_ += "\r\n"; }
    void keyColumn(std::string_view key) {
        text_ += key;
        // A key of 8 characters or more still gets one blank, so that it never touches what
        // follows: "f1" gets 6 blanks, "#f12_x" gets 2.
        text_.append(key.size() < 8 ? 8 - key.size() : 1, ' ');
    }
    // Leaves text_ moved from, so it must be the last call on a Text.
    std::string take() { return std::move(text_); }

  private:
    std::size_t size_;
    std::string text_;
};

/// A command name as people write it: mostly as listed, now and then in lower or upper case or
/// with underscores between its words.
std::string spelled(Random& r, std::string_view name) {
    // One roll picks the spelling: 70 in 100 as listed, 10 in lower case, 5 in upper case and 15
    // with underscores.
    int roll = r.between(0, 99);
    std::string out(name);
    if (roll < 70) return out;
    if (roll < 80) {
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (roll < 85) {
        for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else {
        // Keeps the first character, then puts '_' before each later capital: "DelToEol" becomes
        // "Del_To_Eol". The name must not be empty, or substr(1) would throw.
        out.resize(1);
        for (char c : name.substr(1)) {
            if (std::isupper(static_cast<unsigned char>(c))) out += '_';
            out += c;
        }
    }
    return out;
}

/// A word that looks like a command name but is none.
std::string unknownName(Random& r) {
    std::string name(r.pick(kPlainCommands));
    // Four in ten get a suffix ("CopyNow"), four in ten a prefix ("MyCopy"), and the rest lose
    // their last letter to a q ("Copq").
    int roll = r.between(0, 9);
    constexpr std::array<std::string_view, 6> suffixes = {"Now", "Twice", "X", "s", "2", "Fast"};
    constexpr std::array<std::string_view, 5> prefixes = {"My", "Old", "Do", "Re", "Un"};
    if (roll < 4) return name.append(r.pick(suffixes));
    if (roll < 8) return name.insert(0, r.pick(prefixes));
    // No name in kPlainCommands ends in q, so this always changes the name.
    name.back() = 'q';
    return name;
}

void sentence(Text& t, Random& r, int lo, int hi) {
    int n = r.between(lo, hi);
    for (int i = 0; i < n; ++i) {
        if (i > 0) t.put(" ");
        t.put(r.pick(kWords));
    }
}

void commentLine(Text& t, Random& r, bool indented) {
    // The star stands in column 1 or, indented, in column 9, where the commands of a body line
    // begin.
    t.put(indented ? "        * " : "* ");
    sentence(t, r, 6, 12);
    t.put(".");
    t.end();
}

void stringText(Text& t, Random& r, char quote) {
    std::size_t start = static_cast<std::size_t>(r.between(0, 40));
    std::size_t length = static_cast<std::size_t>(r.between(12, 48));
    std::string_view text = kProse.substr(start, length);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    t.put(text.empty() ? "text" : text);
    if (r.chance(30)) {
        // Two quote marks of the string's own kind go on each side of the word: with ' the text
        // ends in ''quoted'', and the caller then adds the closing mark.
        std::string q(2, quote);
        t.put(" ").put(q).put("quoted").put(q);
    }
}

void quoted(Text& t, Random& r) {
    // The same mark must go to stringText, which doubles it inside the string.
    char quote = r.chance(50) ? '"' : '\'';
    std::string q(1, quote);
    t.put(q);
    stringText(t, r, quote);
    t.put(q);
}

std::string key(std::size_t n, std::string_view second = "") {
    // The keys repeat after 12 definitions: key(13, "x") takes entry 1 and gives "f2_x".
    std::string k(kKeys[n % kKeys.size()]);
    if (!second.empty()) k.append("_").append(second);
    return k;
}

std::string lineComments(std::size_t size) {
    Text t(size);
    // Each generator has a fixed seed of its own, 1 to 7, so its text depends on the size alone.
    // Adding, dropping or reordering a draw changes all the text after it.
    Random r(1);
    t.put("* One definition of comments and unknown names, each line with a comment.").end();
    // The only line with a key in column 1. The later ones begin with a blank or a star, so the
    // text stays one definition at any size.
    t.put("f1      ").put(unknownName(r)).put(" * ");
    sentence(t, r, 4, 8);
    t.end();
    while (!t.full()) {
        // 0 gives a comment in column 1, 1 an indented one, and 2 or 3 a line of names with a
        // comment at its end.
        int roll = r.between(0, 3);
        if (roll < 2) {
            commentLine(t, r, roll == 1);
            continue;
        }
        t.put("       ");
        for (int i = r.between(1, 3); i > 0; --i) t.put(" ").put(unknownName(r));
        t.put(" * ");
        sentence(t, r, 4, 9);
        t.end();
    }
    return t.take();
}

std::string unknownNames(std::size_t size) {
    Text t(size);
    Random r(2);
    for (std::size_t n = 0; !t.full(); ++n) {
        t.keyColumn(key(n));
        for (int line = 0; line < 8; ++line) {
            if (line > 0) t.put("       ");
            // The count is drawn once, when the loop starts. Each name brings its own blank, so
            // after the 7 blanks above the first one stands in column 9.
            for (int i = r.between(4, 7); i > 0; --i) t.put(" ").put(unknownName(r));
            t.end();
        }
        t.end();
    }
    return t.take();
}

std::string knownCommands(std::size_t size) {
    Text t(size);
    Random r(3);
    for (std::size_t n = 0; !t.full(); ++n) {
        t.keyColumn(key(n, "x"));
        for (int line = 0; line < 10; ++line) {
            if (line > 0) t.put("       ");
            for (int i = r.between(5, 8); i > 0; --i)
                t.put(" ").put(spelled(r, r.pick(kPlainCommands)));
            t.end();
        }
        t.end();
    }
    return t.take();
}

std::string mixedItems(std::size_t size) {
    Text t(size);
    Random r(4);
    // Each definition has 6 labels (top, loop0 to loop3, skip) and 10 jumps, below the limits of
    // 32 each, and every jump names a label of its own definition.
    for (std::size_t n = 0; !t.full(); ++n) {
        t.keyColumn(key(n, "x"));
        t.put("top: BegLine isCurrChar ' ' JTrue skip ");
        quoted(t, r);
        t.put(" #13").end();
        for (int i = 0; i < 4; ++i) {
            std::string label = "loop";
            label += std::to_string(i);
            t.put("        ").put(label).put(": ").put(spelled(r, r.pick(kPlainCommands)));
            // Calls in a chain are evaluated from left to right, so the count is drawn before the
            // spelling and the text comes out the same everywhere.
            t.put(" ").put(r.between(2, 120)).put(" ").put(spelled(r, "CursorDown")).put(" ");
            quoted(t, r);
            t.put(" #").put(r.between(0, 255)).put(" JFalse ").put(label);
            t.put(" \\").put(r.between(1, 31)).end();
            t.put("       ");
            for (int k = r.between(3, 5); k > 0; --k)
                t.put(" ").put(spelled(r, r.pick(kPlainCommands)));
            t.put(" isCurrChar #").put(r.between(1, 127)).put(" JTrue ").put(label).end();
        }
        t.put("        skip: EndLine Jump top * back to the start").end();
        t.end();
    }
    return t.take();
}

std::string bodyComments(std::size_t size) {
    Text t(size);
    Random r(5);
    // A size of 0 gives an empty text; any other size gives at least one whole definition with its
    // 200 comment lines.
    for (std::size_t n = 0; !t.full(); ++n) {
        t.keyColumn(key(n, "x"));
        t.put("BegLine CursorDown").end();
        for (int i = 0; i < 200; ++i) commentLine(t, r, r.chance(50));
        t.put("        EndLine").end();
        t.end();
    }
    return t.take();
}

std::string commentsBetween(std::size_t size) {
    Text t(size);
    Random r(6);
    for (std::size_t n = 0; !t.full(); ++n) {
        // These comments all start in column 1 and stand before the key line, with an empty line
        // between, so they lie outside the body.
        for (int i = 0; i < 200; ++i) commentLine(t, r, false);
        t.end();
        t.keyColumn(key(n, "x"));
        t.put("BegLine CursorDown EndLine").end();
        t.end();
    }
    return t.take();
}

std::string quotedStrings(std::size_t size) {
    Text t(size);
    Random r(7);
    for (std::size_t n = 0; !t.full(); ++n) {
        t.keyColumn(key(n, "x"));
        quoted(t, r);
        t.put(" #13").end();
        for (int line = 0; line < 12; ++line) {
            t.put("       ");
            for (int i = r.between(1, 2); i > 0; --i) {
                t.put(" ");
                quoted(t, r);
            }
            t.put(" #13").end();
        }
        t.end();
    }
    return t.take();
}

}  // namespace

// The header's extern declaration gives this const array external linkage; the generators
// themselves are reachable only through its pointers.
const std::array<TextKind, 7> kTextKinds = {{
    {"linecomments", lineComments},
    {"unknown", unknownNames},
    {"commands", knownCommands},
    {"mixed", mixedItems},
    {"bodycomments", bodyComments},
    {"comments", commentsBetween},
    {"strings", quotedStrings},
}};

}  // namespace olvx::bench
