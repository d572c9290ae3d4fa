// --inspect FILE: a binary macro file's header, records and items listed with their offsets,
// and where and why the loader's checks fail, as text or (--diagnostics=json) as JSON.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "driver/run_context.h"
#include "olvx/olvx.h"

namespace olvx {

/// Shows the structure of ctx.longOptions.inspectFile on standard output; returns the exit
/// code: 0 for a file the loader takes, 1 for a file with problems or one that cannot be read
/// (told on standard error).
int runInspect(RunContext& ctx);

/// The listing of `inspection` of `file`, shown as `name`: one line per header, record head,
/// item and failed check, LF line ends.
std::string inspectionListing(const Inspection& inspection, std::span<const std::uint8_t> file,
                              std::string_view name);

/// The same as one JSON object, ended by LF.
std::string inspectionJson(const Inspection& inspection, std::string_view name);

/// Reads the whole of `file` (standard input when it is "-") into `bytes`; returns what
/// openFile or readFileBlock returned.
int readWholeFile(RunContext& ctx, const FileInfo& file, std::vector<std::uint8_t>& bytes);

}  // namespace olvx
