// A diagnostic sink for tests: the console form of every message, and a dot for
// every progress step, kept in one string as the program's console shows them.
#pragma once

#include <string>
#include <string_view>

#include "diag/reporter.h"

namespace olvx::testing {

class ConsoleFormSink : public DiagnosticSink {
  public:
    std::string text;

    void report(const Message& message) override {
        writeMessageForm(message, [this](std::string_view piece) { text.append(piece); });
    }
    void progress() override { text.push_back('.'); }
};

}  // namespace olvx::testing
