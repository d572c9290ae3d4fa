// The files of a run: opening them (a file named "-" is a standard stream), the
// check of an existing output file, and the one report of a failed file step.
#pragma once

#include <cstdint>
#include <vector>

#include "diag/reporter.h"
#include "driver/settings.h"
#include "fileio/file_ops.h"
#include "fileio/io_status.h"
#include "fileio/platform.h"

namespace olvx {

/// What a file is to the run: the file it reads or the file it writes.
enum class FileRole { Input, Output };

/// Reports the failed file step `result` on `file` in its role: "Error reading input file" or
/// "Error writing output file" with the host's reason in parentheses, "; the file may be
/// damaged" after a rewrite in place that stopped part of the way; a name that names no file
/// and a link that may not be followed have messages of their own. A failed read is not told
/// once an Error has stopped the run (a failed write always is: the user must learn that not
/// even the records before the Error were written). Returns true when it told a failure.
bool reportFileFailure(Reporter& reporter, FileSystem& platform, const FileInfo& file,
                       FileRole role, const IoResult& result);

/// Opens a file of the run (see openFile; a lock that another program holds is waited for as
/// `wait` says); a file named "-" is a handle on standard input or standard output instead.
IoResult openRunFile(Platform& platform, const FileInfo& file, OpenMode mode, FileHandle& handle,
                     const LockWait& wait = {});

/// Reads what is left of `file`, a block at a time, up to its end, keeping its first `keep`
/// bytes in `bytes` and counting all of them in `size`: an input of any size takes no more
/// memory than that. The result of the first read that fails.
IoResult readInput(FileSystem& platform, FileHandle& file, std::size_t keep,
                   std::vector<std::uint8_t>& bytes, std::uint64_t& size);

/// False, with an Error, when the run's output file exists and is of the other kind, so that
/// the run would replace it with a file it does not hold: a text output run refuses a file
/// that begins with the binary header, a binary output run a regular file of a header's
/// size or more that does not.
bool outputKeepsItsKind(FileSystem& platform, Reporter& reporter, const FileInfo& output,
                        bool textOutput);

}  // namespace olvx
