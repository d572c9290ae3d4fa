// Everything one execution of the program works on: options, console, reporter,
// files, the file status and the binary image. The driver owns it and hands the
// core only the pieces a step needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diag/reporter.h"
#include "driver/console.h"
#include "driver/long_options.h"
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
    void progress() override {
        if (dots) console_.putChar('.');
    }
    /// Progress dots are shown (--quiet clears it).
    bool dots = true;

  private:
    Console& console_;
};

struct RunContext {
    explicit RunContext(Platform& host)
        : platform(host),
          console(host),
          consoleSink(console),
          reporter(consoleSink),
          output(host),
          stream(host, ioStatus) {}
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    Platform& platform;
    Options options;
    /// The long options (--quiet, --check, ...).
    LongOptions longOptions;
    RunState state;
    Console console;
    ConsoleSink consoleSink;
    Reporter reporter;
    /// The arguments after the program's name, one by one as the host handed them over.
    std::vector<std::string> arguments;
    FileInfo binaryFile;
    FileInfo textFile;
    /// The file the run reads: the text macro file of a binary output run, the binary macro
    /// file of a text output run.
    FileHandle input;
    /// The file the run writes (in a binary output run that appends, from the moment the old
    /// binary macro file is opened to be loaded). closeFiles commits it; every other way out of
    /// a run discards it.
    OutputFile output;
    /// The result of the last file operation (see io_status.h).
    IoStatus ioStatus = IoOk;
    /// A file failure has been told: no second one is.
    bool fileFailureTold = false;
    BufferedStream stream;
    MacroImage image;
};

/// Reports a failed file operation (ioStatus other than 0 and IoEndOfFile) once per run, as
/// "Error writing output file" when `write` is set or "Error reading input file" otherwise,
/// followed by the host's reason in parentheses, and stops the run. A failed write is reported
/// also when an error of the compiler or the text writer stopped the run before. A link that
/// may not be followed and a name that names no file have messages of their own. Returns
/// whether the run is still good.
bool checkIo(RunContext& ctx, bool write);

/// False, with an Error, when the run's output file exists and is of the other kind, so that
/// the run would replace it with a file it does not hold: a text output run refuses a file
/// that begins with the binary header, a binary output run a regular file of a header's
/// size or more that does not.
bool outputKeepsItsKind(RunContext& ctx);

}  // namespace olvx
