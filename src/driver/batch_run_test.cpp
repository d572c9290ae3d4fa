// Tests of the names a batch writes and of the options that start one.
#include "driver/batch_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace olvx {
namespace {

TEST(BatchOutputName, TheOtherKindsExtensionBesideTheInputOrInTheDirectory) {
    const struct {
        const char* input;
        BatchDirection direction;
        const char* outputDir;
        const char* output;
    } cases[] = {
        {"a.mac", BatchDirection::ToText, "", "a.txt"},
        {"dir/A.MAC", BatchDirection::ToText, "", "dir/A.txt"},
        {"a.txt", BatchDirection::ToBinary, "", "a.mac"},
        {"notes", BatchDirection::ToBinary, "", "notes.mac"},
        {"a.txt", BatchDirection::ToText, "", "a.txt.txt"},        // not the extension of its kind
        {"old/.mac", BatchDirection::ToText, "", "old/.mac.txt"},  // a name that is all extension
        {"x.mac.mac", BatchDirection::ToText, "", "x.mac.txt"},
        {"old/a.mac", BatchDirection::ToText, "text", "text/a.txt"},
        {"/abs/old/a.mac", BatchDirection::ToText, "/out/", "/out/a.txt"},
        {"a.txt", BatchDirection::ToBinary, "bin", "bin/a.mac"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(batchOutputName(c.input, c.direction, c.outputDir), c.output)
            << c.input << " into '" << c.outputDir << "'";
    }
}

TEST(BatchOptions, DirectionsValuesAndJobCounts) {
    std::vector<std::string> args = {"--to-text", "--output-dir", "out", "--replace",
                                     "--jobs=8",  "a.mac",        "-j4"};
    LongOptionReading r = readLongOptions(args);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.options.batch, BatchDirection::ToText);
    EXPECT_EQ(r.options.outputDir, "out");
    EXPECT_TRUE(r.options.replace);
    EXPECT_EQ(r.options.jobs, 8);
    // -j is read by the batch itself, with the names and switches.
    EXPECT_EQ(r.remaining, (std::vector<std::string>{"a.mac", "-j4"}));

    const struct {
        std::vector<std::string> args;
        const char* error;
    } wrong[] = {
        {{"--to-text", "--to-binary"}, "options '--to-text' and '--to-binary' exclude each other"},
        {{"--jobs=0"}, "invalid argument '0' for '--jobs' (valid: a number from 1 to 256)"},
        {{"--jobs=257"}, "invalid argument '257' for '--jobs' (valid: a number from 1 to 256)"},
        {{"--jobs=x"}, "invalid argument 'x' for '--jobs' (valid: a number from 1 to 256)"},
        {{"--output-dir="}, "invalid argument '' for '--output-dir' (valid: a directory)"},
        {{"--stdin-name"}, "option '--stdin-name' requires an argument"},
        {{"--textconv=a"}, "option '--textconv' doesn't allow an argument"},
    };
    for (const auto& c : wrong) EXPECT_EQ(readLongOptions(c.args).error, c.error) << c.args[0];
    EXPECT_EQ(jobCount("256"), 256);
    EXPECT_EQ(jobCount("1"), 1);
    EXPECT_EQ(jobCount("-1"), 0);
    EXPECT_EQ(jobCount(""), 0);
}

TEST(BatchOptions, NoConfigIsSeenBeforeTheDoubleHyphenOnly) {
    EXPECT_TRUE(configRefused(std::vector<std::string>{"a.mac", "--no-config"}));
    EXPECT_FALSE(configRefused(std::vector<std::string>{"--", "--no-config"}));
    EXPECT_FALSE(configRefused(std::vector<std::string>{"--no-configs"}));
}

}  // namespace
}  // namespace olvx
