// The gnu and JSON forms of one message.
#include "driver/diagnostic_lines.h"

#include "vocab/code_page_437.h"

namespace olvx {
namespace {

// Formats one DiagnosticLine as a string that ends in a line feed, either in the gnu form or as a
// JSON object. Both forms use hasPosition to decide how the file appears. They differ in how they
// treat control bytes: the gnu form replaces them with '?', which keeps a message on its line,
// while the JSON form escapes them so that a reader can get them back.
constexpr std::string_view kProgram = "olvx";

bool hasPosition(const DiagnosticLine& d) {
    return (d.line != 0 || d.column != 0) && !d.file.empty();
}

void appendOneLine(std::string& out, std::string_view text) {
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and count as below 32; the
        // cast keeps UTF-8 text from turning into '?'.
        const auto byte = static_cast<unsigned char>(c);
        out += (byte < 32 || byte == 127) ? '?' : c;
    }
}

void appendHex4(std::string& out, unsigned value) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    out += "\\u";
    // Takes four bits at a time from the top, so 0xDCFF gives "dcff"; bits above the lowest 16 are
    // not written.
    for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

void appendPlace(std::string& out, const DiagnosticLine& d) {
    if (hasPosition(d)) {
        appendOneLine(out, d.file);
        out += ':';
        out += std::to_string(d.line);
        out += ':';
        out += std::to_string(d.column);
    } else if (d.fileWithoutPosition && !d.file.empty()) {
        appendOneLine(out, d.file);
    } else {
        out += kProgram;
    }
}

}  // namespace

std::string gnuDiagnosticLine(const DiagnosticLine& d) {
    std::string out;
    appendPlace(out, d);
    // note is tested first, so it wins when error is set as well.
    out += d.note ? ": note: " : d.error ? ": error: " : ": warning: ";
    appendOneLine(out, d.message);
    out += '\n';
    // The hint gets a line of its own with the place repeated, so each line can be read alone.
    if (!d.hint.empty()) {
        appendPlace(out, d);
        out += ": note: ";
        appendOneLine(out, d.hint);
        out += '\n';
    }
    return out;
}

void appendJsonString(std::string& out, std::string_view bytes) {
    out += '"';
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80) {
            Utf8Char ch = decodeUtf8(bytes.substr(i));
            if (ch.valid) {
                out.append(bytes.substr(i, ch.length));
                i += ch.length;
            } else {
                // A byte that is no part of a UTF-8 character: a lone low surrogate U+DC80 to
                // U+DCFF, which no real character is, so that a reader can tell it apart and
                // map it back to the byte.
                appendHex4(out, 0xDC00u + byte);
                ++i;
            }
            continue;
        }
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (byte < 32 || byte == 127)
                    appendHex4(out, byte);
                else
                    out += static_cast<char>(byte);
        }
        ++i;
    }
    out += '"';
}

std::string jsonDiagnosticLine(const DiagnosticLine& d) {
    std::string out = "{\"file\":";
    // Without a usable file the value is null, not the program's name as in the gnu form; line and
    // column are written even when 0.
    if (hasPosition(d) || (d.fileWithoutPosition && !d.file.empty()))
        appendJsonString(out, d.file);
    else
        out += "null";
    out += ",\"line\":";
    out += std::to_string(d.line);
    out += ",\"column\":";
    out += std::to_string(d.column);
    out += ",\"severity\":";
    out += d.note ? "\"note\"" : d.error ? "\"error\"" : "\"warning\"";
    out += ",\"message\":";
    appendJsonString(out, d.message);
    // The keys from here on are left out when they hold nothing, so a reader must not count on
    // them.
    if (!d.code.empty()) {
        out += ",\"code\":";
        appendJsonString(out, d.code);
    }
    if (d.endColumn != 0) {
        out += ",\"endColumn\":";
        out += std::to_string(d.endColumn);
    }
    if (!d.hint.empty()) {
        out += ",\"hint\":";
        appendJsonString(out, d.hint);
    }
    out += "}\n";
    return out;
}

}  // namespace olvx
