// The whole program run in memory, for the end-to-end tests that look at every file and
// handle a run leaves behind; and the round-trip check (through the library) beside it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "driver/run_flow.h"
#include "reliability/macro_generator.h"
#include "reliability/macro_model.h"
#include "reliability/roundtrip_check.h"
#include "support/bytes.h"
#include "support/test_platform.h"

namespace olvx::reliability {

using olvx::testing::Files;
using olvx::testing::TestPlatform;

struct RunOutcome {
    int exitCode = -1;
    std::string console;
};

/// Runs the program on `host` (its files in memory) with the arguments, as one execution of
/// olvx.
inline RunOutcome runInMemory(TestPlatform& host, const std::vector<std::string>& arguments) {
    host.console.clear();
    RunOutcome outcome;
    outcome.exitCode = runProgram(host, arguments);
    outcome.console = host.console;
    return outcome;
}

/// What a finished execution must leave behind whatever it was given: every handle closed and
/// no temporary file. Returns a description of what is wrong, or "".
inline std::string checkHostIsClean(const TestPlatform& host, const RunOutcome& outcome) {
    if (host.openCount() != 0)
        return std::to_string(host.openCount()) + " file handle(s) left open";
    for (const std::string& name : host.temporaryFiles()) return "temporary file left: " + name;
    if (outcome.exitCode != 0 && outcome.exitCode != 1)
        return "exit code " + std::to_string(outcome.exitCode);
    if (outcome.console.size() < 2 ||
        outcome.console.compare(outcome.console.size() - 2, 2, "\r\n") != 0)
        return "console does not end with CR LF";
    if (outcome.console.compare(0, testing::banner().size(), testing::banner()) != 0)
        return "console does not begin with the banner";
    return "";
}

}  // namespace olvx::reliability
