// The messages of a library call kept as the list of Diagnostics it returns.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "diag/message_text.h"
#include "diag/reporter.h"
#include "olvx/olvx.h"

namespace olvx {

/// Keeps every message as a Diagnostic.
class ListSink : public DiagnosticSink {
  public:
    explicit ListSink(std::vector<Diagnostic>& list) : list_(list) {}
    void report(const Message& m) override {
        list_.push_back(
            Diagnostic{m.kind == MessageKind::Warning ? Severity::Warning : Severity::Error,
                       m.at.line, m.at.column, std::string(m.text), m.code, m.endColumn});
    }

  private:
    std::vector<Diagnostic>& list_;
};

/// Makes `diagnostics` the one Error "Not enough memory.", or empty when not even that can be
/// made: a call that ran out of memory returns it with ok == false and no output.
inline void outOfMemory(std::vector<Diagnostic>& diagnostics) noexcept {
    diagnostics.clear();
    try {
        diagnostics.push_back({Severity::Error, 0, 0, std::string(kOutOfMemoryMessage),
                               DiagnosticCode::OutOfMemory, 0});
    } catch (const std::exception&) {
        diagnostics.clear();
    }
}

}  // namespace olvx
