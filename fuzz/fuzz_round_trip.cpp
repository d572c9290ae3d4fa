// Fuzz target: a binary macro file that the loader accepts, written as text with the layout of
// the first four bytes and compiled back, must give the records the model predicts.
#include "fuzz/fuzz_target.h"
#include "reliability/fuzz_checks.h"

OLVX_FUZZ_TARGET(olvx::reliability::checkRoundTripInput)
