// The text direction without the driver: the checks of a full image and the text writer,
// with the text going into a sink that only counts it, so that only the conversion is timed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <string>

#include "allocation_counter.h"
#include "bench_inputs.h"
#include "diag/reporter.h"
#include "format/macro_file.h"
#include "format/macro_image.h"
#include "textout/text_file_writer.h"
#include "textout/text_sink.h"

namespace olvx::bench {
namespace {

// Every write succeeds, so the sink never makes the writer stop early. The count runs on over all
// iterations and is divided at the end.
struct CountingTextSink : TextSink {
    std::size_t bytes = 0;
    bool write(std::string_view text) override {
        bytes += text.size();
        return true;
    }
};

struct DroppingSink : DiagnosticSink {
    void report(const Message&) override {}
};

void BM_LoadAndWriteImage(benchmark::State& state) {
    const std::string file = fullImage();
    // Only a view: file must outlive the loop.
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(file.data()),
                                             file.size());
    CountingTextSink text;
    DroppingSink messages;
    const LayoutOptions options;

    // Read after the setup, so that building the image is not counted.
    std::uint64_t allocationsBefore = allocationCount();
    for (auto _ : state) {
        // A new reporter for each image keeps the messages of one run out of the verdict on the
        // next.
        Reporter reporter(messages);
        // A negative result means the image was refused; otherwise it is the number of leading
        // bytes to write as text.
        int size = checkMacroFile(data);
        if (size < 0) {
            state.SkipWithError("the image is not valid");
            break;
        }
        writeTextFile(data.first(static_cast<std::size_t>(size)), options,
                      TextFileStart{false, "/work/full.mac"}, reporter, text);
        if (!reporter.runIsGood()) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("the image was not written whole");
            break;
        }
    }
    state.counters["allocs/image"] = static_cast<double>(allocationCount() - allocationsBefore) /
                                     static_cast<double>(state.iterations());
    state.counters["text bytes/image"] =
        static_cast<double>(text.bytes) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    // The rate is counted in bytes of binary image, at the format's limit for each iteration, and
    // not in bytes of text, which have their own counter.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * MaxBinaryFileSize));
    state.SetLabel("items: images");
}
BENCHMARK(BM_LoadAndWriteImage);

}  // namespace
}  // namespace olvx::bench
