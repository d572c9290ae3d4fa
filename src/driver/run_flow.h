// The program's one pass: banner, command line, prompts, one run, exit code.
#pragma once

#include "driver/run_context.h"

namespace olvx {

/// Runs the whole program on ctx.arguments and returns the exit code (0 or 1): the banner,
/// the command line, the prompts and checks, then the usage text or one of the two runs.
int runProgram(RunContext& ctx);

/// Prepares the shared state; returns 0 (the host guarantees the image's memory).
int initialize(RunContext& ctx);
void showBanner(RunContext& ctx);
void showUsage(RunContext& ctx);

/// Opens a file of the run by its mode letter (see openFile); a file named "-" is a handle on
/// standard input or standard output instead. Returns what openFile returns.
int openRunFile(RunContext& ctx, const FileInfo& file, OpenMode mode, FileHandle& handle);

/// The last step of both runs: writes out the text output, commits the output file (the one
/// place where a run keeps it), closes the input and reports a file failure that was not
/// reported yet.
void closeFiles(RunContext& ctx);

}  // namespace olvx
