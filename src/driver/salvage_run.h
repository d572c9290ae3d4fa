// --salvage: the macros that can be got back from a damaged binary macro file, written as a
// text macro file (or, with /B, a binary macro file) through the run's safe output file.
#pragma once

#include "driver/run_context.h"

namespace olvx {

/// After the command line has been read: the salvage reads the first name and writes the
/// second, as text unless /B is given, and never appends. Returns false, with an Error, when
/// the command line does not name both or asks to append.
bool prepareSalvage(RunContext& ctx);

/// Reads the damaged file, tells on the console what was left out and why, writes what was
/// got back, and closes the files.
void runSalvage(RunContext& ctx);

}  // namespace olvx
