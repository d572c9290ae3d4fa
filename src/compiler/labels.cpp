// The label and jump tables of one definition and the fix-up of jump offsets.
#include "compiler/labels.h"

#include "diag/message_text.h"
#include "format/macro_image.h"
#include "vocab/letter_case.h"

namespace olvx {

// Kept a call of its own: the name's bytes, stored one at a time, are compared 16 at a time
// after it returns, and inlined the loads would wait for the stores.
[[gnu::noinline]] LabelName normalizeLabelName(Reporter& reporter, Position at,
                                               std::string_view name, std::uint16_t endColumn) {
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    if (name.size() > kMaxLabelNameLength) {
        name = name.substr(0, kMaxLabelNameLength);
        reporter.warning(DiagnosticCode::LabelTooLong,
                         "Only first 32 characters are significant in labels.", at, endColumn);
    }
    LabelName result;
    for (char c : name) result.text[result.length++] = lowerAscii(c);
    return result;
}

int findLabel(const LabelTable& labels, const LabelName& name) {
    // Names are held zero-padded, so that two are the same when all their bytes are.
    for (std::uint16_t i = 0; i < labels.count; ++i) {
        const LabelName& entry = labels.entries[i].name;
        if (entry.length == name.length && entry.text == name.text) return i;
    }
    return -1;
}

int findLabel(const LabelTable& labels, std::string_view name) {
    for (std::uint16_t i = 0; i < labels.count; ++i)
        if (labels.entries[i].name.view() == name) return i;
    return -1;
}

std::uint16_t enterLabel(Reporter& reporter, Position at, LabelTable& labels, std::string_view name,
                         std::int16_t position, std::uint16_t endColumn) {
    return enterLabel(reporter, at, labels, normalizeLabelName(reporter, at, name, endColumn),
                      position, endColumn);
}

std::uint16_t enterLabel(Reporter& reporter, Position at, LabelTable& labels,
                         const LabelName& normal, std::int16_t position, std::uint16_t endColumn) {
    int found = findLabel(labels, normal);
    if (found >= 0) {
        LabelEntry& entry = labels.entries[static_cast<std::size_t>(found)];
        if (position != kUndefinedLabel) {
            if (entry.position == kUndefinedLabel) {
                entry.position = position;
            } else if (reporter.showsWarning()) {
                // The text is built only for a warning that will be shown.
                reporter.warning(
                    DiagnosticCode::DuplicateLabel,
                    MessageText{"Duplicate definition for label <", normal.view(), ">."}.view(), at,
                    endColumn);
            }
        }
        return static_cast<std::uint16_t>(found);
    }
    if (labels.count >= kMaxLabels) {
        reporter.warning(DiagnosticCode::TooManyLabels, "Too many labels--ignored.", at, endColumn);
        return kMaxLabels;
    }
    labels.entries[labels.count] = LabelEntry{normal, position};
    return labels.count++;
}

void recordJump(Reporter& reporter, LabelTable& labels, JumpTable& jumps, std::string_view name,
                std::uint16_t operandPosition, Position at, std::uint16_t endColumn) {
    recordJump(reporter, labels, jumps, normalizeLabelName(reporter, at, name, endColumn),
               operandPosition, at, endColumn);
}

void recordJump(Reporter& reporter, LabelTable& labels, JumpTable& jumps, const LabelName& name,
                std::uint16_t operandPosition, Position at, std::uint16_t endColumn) {
    std::uint16_t label = enterLabel(reporter, at, labels, name, kUndefinedLabel, endColumn);
    if (jumps.count >= kMaxJumps) {
        reporter.warning(DiagnosticCode::TooManyJumps, "Too many jumps--ignored.", at, endColumn);
        return;
    }
    // A label that found no room has been reported; its jump keeps the placeholder.
    if (label >= kMaxLabels) return;
    jumps.entries[jumps.count++] = JumpEntry{label, operandPosition, at, endColumn};
}

void finishJumps(Reporter& reporter, Position here, const LabelTable& labels,
                 const JumpTable& jumps, bool jumpPending, std::span<std::uint8_t> body) {
    if (reporter.runIsGood() && jumpPending)
        reporter.warning(DiagnosticCode::LabelMissing, "Label missing--jump ignored.", here);

    for (std::uint16_t i = 0; i < jumps.count; ++i) {
        const JumpEntry& jump = jumps.entries[i];
        const LabelEntry& label = labels.entries[jump.label];
        if (label.position == kUndefinedLabel) {
            if (reporter.showsWarning()) {
                reporter.warning(
                    DiagnosticCode::LabelNotFound,
                    MessageText{"Label <", label.name.view(), "> not found--jump ignored."}.view(),
                    jump.at, jump.endColumn);
            }
            continue;
        }
        // Jumps are recorded only after their placeholder was written; this keeps a fix-up
        // inside the written bytes whatever happened before.
        if (std::size_t{jump.operandPosition} + 2 > body.size()) continue;
        auto offset = static_cast<std::uint16_t>(static_cast<std::uint16_t>(label.position) -
                                                 jump.operandPosition);
        writeWord(body, jump.operandPosition, offset);
        if (static_cast<std::int16_t>(offset) == -1) {
            reporter.warning(DiagnosticCode::InfiniteLoop, "Macro contains an infinite loop.",
                             jump.at, jump.endColumn);
        }
    }
}

}  // namespace olvx
