// The prompts for what the command line left open, and the checks of both
// files before a run.
#pragma once

#include <string>
#include <string_view>

#include "driver/run_context.h"

namespace olvx {

/// Asks for the missing names and choices, resolves and looks up both files, and settles the
/// run mode and the append choice, step by step: returns false at the first step that fails
/// (having reported why, or stopped the run when a question went unanswered).
bool promptAndCheck(RunContext& ctx);

/// Shows `prompt` and reads the answer into `buffer` unless the buffer already holds text.
/// Returns true when the buffer holds at least one character afterwards.
bool askText(RunContext& ctx, std::string_view prompt, std::string& buffer);

/// Resolves the record's name into its full path and looks the file up.
void fillFileInfo(FileSystem& platform, FileInfo& file);

}  // namespace olvx
