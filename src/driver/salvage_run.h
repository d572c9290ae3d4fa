// --salvage: the macros that can be got back from a damaged binary macro file, written as a
// text macro file (or, with /B, a binary macro file) through a safe output file, as every
// run writes its output.
#pragma once

#include "diag/reporter.h"
#include "driver/invocation.h"
#include "fileio/platform.h"

namespace olvx {

/// After the command line has been read: the salvage reads the first name and writes the
/// second, as text unless /B is given, and never appends. With /B the invocation's two files
/// swap roles, so that the damaged file is checked as the input of a binary output run and the
/// file written as its output. Returns false, with an Error, when the command line does not
/// name both or asks to append.
bool prepareSalvage(Invocation& invocation, Reporter& reporter);

/// Reads the damaged file, tells what was got back and what was left out and why, and writes
/// what was got back; both files are closed when it returns, the output put in place only when
/// every step before succeeded.
void runSalvage(const Invocation& invocation, Platform& platform, Reporter& reporter);

}  // namespace olvx
