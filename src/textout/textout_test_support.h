// For the text output tests: the writer's text kept in a string that can be made
// to fill up, and its messages in their console form.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "diag/reporter.h"
#include "support/bytes.h"
#include "support/console_form_sink.h"
#include "textout/output_layout.h"
#include "textout/text_sink.h"

namespace olvx::textout_test {

/// Keeps the text; a write that would take it past `room` bytes fails, as on a full disk.
class MemoryTextSink : public TextSink {
  public:
    std::string text;
    std::size_t room = std::numeric_limits<std::size_t>::max();

    bool write(std::string_view piece) override {
        if (piece.size() > room - std::min(room, text.size())) return false;
        text.append(piece);
        return true;
    }
};

/// A fresh text being written with `options`, from line 1, column 1.
struct MemoryRun {
    explicit MemoryRun(const LayoutOptions& options = {})
        : out(sink, reporter, normaliseLayout(options)) {
        reporter.setPrefix("OLVX");
    }
    /// The text so far, the line being built included.
    std::string text() {
        flushLine(out);
        return sink.text;
    }
    /// Every message and progress dot so far.
    std::string console() const { return diagnostics.text; }

    MemoryTextSink sink;
    testing::ConsoleFormSink diagnostics;
    Reporter reporter{diagnostics};
    TextOutput out;
};

using testing::byteList;

}  // namespace olvx::textout_test
