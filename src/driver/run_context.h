// Everything one execution of the program works on: settings, console, files,
// the file status and the binary image, handed by reference to the code that
// needs it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "binfile/macro_image.h"
#include "driver/console.h"
#include "driver/settings.h"
#include "fileio/buffered_stream.h"
#include "fileio/file_ops.h"
#include "fileio/platform.h"
#include "olvx/olvx.h"

namespace olvx {

struct RunContext {
    explicit RunContext(Platform& host) : platform(host), console(host), stream(host, ioStatus) {}
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    Platform& platform;
    Settings settings;
    Console console;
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
    /// Whether a prompt has been shown yet: the first one is set off from the banner.
    bool promptShown = false;
    /// When set, every message is also kept here, as the library hands it out.
    std::vector<Diagnostic>* diagnostics = nullptr;
};

}  // namespace olvx
