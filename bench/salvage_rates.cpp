// Measures what the salvage gets back from damaged copies of generated valid binary macro files:
// for each kind of damage, the share of the records the damage did not touch that come back
// byte for byte at their place, the share of recovered records that are neither a record of
// the original nor a damaged copy of one at its place, and the share of text-mode transfers
// undone completely. Prints a Markdown table.
//
//     olvx_salvage_rates [COPIES [SEED]]     (10000 copies from seed 1 unless told otherwise)
#include <cstdio>
#include <cstdlib>
#include <string>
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

void measure(olvx::reliability::Random& random, DamageKind kind, Tally& tally) {
    const std::vector<std::uint8_t> file = olvx::reliability::fileToDamage(random, kind);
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
        if (!known && salvaged.offset < damaged.original.size()) {
            const long from = damaged.original[salvaged.offset];
            for (const OriginalRecord& record : records)
                if (from >= 0 && static_cast<std::size_t>(from) == record.offset) known = true;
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
    const long copies = argc > 1 ? std::atol(argv[1]) : 10000;
    const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    olvx::reliability::Random random(seed);
    std::vector<Tally> tallies(olvx::reliability::kDamageKinds);
    for (long n = 0; n < copies; ++n) {
        const auto kind =
            static_cast<DamageKind>(n % static_cast<long>(olvx::reliability::kDamageKinds));
        measure(random, kind, tallies[static_cast<std::size_t>(kind)]);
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
