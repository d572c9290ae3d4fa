// The instructions that this thread executes in user space, from the processor's own counter,
// where the system lets a program read it (Linux perf events). Elsewhere, or where the counter
// is refused (a virtual machine without one, a paranoid kernel setting), available() is false
// and bench/instructions.sh counts the instructions under callgrind instead.
#pragma once

#include <cstdint>

namespace olvx::bench {

class InstructionCounter {
  public:
    InstructionCounter();
    ~InstructionCounter();
    InstructionCounter(const InstructionCounter&) = delete;
    InstructionCounter& operator=(const InstructionCounter&) = delete;

    bool available() const { return fd_ >= 0; }
    /// Instructions counted since the counter was opened; 0 when it is not available.
    std::uint64_t read() const;

  private:
    int fd_ = -1;
};

}  // namespace olvx::bench
