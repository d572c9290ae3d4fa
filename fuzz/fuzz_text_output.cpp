// Fuzz target: arbitrary bytes loaded as a binary macro file and written as text, with the
// layout switches taken from the first four bytes.
#include "fuzz/fuzz_target.h"
#include "reliability/fuzz_checks.h"

OLVX_FUZZ_TARGET(olvx::reliability::checkTextOutputInput)
