// For the compiler's tests: a text macro file held in memory, the compiler
// reading it as one block, and the definitions compiled from it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/block_source.h"
#include "compiler/definition_compiler.h"
#include "diag/reporter.h"
#include "support/bytes.h"
#include "support/console_form_sink.h"

namespace olvx::testing {

/// One definition as compileDefinition handed it back.
struct Compiled {
    std::string body;
    std::vector<std::uint16_t> keys;  ///< the keyCount keys found
    std::uint16_t keyLine = 0;
    std::uint16_t keyColumn = 0;
    bool good = true;
};

/// A text macro file in memory and the compiler reading it. Build one per case when a table of
/// cases needs a fresh run for each.
struct SourceHarness {
    SourceHarness() { reporter.setPrefix("OLVX"); }
    SourceHarness(const SourceHarness&) = delete;
    SourceHarness& operator=(const SourceHarness&) = delete;

    /// Starts the reader on `text`, from its beginning.
    void load(const std::string& text) {
        text_ = text;
        source = MemorySource(std::string_view(text_));
        state.reader.startSource();
    }

    /// Every message and progress dot so far, in their console form.
    std::string console() { return sink.text; }

    /// The next definition, with at most `room` body bytes.
    Compiled compileNext(std::size_t room = kDefaultRoom) {
        std::vector<std::uint8_t> body(room);
        CompiledDefinition result;
        Compiled out;
        out.good = compileDefinition(state, body, result);
        out.body.assign(body.begin(), body.begin() + result.length);
        for (std::int16_t i = 0; i < result.keyCount; ++i)
            out.keys.push_back(result.keys[static_cast<std::size_t>(i)]);
        out.keyLine = result.keyAt.line;
        out.keyColumn = result.keyAt.column;
        return out;
    }

    /// Every definition of `text`, calling compileDefinition as the run does: while the run is
    /// good and text is left.
    std::vector<Compiled> compileAll(const std::string& text, std::size_t room = kDefaultRoom) {
        load(text);
        std::vector<Compiled> all;
        while (reporter.runIsGood() && !state.reader.textUsedUp()) all.push_back(compileNext(room));
        return all;
    }

    /// The body of the one definition "f1 <items>" and the console without its dot.
    std::string compileBody(const std::string& items, std::string* messages = nullptr) {
        load("f1 " + items + "\n");
        Compiled c = compileNext();
        std::string text = console();
        if (messages != nullptr) *messages = text.empty() ? text : text.substr(1);
        return c.body;
    }

    static constexpr std::size_t kDefaultRoom = 4083;

    std::string text_;
    MemorySource source{std::string_view()};
    ConsoleFormSink sink;
    Reporter reporter{sink};
    CompilerState state{source, reporter};
};

class SourceTest : public ::testing::Test, public SourceHarness {};

}  // namespace olvx::testing
