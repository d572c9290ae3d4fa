// Fuzz target: arbitrary bytes compiled as a text macro file, into a new binary macro file and
// appended to an existing one.
#include "fuzz/fuzz_target.h"
#include "reliability/fuzz_checks.h"

OLVX_FUZZ_TARGET(olvx::reliability::checkCompileInput)
