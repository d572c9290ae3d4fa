// The least a program does to replace a file safely, as the floor for the run of a full image:
// it reads INPUT, writes the bytes to a new temporary file of its own (created exclusively) in
// OUTPUT's directory, syncs that file to the disk and renames it over OUTPUT.
//
//   safe_write INPUT OUTPUT [SIZE]
//
// With SIZE it writes that many bytes (the input over and over), so that it writes as much as
// the run it stands beside. System calls only: no C++ runtime, no buffered streams.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr size_t kMaxBytes = 1 << 20;
char input[kMaxBytes];
char output[kMaxBytes];

int fail(const char* what) {
    perror(what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        fputs("usage: safe_write INPUT OUTPUT [SIZE]\n", stderr);
        return 2;
    }
    const int in = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail(argv[1]);
    size_t got = 0;
    for (;;) {
        const ssize_t n = read(in, input + got, kMaxBytes - got);
        if (n < 0) return fail(argv[1]);
        if (n == 0 || got + static_cast<size_t>(n) == kMaxBytes) {
            got += static_cast<size_t>(n);
            break;
        }
        got += static_cast<size_t>(n);
    }
    close(in);

    size_t size = got;
    const char* bytes = input;
    if (argc == 4) {
        size = strtoul(argv[3], nullptr, 10);
        if (size > kMaxBytes || (size > 0 && got == 0)) {
            fputs("safe_write: SIZE too large, or nothing to repeat\n", stderr);
            return 2;
        }
        for (size_t i = 0; i < size; ++i) output[i] = input[i % got];
        bytes = output;
    }

    // The temporary file beside the output, so that the rename stays on one file system.
    char temporary[4096];
    const char* slash = strrchr(argv[2], '/');
    const int directory = slash == nullptr ? 0 : static_cast<int>(slash - argv[2] + 1);
    if (snprintf(temporary, sizeof temporary, "%.*ssafe_write.XXXXXX", directory, argv[2]) >=
        static_cast<int>(sizeof temporary))
        return fail("output name");
    const int out = mkostemp(temporary, O_CLOEXEC);
    if (out < 0) return fail(temporary);
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(out, bytes + done, size - done);
        if (n < 0) {
            unlink(temporary);
            return fail(temporary);
        }
        done += static_cast<size_t>(n);
    }
    if (fsync(out) != 0 || close(out) != 0) {
        unlink(temporary);
        return fail(temporary);
    }
    if (rename(temporary, argv[2]) != 0) {
        unlink(temporary);
        return fail(argv[2]);
    }
    return 0;
}
