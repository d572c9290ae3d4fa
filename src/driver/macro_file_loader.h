// An existing binary macro file read into the run's image and checked.
#pragma once

#include "diag/reporter.h"
#include "driver/settings.h"
#include "fileio/file_ops.h"
#include "format/macro_image.h"

namespace olvx {

/// The image of the run under way, emptied: static memory, which the host guarantees before
/// the program starts, so that no run asks for memory to hold a binary macro file.
MacroImage& emptyRunImage();

/// Reads `file` into `image` through `handle`, opened in `mode` (Read in a text output run, as
/// the run's input; Update when appending in a binary output run, as the run's output), and
/// checks it; a file whose size is out of bounds is not opened. Returns true when the image
/// holds a valid file; otherwise it has reported an error, which stops the run.
bool loadBinaryMacroFile(Platform& platform, Reporter& reporter, const FileInfo& file,
                         OpenMode mode, FileHandle& handle, MacroImage& image,
                         const LockWait& wait = {});

}  // namespace olvx
