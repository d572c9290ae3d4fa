// The round-trip property: a binary macro file written as text and compiled back gives its
// records again, byte for byte, over generated files and layouts; and the cases where it does
// not, one by one.
//
// OLVX_ROUNDTRIP_COUNT sets how many files the property runs on (3000 by default) and
// OLVX_ROUNDTRIP_SEED the first seed, for longer runs by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "reliability/roundtrip.h"

namespace olvx::reliability {
namespace {

std::uint64_t environmentNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    return std::strtoull(text, nullptr, 10);
}

std::string failureReport(std::uint64_t seed, const Layout& layout, const Prediction& p,
                          const RoundTripResult& r) {
    std::string text = r.text.size() > 3000 ? r.text.substr(0, 3000) + "..." : r.text;
    return "seed " + std::to_string(seed) + ", layout " + layout.describe() + "\n" + r.failure +
           "\ninput records:\n" + describeRecords(p.input) + "text:\n" + text;
}

TEST(RoundTripProperty, GeneratedFilesCompileBackToTheirRecords) {
    const std::uint64_t count = environmentNumber("OLVX_ROUNDTRIP_COUNT", 3000);
    const std::uint64_t firstSeed = environmentNumber("OLVX_ROUNDTRIP_SEED", 20261220);
    std::size_t failures = 0, skipped = 0, records = 0;
    auto started = std::chrono::steady_clock::now();
    for (std::uint64_t n = 0; n < count && failures < 5; ++n) {
        std::uint64_t seed = firstSeed + n;
        Random random(seed);
        Layout layout = randomLayout(random);
        std::vector<Record> file = randomMacroFile(random, layout);
        Prediction prediction = predictRoundTrip(file);
        ASSERT_EQ(prediction.left, 0u)
            << "the generator made an unpredictable record, seed " << seed;
        RoundTripResult result = checkRoundTrip(prediction, layout);
        records += prediction.input.size();
        skipped += result.skipped ? 1 : 0;
        if (!result.failure.empty()) {
            ++failures;
            ADD_FAILURE() << failureReport(seed, layout, prediction, result);
        }
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("round trips: %llu files, %zu records, %.1f s\n",
                static_cast<unsigned long long>(count), records, seconds);
    // The generator keeps quote runs short, so that no written line is too long to read back.
    EXPECT_EQ(skipped, 0u);
}

TEST(RoundTripProperty, FilesWithoutModelledChangesCompileBackWhole) {
    // The generator's files that avoid every exception, under random layouts.
    const std::uint64_t count = environmentNumber("OLVX_ROUNDTRIP_COUNT", 3000) / 4;
    const std::uint64_t firstSeed = environmentNumber("OLVX_ROUNDTRIP_SEED", 20261220);
    std::size_t failures = 0;
    for (std::uint64_t n = 0; n < count && failures < 5; ++n) {
        std::uint64_t seed = firstSeed + n;
        Random random(seed);
        Layout layout = randomLayout(random);
        GeneratorOptions options;
        options.modelledChanges = false;
        options.fileSize =
            random.chance(50) ? 4096 : static_cast<std::size_t>(random.between(7, 600));
        std::vector<Record> file = randomMacroFile(random, layout, options);
        Prediction prediction = predictRoundTrip(file);
        ASSERT_EQ(prediction.left, 0u) << "seed " << seed;
        ASSERT_EQ(prediction.expected, file) << "the files of this generator come back whole";
        RoundTripResult result = checkRoundTrip(prediction, layout);
        EXPECT_FALSE(result.skipped) << "seed " << seed;
        if (!result.failure.empty()) {
            ++failures;
            ADD_FAILURE() << failureReport(seed, layout, prediction, result);
        }
    }
}

TEST(RoundTripProperty, TheGeneratorCoversEveryItemShape) {
    // Each byte value as an opcode, as a literal character and as an isCurrChar operand, every
    // kind of jump target, and full files: otherwise the property proves less than it says.
    std::array<bool, 256> opcode{}, literal{}, operand{};
    bool self = false, backward = false, forward = false, end = false, onOperand = false,
         unlabelled = false, fullFile = false, lastIsCurrChar = false, secondKey = false;
    ShapeCounts shapes{};
    for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
        Random random(seed);
        Layout layout = randomLayout(random);
        std::vector<Record> file = randomMacroFile(random, layout);
        countShapes(file, shapes);
        fullFile |= buildMacroFile(file).size() == kMaxFileSize;
        for (const Record& record : file) {
            secondKey |= record.secondKey != 0;
            std::optional<std::vector<Item>> items = decodeBody(record.body);
            ASSERT_TRUE(items.has_value()) << seed;
            for (std::size_t i = 0; i < items->size(); ++i) {
                const Item& item = (*items)[i];
                opcode[item.opcode] = true;
                if (item.kind == ItemKind::Literal) literal[item.character] = true;
                if (item.kind == ItemKind::IsCurrChar && item.hasOperand)
                    operand[item.character] = true;
                lastIsCurrChar |= item.kind == ItemKind::IsCurrChar && !item.hasOperand;
                if (item.kind != ItemKind::Jump) continue;
                auto at = static_cast<int>(i);
                const LabelPlace& t = item.target;
                unlabelled |= t.item < 0;
                onOperand |= t.operand;
                self |= t.item == at && !t.operand;
                backward |= t.item >= 0 && t.item < at;
                end |= t.item == static_cast<int>(items->size());
                forward |= t.item > at && t.item < static_cast<int>(items->size());
            }
        }
    }
    for (int b = 0; b < 256; ++b) {
        EXPECT_TRUE(opcode[b]) << "opcode " << b;
        EXPECT_TRUE(literal[b]) << "literal " << b;
        EXPECT_TRUE(operand[b]) << "operand " << b;
    }
    EXPECT_TRUE(self && backward && forward && end && onOperand && unlabelled);
    EXPECT_TRUE(fullFile && lastIsCurrChar && secondKey);
    for (std::size_t i = 0; i < shapes.size(); ++i)
        EXPECT_GT(shapes[i], 0) << "no item of shape " << i << " was generated";
}

// The cases a round trip does not give back unchanged, each with the records the text compiles
// into. These are worked out by hand, so they check the model as much as the program.
struct ChangedCase {
    const char* name;
    std::vector<Record> input;
    std::vector<Record> expected;
    std::vector<std::string> warnings;  ///< of the binary output run, in order
};

/// A case prints as its name and the records it begins with.
void PrintTo(const ChangedCase& c, std::ostream* out) {
    *out << c.name << ":";
    for (const Record& r : c.input)
        *out << " [key " << r.firstKey << "_" << r.secondKey << ": " << hexBytes(r.body, 16) << "]";
}

class RoundTripChanges : public ::testing::TestWithParam<ChangedCase> {};

TEST_P(RoundTripChanges, CompileBackAsDescribed) {
    const ChangedCase& c = GetParam();
    TestPlatform host(Files::InMemory);
    host.files[kBinaryIn] = buildMacroFile(c.input);
    RunOutcome written = runInMemory(host, {kBinaryIn, kTextOut, "/T", "/A-"});
    ASSERT_EQ(checkHostIsClean(host, written), "");
    ASSERT_EQ(written.exitCode, 0) << written.console;
    RunOutcome compiled = runInMemory(host, {kBinaryBack, kTextOut, "/B", "/A-"});
    ASSERT_EQ(checkHostIsClean(host, compiled), "");
    EXPECT_EQ(compiled.exitCode, 0) << compiled.console;
    EXPECT_EQ(host.files[kBinaryBack], buildMacroFile(c.expected)) << host.files[kTextOut];
    std::size_t from = 0;
    for (const std::string& text : c.warnings) {
        std::size_t at = compiled.console.find(text, from);
        EXPECT_NE(at, std::string::npos) << text << "\n" << compiled.console;
        if (at != std::string::npos) from = at + text.size();
    }
    EXPECT_EQ(compiled.console.find(" Error"), std::string::npos) << compiled.console;

    // The model predicts the same records.
    Prediction prediction = predictRoundTrip(c.input);
    if (prediction.left == 0) {
        EXPECT_EQ(buildMacroFile(prediction.expected), buildMacroFile(c.expected));
    }
}

std::vector<Record> thirtyThreeJumps(bool compiled) {
    // 33 jumps to the end of a 99-byte body: the compiler keeps 32 of them.
    Record r{59, 0, {}};
    for (int i = 0; i < 33; ++i) {
        auto offset = static_cast<std::uint8_t>(99 - (3 * i + 1));
        bool kept = !compiled || i < 32;
        r.body.insert(r.body.end(), {op::Jump, kept ? offset : std::uint8_t{2}, 0});
    }
    return {r};
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, RoundTripChanges,
    ::testing::Values(
        ChangedCase{"EmptyBodyLeavesNoRecord", {{59, 0, {}}, {60, 0, {5}}}, {{60, 0, {5}}}, {}},
        ChangedCase{"KeyMainIsRefused",
                    {{304, 0, {5, 6}}, {60, 0, {5}}},
                    {{60, 0, {5}}},
                    {"<Main> not valid in external macros, skipped."}},
        ChangedCase{"TwoKeysAreDropped",
                    {{59, 60, {5}}, {61, 0, {6}}},
                    {{61, 0, {6}}},
                    {"Macros cannot be assigned to two-keys.  Macro skipped."}},
        ChangedCase{"FirstKeyZeroContinuesTheMacroBefore",
                    {{59, 0, {5}}, {0, 0, {6, 3}}},
                    {{59, 0, {5, 6, 3}}},
                    {"<macrobegin> ignored inside macro."}},
        ChangedCase{"FirstKeyZeroWithNothingBeforeIsPassedOver",
                    {{0, 0, {6, 3}}, {60, 0, {5}}},
                    {{60, 0, {5}}},
                    {}},
        ChangedCase{"UnnamedOpcodesVanish",
                    {{59, 0, {54, 5, 65, 81, 119, 127, 187, 6}}, {60, 0, {187}}},
                    {{59, 0, {5, 6}}},
                    {}},
        ChangedCase{"OpcodesAboveTheTableBecomeUnknownCommandFirst",
                    {{59, 0, {202, 5, 255}}},
                    {{59, 0, {128, 5}}},
                    {"<unknowncommand> ignored inside macro."}},
        ChangedCase{
            "MacroBeginFirstIsDropped", {{59, 0, {92, 92, 5}}, {60, 0, {92}}}, {{59, 0, {5}}}, {}},
        ChangedCase{
            "FirstByteOnlyOpcodesLaterAreRefused",
            {{59, 0, {43, 5, 43, 92, 94, 128, 6}}},
            {{59, 0, {43, 5, 6}}},
            {"<literal> ignored inside macro.", "<macrobegin> ignored inside macro.",
             "<macrorecord> ignored inside macro.", "<unknowncommand> ignored inside macro."}},
        ChangedCase{
            "JumpIntoAnItemKeepsThePlaceholder",
            // Jump to its own offset byte, then a jump into the literal pair.
            {{59, 0, {op::Jump, 0, 0, op::JTrue, 3, 0, 40, 'a'}}},
            {{59, 0, {op::Jump, 2, 0, op::JTrue, 2, 0, 40, 'a'}}},
            {"Label <label0> not found--jump ignored.", "Label <label1> not found--jump ignored."}},
        ChangedCase{"LabelsMovePastVanishedItems",
                    // Offsets shrink over a vanished item; a jump to one leads to what follows.
                    {{59, 0, {6, 54, op::Jump, 0xFD, 0xFF}}, {60, 0, {op::Jump, 3, 0, 54, 54, 5}}},
                    {{59, 0, {6, op::Jump, 0xFE, 0xFF}}, {60, 0, {op::Jump, 2, 0, 5}}},
                    {}},
        ChangedCase{"LabelOnAnIsCurrCharOperand",
                    {{59, 0, {200, 'x', op::JFalse, 0xFE, 0xFF}}},
                    {{59, 0, {200, 'x', op::JFalse, 0xFE, 0xFF}}},
                    {}},
        ChangedCase{"MoreThan32JumpsKeep32",
                    thirtyThreeJumps(false),
                    thirtyThreeJumps(true),
                    {"Too many labels--ignored.", "Too many jumps--ignored."}}),
    [](const ::testing::TestParamInfo<ChangedCase>& info) { return std::string(info.param.name); });

TEST(RoundTripProperty, LinesTooLongToReadBackAreReported) {
    // Quote characters are doubled without a fit test: 600 of them make a line of 1,200.
    Record r{59, 0, {}};
    for (int i = 0; i < 600; ++i) r.body.insert(r.body.end(), {op::InputCh, '"'});
    TestPlatform host(Files::InMemory);
    host.files[kBinaryIn] = buildMacroFile({r});
    RunOutcome written = runInMemory(host, {kBinaryIn, kTextOut, "/T", "/A-"});
    ASSERT_EQ(written.exitCode, 0) << written.console;
    EXPECT_GT(longestLine(host.files[kTextOut]), 1000u);
    RunOutcome compiled = runInMemory(host, {kBinaryBack, kTextOut, "/B", "/A-"});
    EXPECT_EQ(checkHostIsClean(host, compiled), "");
    EXPECT_NE(compiled.console.find("Possible truncation of line."), std::string::npos)
        << compiled.console;
}

TEST(RoundTripProperty, CutShortItemsAreWrittenWithoutReadingPastTheBody) {
    // What the writer makes of these is its own choice; it must not fail or read past the body.
    const std::vector<std::vector<std::uint8_t>> bodies = {
        {5, 40}, {5, op::Jump}, {5, op::JTrue, 1}, {op::JFalse}, {op::Jump, 0}};
    for (const auto& body : bodies) {
        TestPlatform host(Files::InMemory);
        host.files[kBinaryIn] = buildMacroFile({{59, 0, body}, {60, 0, {5}}});
        RunOutcome written = runInMemory(host, {kBinaryIn, kTextOut, "/T", "/A-"});
        EXPECT_EQ(checkHostIsClean(host, written), "");
        EXPECT_EQ(written.exitCode, 0) << written.console;
        RunOutcome compiled = runInMemory(host, {kBinaryBack, kTextOut, "/B", "/A-"});
        EXPECT_EQ(checkHostIsClean(host, compiled), "");
        EXPECT_EQ(compiled.exitCode, 0) << compiled.console;
        // The record after the cut-short one comes back unchanged.
        const std::string& back = host.files[kBinaryBack];
        EXPECT_EQ(back.substr(back.size() - 7), std::string("\x01\0\x3C\0\0\0\x05", 7))
            << host.files[kTextOut];
    }
}

}  // namespace
}  // namespace olvx::reliability
