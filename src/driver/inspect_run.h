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

/// The most bytes of an input that --inspect looks at.
inline constexpr std::size_t kMaxInspectedInput = std::size_t{1} << 20;

/// The listing of `inspection` of `file`, shown as `name`: one line per header, record head,
/// item and failed check, LF line ends. `wholeSize`, when larger, is the size of the whole
/// input of which `file` holds the first bytes.
std::string inspectionListing(const Inspection& inspection, std::span<const std::uint8_t> file,
                              std::string_view name, std::uint64_t wholeSize = 0);

/// The same as one JSON object, ended by LF; a whole input larger than what was inspected
/// gives its size as "size" and what was inspected as "inspected".
std::string inspectionJson(const Inspection& inspection, std::string_view name,
                           std::uint64_t wholeSize = 0);

}  // namespace olvx
