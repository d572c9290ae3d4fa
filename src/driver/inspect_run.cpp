// --inspect: the file read whole, inspected by the core, and listed as text or JSON.
#include "driver/inspect_run.h"

#include <algorithm>
#include <array>

#include "diag/message_text.h"
#include "diag/printable_name.h"
#include "driver/diagnostic_lines.h"
#include "driver/prompts.h"
#include "driver/run_files.h"
#include "format/macro_image.h"
#include "olvx/record_walk.h"

namespace olvx {
namespace {

/// The bytes column of the listing: a record's head, six bytes, and room to spare.
constexpr std::size_t kBytesColumn = 22;

// Six digits are enough for each offset in the inspected input: its limit of 1 << 20 bytes is
// 100000 in hex.
std::string offsetText(std::size_t offset) {
    return hexNumber(offset, 6);
}

// The blank goes before every byte but the first, so six bytes take 17 characters and fit the
// bytes column; no bytes give an empty text.
std::string bytesText(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) {
        if (!text.empty()) text += ' ';
        text += hexNumber(byte, 2);
    }
    return text;
}

/// One line: the offset, the bytes (indented by `indent`) and the words.
void addLine(std::string& out, std::size_t offset, std::span<const std::uint8_t> bytes,
             std::size_t indent, std::string_view words) {
    out += offsetText(offset);
    out += "  ";
    std::string shown(indent, ' ');
    shown += bytesText(bytes);
    // Only a shorter text is resized, because resize would cut a longer one. Long bytes push the
    // words to the right instead of being lost.
    if (shown.size() < kBytesColumn) shown.resize(kBytesColumn, ' ');
    out += shown;
    out += ' ';
    out += words;
    out += '\n';
}

// An empty name stands for a code that no key has; the code is shown in both cases.
std::string keyText(std::uint16_t code, std::string_view name) {
    if (name.empty()) return std::to_string(code) + " (no key has this code)";
    return std::string(name) + " (" + std::to_string(code) + ")";
}

/// The check as JSON names it ("header-size").
std::string_view checkKey(FileCheck check) {
    // These names are part of the JSON output, and checkName derives the listing's words from
    // them, so a change here shows in both forms.
    switch (check) {
        case FileCheck::Size:
            return "size";
        case FileCheck::Header:
            return "header";
        case FileCheck::HeaderSize:
            return "header-size";
        case FileCheck::RecordHead:
            return "record-head";
        case FileCheck::RecordBody:
            return "record-body";
    }
    return {};
}

/// The check as the listing names it ("header size").
std::string checkName(FileCheck check) {
    std::string name(checkKey(check));
    std::replace(name.begin(), name.end(), '-', ' ');
    return name;
}

// The JSON value for a Label operand is "jump", matching the jump members that appendItemJson
// writes.
std::string_view operandKey(Operand operand) {
    switch (operand) {
        case Operand::None:
            return "none";
        case Operand::Character:
            return "character";
        case Operand::Label:
            return "jump";
    }
    return {};
}

std::string commandText(const InspectedItem& item) {
    // An opcode without a command and a command whose name is empty are different cases. The flag
    // must be tested first, since the name alone does not tell them apart.
    if (!item.named) return "opcode " + std::to_string(item.opcode) + ", no command";
    if (item.name.empty())
        return "the command without a name (" + std::to_string(item.opcode) + ")";
    return std::string(item.name);
}

std::string itemText(const InspectedItem& item, const InspectedRecord& record) {
    std::string text = commandText(item);
    if (item.operand == Operand::None) return text;
    // A cut-off operand has no value to show, so this must come before the character and the jump
    // are read.
    if (!item.complete) {
        text += item.operand == Operand::Character ? ", its character" : ", its jump offset";
        return text + " cut off by the end of the body";
    }
    if (item.operand == Operand::Character) {
        text += ' ' + std::to_string(item.character);
        // Only printable ASCII is shown as a character as well: 65 gives "65 'A'", while 10 gives
        // just "10", which keeps the item on one line.
        if (item.character >= 32 && item.character < 127) {
            text += " '";
            text += static_cast<char>(item.character);
            text += '\'';
        }
        return text;
    }
    text += ' ' + std::to_string(item.jumpOffset) + " to ";
    const auto target = static_cast<std::size_t>(item.jumpTarget);
    // The order of these tests matters. With a body of 20 bytes, target 21 is past the end and
    // gets no file offset, target 20 is the end itself, and only a smaller one can be the start of
    // an item or lie inside one.
    if (target > record.bodyLength)
        return text + "body offset " + std::to_string(target) + ", past the end of the body";
    text += offsetText(item.jumpTargetOffset);
    if (target == record.bodyLength) return text + ", the end of the body";
    if (item.targetItem < 0) return text + ", inside an item";
    // targetItem counts from 0, the listing from 1.
    return text + " (item " + std::to_string(item.targetItem + 1) + ")";
}

// Writes the line of the record's head, then one line for each item. The record must come from an
// inspection of this same file, because its offset is used to cut the bytes out.
void listRecord(std::string& out, const InspectedRecord& record, std::size_t number,
                std::span<const std::uint8_t> file) {
    std::string words = "record " + std::to_string(number) + ", body of " +
                        std::to_string(record.bodyLength) + " bytes, key " +
                        keyText(record.firstKey, record.firstKeyName);
    if (record.secondKey != 0)
        words += ", second key " + keyText(record.secondKey, record.secondKeyName);
    // subspan does not check its range: the six bytes of the head must lie within the file.
    addLine(out, record.offset, file.subspan(record.offset, 6), 0, words);
    for (const InspectedItem& item : record.items)
        addLine(out, item.offset, item.bytes, 2, itemText(item, record));
}

// The key is written as it is, without escaping, so it must be plain text such as the literals
// used here. The same holds for appendText and appendFlag. No comma is written; the callers place
// them.
void appendNumber(std::string& out, std::string_view key, std::int64_t value) {
    out += '"';
    out += key;
    out += "\":";
    out += std::to_string(value);
}

void appendText(std::string& out, std::string_view key, std::string_view value) {
    out += '"';
    out += key;
    out += "\":";
    // Unlike the key, the value may hold quotes, control bytes or invalid UTF-8, so it goes
    // through the escaping, which also adds the quotes.
    appendJsonString(out, value);
}

void appendFlag(std::string& out, std::string_view key, bool value) {
    out += '"';
    out += key;
    out += "\":";
    out += value ? "true" : "false";
}

// Writes the members that every item has, then those of its operand only when there is a value. A
// reader must therefore expect "character" and the jump members to be absent.
void appendItemJson(std::string& out, const InspectedItem& item) {
    out += '{';
    appendNumber(out, "offset", static_cast<std::int64_t>(item.offset));
    out += ",\"bytes\":[";
    for (std::size_t i = 0; i < item.bytes.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(item.bytes[i]);
    }
    out += "],";
    appendNumber(out, "opcode", item.opcode);
    out += ',';
    appendText(out, "name", item.name);
    out += ',';
    // Tells a command with an empty name from an opcode that has no command, as "name" can be
    // empty for both.
    appendFlag(out, "named", item.named);
    out += ",\"operand\":\"";
    out += operandKey(item.operand);
    out += "\",";
    appendFlag(out, "complete", item.complete);
    // A negative value means that there is no character; 0 is a real one and is written.
    if (item.character >= 0) {
        out += ',';
        appendNumber(out, "character", item.character);
    }
    if (item.jumpTarget >= 0) {
        out += ',';
        appendNumber(out, "jumpOffset", item.jumpOffset);
        out += ',';
        appendNumber(out, "jumpTarget", item.jumpTarget);
        out += ',';
        appendNumber(out, "jumpTargetOffset", static_cast<std::int64_t>(item.jumpTargetOffset));
        out += ',';
        // Counted from 0, so item 3 of the listing is 2 here. A negative number is passed on as it
        // is and means that the jump hits no item's start.
        appendNumber(out, "targetItem", item.targetItem);
    }
    out += '}';
}

// Writes the second key even when it is 0, where the listing leaves it out, so that each record
// has the same members.
void appendRecordJson(std::string& out, const InspectedRecord& record) {
    out += '{';
    appendNumber(out, "offset", static_cast<std::int64_t>(record.offset));
    out += ',';
    appendNumber(out, "length", static_cast<std::int64_t>(record.length));
    out += ',';
    appendNumber(out, "bodyLength", record.bodyLength);
    out += ',';
    appendNumber(out, "firstKey", record.firstKey);
    out += ',';
    appendText(out, "firstKeyName", record.firstKeyName);
    out += ',';
    appendNumber(out, "secondKey", record.secondKey);
    out += ',';
    appendText(out, "secondKeyName", record.secondKeyName);
    out += ",\"items\":[";
    for (std::size_t i = 0; i < record.items.size(); ++i) {
        if (i > 0) out += ',';
        appendItemJson(out, record.items[i]);
    }
    out += "]}";
}

// The value and the expected bounds are given as numbers beside the text, so that a tool need not
// take them out of the sentence.
void appendBreakJson(std::string& out, const FileBreak& found) {
    out += "{\"check\":\"";
    out += checkKey(found.check);
    out += "\",";
    appendNumber(out, "offset", static_cast<std::int64_t>(found.offset));
    out += ',';
    appendNumber(out, "value", found.value);
    out += ',';
    appendNumber(out, "expectedLow", found.expectedLow);
    out += ',';
    appendNumber(out, "expectedHigh", found.expectedHigh);
    out += ',';
    appendText(out, "text", found.text);
    out += '}';
}

/// What cannot be read is told as the program tells a long option it cannot take.
int cannotRead(Platform& platform, const FileInfo& file, const IoResult& result) {
    // The name goes through printableName before it reaches the error stream. The return value 1
    // is the same as for a file that fails the checks; the message on standard error tells the two
    // apart.
    std::string text = "olvx: " + printableName(file.givenName) + ": " +
                       std::string(kReadFailedMessage) + ioFailureReason(platform, result) + "\n";
    platform.writeStandardError(text);
    return 1;
}

}  // namespace

// Builds the listing from top to bottom: size, header, records, trailer, failed checks, and last
// the verdict. `file` must be the bytes that `inspection` was made from, since offsets from the
// one index the other.
std::string inspectionListing(const Inspection& inspection, std::span<const std::uint8_t> file,
                              std::string_view name, std::uint64_t wholeSize) {
    // The larger size is taken because wholeSize is 0 when the caller gives none. With 2000000 and
    // 1048576 inspected, the line says 2000000 bytes and that the first 1048576 are inspected.
    std::string out = printableName(name) + ": " +
                      std::to_string(std::max<std::uint64_t>(wholeSize, inspection.size)) +
                      " bytes";
    if (wholeSize > inspection.size)
        out += "; the first " + std::to_string(inspection.size) + " are inspected";
    out += '\n';
    // A file shorter than the header shows the bytes it has; an empty one gets no header line.
    const std::size_t header = std::min<std::size_t>(file.size(), kHeaderSize);
    if (header > 0)
        addLine(out, 0, file.first(header), 0,
                inspection.headerRight ? "header, right" : "header, wrong");
    for (std::size_t i = 0; i < inspection.records.size(); ++i)
        listRecord(out, inspection.records[i], i + 1, file);
    if (inspection.recordsCut)
        out += "... the walk goes on past offset " + offsetText(kMaxInspectedBytes) +
               "; its further records are not listed\n";
    if (inspection.crLfTrailer) {
        // The 2 is the CR LF itself: a file of 100 bytes with its end at 90 has 8 bytes after the
        // pair. The subtraction is unsigned, so it relies on crLfTrailer being set only when both
        // bytes are there.
        const std::size_t after = file.size() - inspection.end - 2;
        addLine(out, inspection.end, file.subspan(inspection.end, 2), 0,
                "CR LF where a record would begin: the loader drops it and the " +
                    std::to_string(after) + (after == 1 ? " byte" : " bytes") + " after it");
    }
    // No bytes are passed, but the empty column is still padded, so the words line up with the
    // lines above.
    for (const FileBreak& found : inspection.breaks)
        addLine(out, found.offset, {}, 0, "break (" + checkName(found.check) + "): " + found.text);
    out += printableName(name);
    if (inspection.valid()) {
        const std::size_t count = inspection.records.size();
        out += ": a valid Olvan binary macro file of " + std::to_string(count) +
               (count == 1 ? " record\n" : " records\n");
    } else {
        // front() needs at least one entry, so an inspection that is not valid must hold a break.
        // The first one is named as the place where the loader stops.
        const FileBreak& first = inspection.breaks.front();
        out += ": not a valid Olvan binary macro file; the loader refuses it at offset " +
               offsetText(first.offset) + " (" + checkName(first.check) + ")\n";
    }
    return out;
}

// Takes no file bytes, unlike the listing, because the items carry their own. The name is escaped
// as JSON rather than passed through printableName, so a tool can recover it.
std::string inspectionJson(const Inspection& inspection, std::string_view name,
                           std::uint64_t wholeSize) {
    std::string out = "{";
    appendText(out, "file", name);
    out += ',';
    appendNumber(out, "size",
                 static_cast<std::int64_t>(std::max<std::uint64_t>(wholeSize, inspection.size)));
    out += ',';
    // "inspected" appears only when the input was cut, so its absence means that "size" bytes were
    // looked at.
    if (wholeSize > inspection.size) {
        appendNumber(out, "inspected", static_cast<std::int64_t>(inspection.size));
        out += ',';
    }
    appendFlag(out, "valid", inspection.valid());
    out += ',';
    appendFlag(out, "headerRight", inspection.headerRight);
    out += ',';
    appendNumber(out, "end", static_cast<std::int64_t>(inspection.end));
    out += ',';
    appendFlag(out, "crLfTrailer", inspection.crLfTrailer);
    out += ',';
    appendFlag(out, "recordsCut", inspection.recordsCut);
    out += ",\"records\":[";
    for (std::size_t i = 0; i < inspection.records.size(); ++i) {
        if (i > 0) out += ',';
        appendRecordJson(out, inspection.records[i]);
    }
    out += "],\"breaks\":[";
    for (std::size_t i = 0; i < inspection.breaks.size(); ++i) {
        if (i > 0) out += ',';
        appendBreakJson(out, inspection.breaks[i]);
    }
    out += "]}\n";
    return out;
}

// Opens, reads and closes the file, inspects the bytes and writes one text to the console. Each
// step runs only if those before it succeeded, and nothing goes to the console until the reading
// is done, so a failed read leaves no partial listing or JSON.
int runInspect(const LongOptions& options, Platform& platform, Console& console) {
    FileInfo file;
    file.name = options.inspectFile;
    // The name "-" means standard input; the flag is set before fillFileInfo and openRunFile get
    // the file.
    file.standardStream = file.name == "-";
    fillFileInfo(platform, file);
    std::vector<std::uint8_t> bytes;
    std::uint64_t size = 0;
    InputFile input(platform);
    IoResult result = openRunFile(platform, file, OpenMode::Read, input.handle());
    // The first megabyte is inspected (a binary macro file holds 4096 bytes, and the loader
    // refuses a larger one at its size); the rest is only counted.
    if (!result.failed())
        result = readInput(platform, input.handle(), kMaxInspectedInput, bytes, size);
    // A failed close counts as a failed read, but is looked at only after a good one, so the first
    // failure is the one reported.
    if (!result.failed()) result = ioResult(input.close());
    if (result.failed()) return cannotRead(platform, file, result);
    const Inspection inspection = inspect(bytes);
    const std::string text = options.diagnostics == DiagnosticsFormat::Json
                                 ? inspectionJson(inspection, file.givenName, size)
                                 : inspectionListing(inspection, bytes, file.givenName, size);
    console.putText(text);
    console.flush();
    // The exit code follows the checks alone, so a script can test a file without reading the
    // output.
    return inspection.valid() ? 0 : 1;
}

}  // namespace olvx
