// Linux perf events: one hardware counter of retired instructions, user space only.
#include "instruction_counter.h"

#if defined(__linux__)
#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#endif

namespace olvx::bench {

#if defined(__linux__)

InstructionCounter::InstructionCounter() {
    perf_event_attr attr;
    std::memset(&attr, 0, sizeof attr);
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_HARDWARE;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    long fd = syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0);
    fd_ = fd < 0 ? -1 : static_cast<int>(fd);
    // A counter that opens but counts nothing (some virtual machines) is no counter.
    if (fd_ >= 0 && read() == 0) {
        volatile int spin = 0;
        for (int i = 0; i < 1000; ++i) spin = spin + i;
        if (read() == 0) {
            close(fd_);
            fd_ = -1;
        }
    }
}

InstructionCounter::~InstructionCounter() {
    if (fd_ >= 0) close(fd_);
}

std::uint64_t InstructionCounter::read() const {
    std::uint64_t count = 0;
    if (fd_ < 0 || ::read(fd_, &count, sizeof count) != static_cast<ssize_t>(sizeof count))
        return 0;
    return count;
}

#else

InstructionCounter::InstructionCounter() = default;
InstructionCounter::~InstructionCounter() = default;
std::uint64_t InstructionCounter::read() const {
    return 0;
}

#endif

}  // namespace olvx::bench
