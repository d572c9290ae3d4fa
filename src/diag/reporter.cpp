// Warnings and errors counted, limited and turned into the exit code.
#include "diag/reporter.h"

#include <cstdint>

namespace olvx {
namespace {

constexpr std::size_t kMaxPrefixLength = 16;

}  // namespace

MessageKind Reporter::report(MessageKind kind, std::string_view text, Position at,
                             DiagnosticCode code, std::uint16_t endColumn) {
    // With a limit of 2, the third warning still passes, raises the count to 3 and brings the
    // cancelling error; the fourth is dropped here.
    if (kind == MessageKind::Warning && warningCount_ > warningLimit_) return kind;
    sink_->report(Message{kind, prefix_, text, at, code, endColumn});
    if (kind == MessageKind::Warning) {
        // Held at 32767 so that it cannot wrap to a negative number, which would reopen the limit.
        if (warningCount_ < INT16_MAX) ++warningCount_;
        if (warningCount_ > warningLimit_)
            error(DiagnosticCode::TooManyWarnings, "Too many errors.  Cancelling!");
    } else {
        exitCode_ = 1;
        if (errorsStopRun_) runIsGood_ = false;
    }
    return kind;
}

void Reporter::setPrefix(std::string_view name) {
    // A longer name leaves the former prefix in place.
    if (name.size() <= kMaxPrefixLength) prefix_ = name;
}

}  // namespace olvx
