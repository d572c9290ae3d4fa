// Everything one execution of the program works on: options, console, reporter,
// files, the file status and the binary image. The driver owns it and hands the
// core only the pieces a step needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diag/reporter.h"
#include "driver/console.h"
#include "driver/settings.h"
#include "fileio/buffered_stream.h"
#include "fileio/file_ops.h"
#include "fileio/io_status.h"
#include "fileio/platform.h"
#include "format/macro_image.h"

namespace olvx {

/// Shows the reporter's messages on the console in their console form, and a dot for each
/// progress step.
class ConsoleSink : public DiagnosticSink {
  public:
    explicit ConsoleSink(Console& console) : console_(console) {}
    void report(const Message& message) override {
        writeMessageForm(message, [this](std::string_view piece) { console_.putText(piece); });
    }
    void progress() override { console_.putChar('.'); }

  private:
    Console& console_;
};

struct RunContext {
    explicit RunContext(Platform& host)
        : platform(host),
          console(host),
          consoleSink(console),
          reporter(consoleSink),
          stream(host, ioStatus) {}
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    Platform& platform;
    Options options;
    RunState state;
    Console console;
    ConsoleSink consoleSink;
    Reporter reporter;
    /// The arguments after the program's name, one by one as the host handed them over.
    std::vector<std::string> arguments;
    FileInfo binaryFile;
    FileInfo textFile;
    FileHandle binaryHandle;
    FileHandle textHandle;
    /// The result of the last file operation (see io_status.h).
    std::int16_t ioStatus = 0;
    BufferedStream stream;
    MacroImage image;
};

/// Reports a failed file operation (ioStatus other than 0 and IoEndOfFile) once per run, as
/// "Error writing output file" when `write` is set or "Error reading input file" otherwise, and
/// stops the run. Returns whether the run is still good.
inline bool checkIo(RunContext& ctx, bool write) {
    if (ctx.ioStatus != 0 && ctx.ioStatus != IoEndOfFile)
        ctx.reporter.failure(write ? "Error writing output file" : "Error reading input file");
    return ctx.reporter.runIsGood();
}

}  // namespace olvx
