// Listing the command and key tables.
#include "driver/table_listing.h"

#include "vocab/command_table.h"
#include "vocab/key_table.h"

namespace olvx {
namespace {

constexpr std::size_t kNameColumn = 18;

void appendPadded(std::string& out, std::string_view name) {
    out += name;
    // Pads to the column, or adds one space when the name fills it, so name and number never run
    // together: "JTrue" gets 13 spaces, a name of 18 letters or more gets one.
    out.append(name.size() < kNameColumn ? kNameColumn - name.size() : 1, ' ');
}

}  // namespace

std::string commandListingText() {
    std::string out;
    for (const CommandEntry& entry : CommandTable) {
        if (entry.name.empty()) continue;  // nothing can be written for it
        appendPadded(out, entry.name);
        out += std::to_string(entry.opcode);
        // Only jumps and the two character commands get a third word; other lines end after the
        // opcode.
        if (isJumpOpcode(entry.opcode))
            out += " label";
        else if (entry.opcode == kOpInputCh || entry.opcode == kOpIsCurrChar)
            out += " character";
        out += '\n';
    }
    return out;
}

std::string keyListingText() {
    std::string out;
    for (const KeyEntry& entry : KeyTable) {
        appendPadded(out, entry.name);
        out += std::to_string(entry.code);
        out += '\n';
    }
    return out;
}

}  // namespace olvx
