// --inspect FILE: a binary macro file's header, records and items listed with their offsets,
// and where and why the loader's checks fail, as text or (--diagnostics=json) as JSON.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "driver/console.h"
#include "driver/long_options.h"
#include "fileio/platform.h"
#include "olvx/olvx.h"

namespace olvx {

/// Shows the structure of options.inspectFile on the console (as text, or as JSON with
/// --diagnostics=json); returns the exit code: 0 for a file the loader takes, 1 for a file
/// with problems or one that cannot be read (told on standard error).
int runInspect(const LongOptions& options, Platform& platform, Console& console);

/// The listing of `inspection` of `file`, shown as `name`: one line per header, record head,
/// item and failed check, LF line ends.
std::string inspectionListing(const Inspection& inspection, std::span<const std::uint8_t> file,
                              std::string_view name);

/// The same as one JSON object, ended by LF.
std::string inspectionJson(const Inspection& inspection, std::string_view name);

}  // namespace olvx
