// The text output run: a binary macro file written as a text macro file.
#pragma once

#include "diag/reporter.h"
#include "driver/invocation.h"
#include "fileio/file_ops.h"
#include "fileio/platform.h"

namespace olvx {

/// Writes the invocation's binary file as text into its text file (a new file, or after the
/// existing text when appending); both files are closed when it returns, the output put in
/// place only when every step before succeeded.
void runTextOutput(const Invocation& invocation, Platform& platform, Reporter& reporter,
                   const LockWait& wait = {});

}  // namespace olvx
