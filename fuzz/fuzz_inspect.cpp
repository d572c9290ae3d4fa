// Fuzz target: arbitrary bytes inspected as a binary macro file; the inspection must agree with
// the loader and name only places within the bytes.
#include "fuzz/fuzz_target.h"
#include "reliability/salvage_checks.h"

OLVX_FUZZ_TARGET(olvx::reliability::checkInspection)
