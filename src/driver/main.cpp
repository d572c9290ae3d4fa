// The olvx program: converts Olvan editor macros between binary and text files.
#include <unistd.h>

#include <cstdlib>
#include <new>

#include "diag/reporter.h"
#include "driver/run_flow.h"
#include "fileio/host_rules.h"
#include "fileio/platform.h"

namespace {

/// Written, with exit code 3, when memory runs out before the banner.
constexpr char kNoMemoryAtStart[] = "Not enough memory";

int noMemoryAtStart() {
    ssize_t written = ::write(STDOUT_FILENO, kNoMemoryAtStart, sizeof kNoMemoryAtStart - 1);
    (void)written;
    return 3;
}

/// Memory ran out during the run: whatever was being written is thrown away, so that every
/// file keeps what it held, and the run ends with the Error "Not enough memory.".
int noMemoryInRun(olvx::RunContext& ctx) {
    ctx.output.discard();
    olvx::closeFile(ctx.platform, ctx.input);
    try {
        ctx.reporter.error(olvx::DiagnosticCode::OutOfMemory, olvx::kOutOfMemoryMessage);
        ctx.console.newLine();
        ctx.console.flush();
    } catch (const std::bad_alloc&) {
    }
    return 1;
}

/// The run under way, once the banner may have been written; until then memory running out
/// ends the program with exit code 3.
olvx::RunContext* activeRun = nullptr;
bool outOfMemory = false;

/// Called by every allocation that fails, in place of throwing: under so little memory even
/// the exception might not be made. Ends the program here, as the program ends on that.
void onNoMemory() {
    if (outOfMemory) std::_Exit(1);
    outOfMemory = true;
    if (activeRun == nullptr) std::_Exit(noMemoryAtStart());
    std::_Exit(noMemoryInRun(*activeRun));
}

}  // namespace

int main(int argc, char** argv) {
    // First of all, before any file is opened: the standard descriptors and the signals.
    olvx::prepareProcess();
    std::set_new_handler(onNoMemory);
    olvx::RunContext* ctx = nullptr;
    try {
        static olvx::RunContext context(olvx::hostPlatform());
        ctx = &context;
        context.arguments = olvx::host::commandArguments(argc, argv);
    } catch (const std::bad_alloc&) {
        return noMemoryAtStart();
    }
    activeRun = ctx;
    try {
        return olvx::runProgram(*ctx);
    } catch (const std::bad_alloc&) {
        return noMemoryInRun(*ctx);
    }
}
