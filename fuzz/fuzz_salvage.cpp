// Fuzz target: arbitrary bytes salvaged as a damaged binary macro file; the salvage must give a
// valid file of records taken from the bytes unchanged.
#include "fuzz/fuzz_target.h"
#include "reliability/salvage_checks.h"

OLVX_FUZZ_TARGET(olvx::reliability::checkSalvage)
