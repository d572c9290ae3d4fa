// --check with one file name: the file is checked in the direction its content calls for,
// without a question.
#pragma once

#include <string>

#include "diag/reporter.h"
#include "driver/invocation.h"
#include "fileio/platform.h"

namespace olvx {

/// Whether the file at `path` begins with the signature of a binary macro file (0xFF 0xFF
/// "TAK"); false when it is shorter or cannot be read.
bool beginsWithBinaryHeader(FileSystem& files, const std::string& path);

/// Turns the one name that the command line gave (as the binary macro file) into the input of
/// a check: with /B it is the text macro file, with /T the binary macro file, and with neither
/// the file's first bytes decide (the binary header, or else text). Standard input needs /B or
/// /T. Returns false, with an Error, when the file does not exist or the direction cannot be
/// told; nothing is asked.
bool settleSingleCheck(Invocation& invocation, FileSystem& files, Reporter& reporter);

}  // namespace olvx
