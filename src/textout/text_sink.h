// Where the text writer's text goes: a file through the program's buffered
// stream, or a string that a library call returns.
#pragma once

#include <string>
#include <string_view>

namespace olvx {

class TextSink {
  public:
    virtual ~TextSink() = default;
    /// Takes the text; false when it could not be stored (the run then stops).
    virtual bool write(std::string_view text) = 0;
};

/// Collects the text in a string.
class StringSink : public TextSink {
  public:
    explicit StringSink(std::string& text) : text_(text) {}
    bool write(std::string_view text) override {
        text_.append(text);
        return true;
    }

  private:
    std::string& text_;
};

}  // namespace olvx
