// The binary output run: a text macro file compiled into a binary macro file.
#pragma once

#include "diag/reporter.h"
#include "driver/invocation.h"
#include "fileio/file_ops.h"
#include "fileio/platform.h"

namespace olvx {

/// Compiles the invocation's text file into its binary file (a new file, or the existing one
/// with the new macros after its own when appending); both files are closed when it returns,
/// the output put in place only when every step before succeeded.
void runBinaryOutput(const Invocation& invocation, Platform& platform, Reporter& reporter,
                     const LockWait& wait = {});

}  // namespace olvx
