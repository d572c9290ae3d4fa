// What a run of the program is given besides its invocation, for the in-process tests of the
// driver: the console of a TestPlatform and a reporter that writes to it.
#pragma once

#include <string>

#include "diag/reporter.h"
#include "driver/console.h"
#include "driver/diagnostic_sinks.h"
#include "support/test_platform.h"

namespace olvx::testing {

struct TestRun {
    explicit TestRun(TestPlatform& host) : platform(host), console(host), sink(console) {
        reporter.setPrefix("OLVX");
    }
    TestRun(const TestRun&) = delete;
    TestRun& operator=(const TestRun&) = delete;

    /// Everything the console wrote so far.
    std::string shown() {
        console.flush();
        return platform.console;
    }

    TestPlatform& platform;
    Console console;
    ConsoleSink sink;
    Reporter reporter{sink};
};

}  // namespace olvx::testing
