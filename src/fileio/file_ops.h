// Opening, reading, writing and closing files by a one-letter mode, without
// ever losing what a file held before a failed write.
//
// A file opened with "w" that is a regular file (or does not exist yet) is
// written to a temporary file beside it, which replaces it only when it is
// closed after every write succeeded. A file opened with "a" is written in
// place and cut back to its old size on close when a write failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fileio/platform.h"

namespace olvx {

/// One open file and what closing it must do.
struct FileHandle {
    PlatformHandle handle = kNoHandle;
    std::string targetPath;     ///< the file that is replaced on close (temporary writes)
    std::string temporaryPath;  ///< non-empty while writing to a temporary file
    bool appending = false;     ///< opened with "a": cut back on close after a failure
    std::uint64_t originalSize = 0;
    bool writeFailed = false;  ///< a write failed or stored fewer bytes than asked

    bool isOpen() const { return handle != kNoHandle; }
};

/// Opens `name` by the mode letter, taken without regard to case: "r" an existing file to read,
/// "w" a new or emptied file to write, "a" an existing file to write at its end, anything else
/// an existing file to read and write at its start. Returns 0 or a positive host error number.
int openFile(Platform& platform, const std::string& name, char mode, FileHandle& file);

/// Reads up to bytes.size() bytes; `done` is fewer at the end of the file and 0 past it.
int readFileBlock(Platform& platform, FileHandle& file, std::span<std::uint8_t> bytes,
                  std::size_t& done);

/// Writes the bytes; `done` is the number stored. A failure or a short write is remembered,
/// so that closing the file keeps what it held before.
int writeFileBlock(Platform& platform, FileHandle& file, std::span<const std::uint8_t> bytes,
                   std::size_t& done);

/// Marks a file being written so that closing it keeps what the file held before: the new
/// contents are thrown away as after a failed write.
inline void abandonWrites(FileHandle& file) {
    file.writeFailed = true;
}

/// Closes the file (nothing when it is not open). A temporary file replaces its target when no
/// write failed and is removed otherwise; an appended file is cut back after a failed write.
/// Returns non-zero only when the written data could not be put in place.
int closeFile(Platform& platform, FileHandle& file);

}  // namespace olvx
