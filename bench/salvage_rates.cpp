// Measures what the salvage gets back from damaged copies of generated valid binary macro files:
// for each kind of damage, the share of the records the damage did not touch that come back
// byte for byte at their place, the share of recovered records that are neither a record of
// the original nor a damaged copy of one at its place, and the share of text-mode transfers
// undone completely. Prints a Markdown table.
//
//     olvx_salvage_rates [COPIES [SEED]] [--sampled TEXT]
//
// 10000 copies from seed 1 unless told otherwise. The files damaged are the test generator's,
// which holds every shape a file can have, control characters typed one time in eight among
// them; with --sampled they are made of the macros of TEXT (a text macro file, as
// bench/gen_sampled.py writes from macro files people wrote), compiled one by one and put
// together, in their order, into files of the generator's sizes.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "olvx/olvx.h"
#include "reliability/damage.h"

namespace {

using olvx::reliability::DamageKind;

struct Tally {
    long copies = 0;
    long untouched = 0;        ///< records of the originals that the damage did not touch
    long untouchedBack = 0;    ///< of those, salvaged byte for byte at their place
    long recovered = 0;        ///< records the salvage gave
    long invented = 0;         ///< of those, neither an original record nor a damaged copy of one
    long transfers = 0;        ///< text-mode transfers that changed the file
    long transfersUndone = 0;  ///< of those, undone to the original byte for byte
};

struct OriginalRecord {
    std::size_t offset;
    std::size_t length;  ///< head and body
};

std::vector<OriginalRecord> recordsOf(const std::vector<std::uint8_t>& file) {
    std::vector<OriginalRecord> records;
    for (const olvx::InspectedRecord& record : olvx::inspect(file).records)
        records.push_back({record.offset, record.length});
    return records;
}

using Bytes = std::vector<std::uint8_t>;

/// The records of the macros of a text macro file, each compiled alone, and the files made of
/// them in turn.
class SampledFiles {
  public:
    /// False when the text holds no macro that compiles.
    bool load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        // A definition begins where a line begins with neither a blank, a comment nor a line
        // end; it runs to the next one.
        auto startsDefinition = [](char c) {
            return c != ' ' && c != '\t' && c != '*' && c != '\r' && c != '\n';
        };
        std::vector<std::size_t> starts;
        for (std::size_t at = 0; at < text.size();) {
            if (startsDefinition(text[at])) starts.push_back(at);
            const std::size_t end = text.find('\n', at);
            if (end == std::string::npos) break;
            at = end + 1;
        }
        starts.push_back(text.size());
        for (std::size_t i = 0; i + 1 < starts.size(); ++i)
            take(std::string_view(text).substr(starts[i], starts[i + 1] - starts[i]));
        return !records_.empty();
    }

    /// A valid file of records taken in turn, up to a size drawn as the test generator draws
    /// its files' (at most 4096 bytes).
    Bytes next(olvx::reliability::Random& random) {
        const std::size_t limit = random.chance(10) ? 4096
                                  : random.chance(30)
                                      ? static_cast<std::size_t>(random.between(7, 200))
                                      : static_cast<std::size_t>(random.between(7, 4096));
        const int count = random.between(0, 40);
        Bytes file = header_;
        for (int n = 0; n < count; ++n) {
            const Bytes& record = records_[next_];
            if (file.size() + record.size() > limit) break;
            file.insert(file.end(), record.begin(), record.end());
            next_ = (next_ + 1) % records_.size();
        }
        return file;
    }

  private:
    void take(std::string_view definition) {
        // The sampled texts give every macro two keys (the second after '_'), which a binary
        // macro file of the editor does not take: the first key alone is kept.
        std::string text(definition);
        const std::size_t blank = text.find_first_of(" \t\r\n");
        const std::size_t second = text.find('_');
        if (second != std::string::npos && second < blank) text.erase(second, blank - second);
        const olvx::CompileResult compiled = olvx::compileText(text);
        if (!compiled.ok || compiled.binary.size() <= olvx::kBinaryHeaderSize) return;
        const auto body = compiled.binary.begin() + olvx::kBinaryHeaderSize;
        header_.assign(compiled.binary.begin(), body);
        records_.emplace_back(body, compiled.binary.end());
    }

    Bytes header_;
    std::vector<Bytes> records_;
    std::size_t next_ = 0;
};

Bytes fileToDamage(olvx::reliability::Random& random, DamageKind kind, SampledFiles* sampled) {
    if (sampled == nullptr) return olvx::reliability::fileToDamage(random, kind);
    for (;;) {
        Bytes file = sampled->next(random);
        if (kind != DamageKind::CrLfCollapsed) return file;
        if (auto planted = olvx::reliability::withCrLf(random, std::move(file))) return *planted;
    }
}

void measure(olvx::reliability::Random& random, DamageKind kind, SampledFiles* sampled,
             Tally& tally) {
    const std::vector<std::uint8_t> file = fileToDamage(random, kind, sampled);
    const olvx::reliability::DamagedFile damaged =
        olvx::reliability::damageFile(random, file, kind);
    const olvx::SalvageResult result = olvx::salvage(damaged.bytes);
    ++tally.copies;

    // Where each original byte stands in the damaged copy, if it is there unchanged.
    std::vector<long> place(file.size(), -1);
    for (std::size_t d = 0; d < damaged.original.size(); ++d)
        if (damaged.original[d] >= 0)
            place[static_cast<std::size_t>(damaged.original[d])] = static_cast<long>(d);

    const std::vector<OriginalRecord> records = recordsOf(file);
    for (const OriginalRecord& record : records) {
        const long at = place[record.offset];
        bool whole = at >= 0;
        for (std::size_t i = 1; whole && i < record.length; ++i)
            whole = place[record.offset + i] == at + static_cast<long>(i);
        if (!whole) continue;
        ++tally.untouched;
        for (const olvx::SalvagedRecord& salvaged : result.records) {
            if (salvaged.offset != static_cast<std::size_t>(at)) continue;
            std::vector<std::uint8_t> bytes(
                file.begin() + static_cast<long>(record.offset) + 6,
                file.begin() + static_cast<long>(record.offset + record.length));
            const auto key = [&](std::size_t o) {
                return static_cast<std::uint16_t>(file[o] | (file[o + 1] << 8));
            };
            if (salvaged.body == bytes && salvaged.firstKey == key(record.offset + 2) &&
                salvaged.secondKey == key(record.offset + 4))
                ++tally.untouchedBack;
            break;
        }
    }

    for (const olvx::SalvagedRecord& salvaged : result.records) {
        ++tally.recovered;
        bool known = false;
        // A record of the original, wherever it is found.
        for (const OriginalRecord& record : records) {
            const auto first = file.begin() + static_cast<long>(record.offset);
            std::vector<std::uint8_t> head(first, first + 6);
            std::vector<std::uint8_t> body(first + 6, first + static_cast<long>(record.length));
            const auto key = [&](std::size_t o) {
                return static_cast<std::uint16_t>(head[o] | (head[o + 1] << 8));
            };
            if (salvaged.body == body && salvaged.firstKey == key(2) &&
                salvaged.secondKey == key(4))
                known = true;
        }
        // A damaged copy of a record: its head stands where an original record's head stood.
        // Where its first bytes were overwritten, the place is told by the first byte of its
        // head that stands unchanged.
        long from = -1;
        for (std::size_t k = 0; from < 0 && k < 6; ++k)
            if (salvaged.offset + k < damaged.original.size() &&
                damaged.original[salvaged.offset + k] >= 0)
                from = damaged.original[salvaged.offset + k] - static_cast<long>(k);
        if (!known && from >= 0) {
            for (const OriginalRecord& record : records)
                if (static_cast<std::size_t>(from) == record.offset) known = true;
        }
        if (!known) ++tally.invented;
    }

    const bool transfer = kind == DamageKind::CrInserted || kind == DamageKind::CrLfCollapsed;
    if (transfer && damaged.bytes != file) {
        ++tally.transfers;
        if (result.binary == file) ++tally.transfersUndone;
    }
}

double percent(long part, long whole) {
    return whole == 0 ? 100.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> numbers;
    std::optional<SampledFiles> sampled;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--sampled" && i + 1 < argc) {
            sampled.emplace();
            if (!sampled->load(argv[++i])) {
                std::fprintf(stderr, "olvx_salvage_rates: no macro compiles in %s\n", argv[i]);
                return 2;
            }
        } else {
            numbers.emplace_back(argument);
        }
    }
    const long copies = numbers.size() > 0 ? std::atol(numbers[0].c_str()) : 10000;
    const unsigned long long seed =
        numbers.size() > 1 ? std::strtoull(numbers[1].c_str(), nullptr, 10) : 1;
    olvx::reliability::Random random(seed);
    std::vector<Tally> tallies(olvx::reliability::kDamageKinds);
    for (long n = 0; n < copies; ++n) {
        const auto kind =
            static_cast<DamageKind>(n % static_cast<long>(olvx::reliability::kDamageKinds));
        measure(random, kind, sampled ? &*sampled : nullptr,
                tallies[static_cast<std::size_t>(kind)]);
    }
    Tally all;
    std::printf("| damage | copies | back | made up | undone |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    for (std::size_t k = 0; k < tallies.size(); ++k) {
        const Tally& t = tallies[k];
        std::string undone =
            t.transfers == 0
                ? std::string("")
                : std::to_string(t.transfersUndone) + " of " + std::to_string(t.transfers) + " (" +
                      std::to_string(percent(t.transfersUndone, t.transfers)).substr(0, 6) + "%)";
        std::printf("| %s | %ld | %ld of %ld (%.3f%%) | %ld of %ld (%.4f%%) | %s |\n",
                    std::string(olvx::reliability::damageName(static_cast<DamageKind>(k))).c_str(),
                    t.copies, t.untouchedBack, t.untouched, percent(t.untouchedBack, t.untouched),
                    t.invented, t.recovered, percent(t.invented, t.recovered), undone.c_str());
        all.copies += t.copies;
        all.untouched += t.untouched;
        all.untouchedBack += t.untouchedBack;
        all.recovered += t.recovered;
        all.invented += t.invented;
        all.transfers += t.transfers;
        all.transfersUndone += t.transfersUndone;
    }
    std::printf("| all | %ld | %ld of %ld (%.3f%%) | %ld of %ld (%.4f%%) | %ld of %ld (%.3f%%) |\n",
                all.copies, all.untouchedBack, all.untouched,
                percent(all.untouchedBack, all.untouched), all.invented, all.recovered,
                percent(all.invented, all.recovered), all.transfersUndone, all.transfers,
                percent(all.transfersUndone, all.transfers));
    return 0;
}
