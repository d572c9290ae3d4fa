// The text direction without the driver: the loader and the macro text writer over a full
// image, with the text going into a sink so that only the conversion is timed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>

#include "allocation_counter.h"
#include "bench_inputs.h"
#include "binfile/macro_image.h"
#include "binfile/macro_loader.h"
#include "driver/run_context.h"
#include "fileio/file_ops.h"
#include "sink_platform.h"
#include "textout/display_names.h"
#include "textout/macro_text_writer.h"
#include "textout/output_layout.h"

namespace olvx::bench {
namespace {

/// Writes every record of the loaded image, in file order; false when the writer stopped.
bool writeImage(RunContext& ctx, OutputLayout& layout, const DisplayNames& names) {
    std::span<const std::uint8_t> data(ctx.image.bytes.data(), ctx.image.size);
    std::size_t offset = kHeaderSize;
    while (offset + kRecordHeaderSize <= data.size()) {
        std::size_t length = readWord(data, offset);
        std::size_t bodyStart = offset + kRecordHeaderSize;
        if (length > data.size() - bodyStart) return false;
        MacroFileRecord record{readWord(data, offset + 2), readWord(data, offset + 4),
                               data.subspan(bodyStart, length)};
        if (!writeMacroText(ctx, layout, names, record)) return false;
        offset = bodyStart + length;
    }
    return true;
}

void BM_LoadAndWriteImage(benchmark::State& state) {
    SinkPlatform host;
    host.files["/work/full.mac"] = fullImage();
    RunContext ctx(host);
    ctx.settings.runMode = RunMode::TextOutput;
    ctx.binaryFile.name = "/work/full.mac";
    ctx.binaryFile.exists = true;
    ctx.binaryFile.size = MaxBinaryFileSize;
    if (openFile(host, "/work/full.txt", 'w', ctx.textHandle) != 0) {
        state.SkipWithError("cannot open the text file");
        return;
    }
    ctx.stream.beginWriting(ctx.textHandle);

    std::uint64_t allocationsBefore = allocationCount();
    for (auto _ : state) {
        loadBinaryMacroFile(ctx);
        closeFile(host, ctx.binaryHandle);
        DisplayNames names;
        buildDisplayNames(ctx.settings, names);
        OutputLayout layout;
        normaliseLayout(ctx.settings, layout);
        bool written = writeImage(ctx, layout, names);
        ctx.stream.flushOutput();
        if (!written || !ctx.settings.runIsGood) {
            state.SkipWithError("the image was not written whole");
            break;
        }
    }
    state.counters["allocs/image"] = static_cast<double>(allocationCount() - allocationsBefore) /
                                     static_cast<double>(state.iterations());
    state.counters["text bytes/image"] =
        static_cast<double>(host.fileBytes) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MaxBinaryFileSize));
    state.SetLabel("items: images");
}
BENCHMARK(BM_LoadAndWriteImage);

}  // namespace
}  // namespace olvx::bench
