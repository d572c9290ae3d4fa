// The olvx program: converts Olvan editor macros between binary and text files.
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "driver/run_flow.h"
#include "fileio/host_rules.h"
#include "fileio/platform.h"

namespace {

/// Written, with exit code 3, when memory runs out before the program has begun.
constexpr char kNoMemoryAtStart[] = "Not enough memory";

int noMemoryAtStart() {
    ssize_t written = ::write(STDOUT_FILENO, kNoMemoryAtStart, sizeof kNoMemoryAtStart - 1);
    (void)written;
    return 3;
}

/// Memory held from the start, given back when an allocation fails, so that the exception that
/// unwinds the run (and the message at its end) still finds memory to be made with.
void* reserve = nullptr;
constexpr std::size_t kReserveSize = 64 * 1024;

/// Called by every allocation that fails: gives the reserve back, then lets the failure unwind
/// to the run, whose files are discarded or closed on the way.
void onNoMemory() {
    std::free(reserve);
    reserve = nullptr;
    throw std::bad_alloc();
}

}  // namespace

int main(int argc, char** argv) {
    // First of all, before any file is opened: the standard descriptors and the signals.
    olvx::prepareProcess();
    reserve = std::malloc(kReserveSize);
    if (reserve == nullptr) return noMemoryAtStart();
    std::set_new_handler(onNoMemory);
    std::vector<std::string> arguments;
    try {
        arguments = olvx::host::commandArguments(argc, argv);
        // Memory that runs out later is told as an Error of the run.
        return olvx::runProgram(olvx::hostPlatform(), std::move(arguments));
    } catch (const std::bad_alloc&) {
        return noMemoryAtStart();
    }
}
