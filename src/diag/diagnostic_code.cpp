// The kebab-case names of the message codes, the form tools and the documentation use.
#include "olvx/diagnostic_code.h"

#include <array>
#include <cstddef>

namespace olvx {
namespace {

// ORDER DiagnosticCode: one name per enumerator, in the enum's order.
constexpr std::array<std::string_view, 29> kCodeNames = {
    "other",
    "unknown-command",
    "unknown-key",
    "too-many-keys",
    "two-key-macro",
    "macro-too-long",
    "unclosed-string",
    "iscurrchar-not-single",
    "repeat-count-range",
    "line-truncated",
    "label-too-long",
    "duplicate-label",
    "too-many-labels",
    "too-many-jumps",
    "label-not-found",
    "label-missing",
    "infinite-loop",
    "invalid-utf8",
    "not-in-code-page",
    "too-many-jump-targets",
    "too-many-warnings",
    "not-a-macro-file",
    "read-failed",
    "write-failed",
    "out-of-memory",
    "unsupported-opcode",
    "incomplete-command",
    "ignored-inside-macro",
    "main-not-valid",
};
static_assert(kCodeNames.size() == static_cast<std::size_t>(DiagnosticCode::MainNotValid) + 1,
              "every DiagnosticCode has a name");

}  // namespace

std::string_view diagnosticCodeName(DiagnosticCode code) {
    const auto index = static_cast<std::size_t>(code);
    return index < kCodeNames.size() ? kCodeNames[index] : kCodeNames[0];
}

}  // namespace olvx
