// The prompts for what the command line left open, and the checks of both
// files before a run.
#pragma once

#include "diag/reporter.h"
#include "driver/console.h"
#include "driver/invocation.h"
#include "fileio/platform.h"

namespace olvx {

/// Asks on the console for the missing names and choices, resolves and looks up both files,
/// and settles the run mode and the append choice, step by step: returns false at the first
/// step that fails (having reported why, or stopped the run when a question went unanswered).
bool promptAndCheck(Invocation& invocation, Console& console, FileSystem& platform,
                    Reporter& reporter);

/// Resolves the record's name into its full path and looks the file up.
void fillFileInfo(FileSystem& platform, FileInfo& file);

}  // namespace olvx
