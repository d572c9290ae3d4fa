// Canonical names, wildcard matching and the look-up of names.
#include "driver/path_resolver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "driver/prompts.h"
#include "support/temp_dir.h"
#include "support/test_platform.h"

namespace olvx {
namespace {

// Checks the folding of names, the wildcard rules and fillFileInfo, which joins resolving and
// look-up. This first test uses a current directory that does not exist, so the results come from
// the text alone. In the row with five "..", the first removes "x", three more remove "Work",
// "such" and "no", and the last stays at the root.
TEST(ResolvePath, FoldsLexicallyAndKeepsCase) {
    testing::TestPlatform platform;
    platform.directory = "/no/such/Work";
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"A.MAC", "/no/such/Work/A.MAC"},
        {"./a.mac", "/no/such/Work/a.mac"},
        {"../a.mac", "/no/such/a.mac"},
        {"x/../../../../../a.mac", "/a.mac"},
        {"/p//q/./r", "/p/q/r"},
        {"/..", "/*"},
        {"/", "/*"},
        {"sub/", "/no/such/Work/sub/*"},
        {".", "/no/such/Work/*"},
        {"x/..", "/no/such/Work/*"},
        {"*.mac", "/no/such/Work/*.mac"},
        {"a very long name with blanks", "/no/such/Work/a very long name with blanks"},
    };
    for (const Case& c : cases) {
        std::string path;
        EXPECT_TRUE(resolvePath(platform, c.name, path)) << c.name;
        EXPECT_EQ(path, c.path) << c.name;
    }
}

// Relies on /tmp being a directory on the machine: the name has no trailing slash, so the star can
// come only from the look at the disk.
TEST(ResolvePath, ExistingDirectoryGetsAStar) {
    testing::TestPlatform platform;
    std::string path;
    ASSERT_TRUE(resolvePath(platform, "/tmp", path));
    EXPECT_EQ(path, "/tmp/*");
}

TEST(ResolvePath, FailsWithoutACurrentDirectoryAndKeepsTheName) {
    testing::TestPlatform platform;
    platform.directory = "relative";  // the host could not tell it
    std::string path = "unchanged";
    EXPECT_FALSE(resolvePath(platform, "a.mac", path));
    EXPECT_EQ(path, "unchanged");
    // An absolute name does not need the current directory, so it resolves even here.
    EXPECT_TRUE(resolvePath(platform, "/abs/a.mac", path));
    EXPECT_EQ(path, "/abs/a.mac");
}

// A leading star does not match a name that begins with a dot, '?' needs exactly one character,
// and brackets are ordinary characters. In "aXbYbZc" the stars have to take in an extra "b" for
// the pattern to reach the final "c".
TEST(WildcardMatch, StarAndQuestionMarkAsInAShell) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "a.mac", true},       {"*", ".hidden", false},
        {".*", ".hidden", true},    {"*.mac", "a.mac", true},
        {"*.mac", "a.max", false},  {"?.mac", "ab.mac", false},
        {"a*b*c", "aXbYbZc", true}, {"a*b*c", "aXbYbZ", false},
        {"[a]", "[a]", true},       {"", "", true},
        {"**", "x", true},          {"a?", "a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// Goes through four names in turn: a pattern, a read-only file, a directory and an empty name. The
// two files differ in length, 5 and 1, so the size tells which one was found.
TEST(FillFileInfo, LooksUpSizeAndReadOnlyAndFirstWildcardMatch) {
    namespace fs = std::filesystem;
    testing::TempDir temp;
    fs::path dir = temp.path();
    testing::writeFile(temp.file("b.mac"), "12345");
    testing::writeFile(temp.file("a.mac"), "1");
    fs::create_directory(dir / "c.mac");

    testing::TestPlatform platform;
    FileInfo file{(dir / "?.mac").string()};
    fillFileInfo(platform, file);
    EXPECT_TRUE(file.exists);
    EXPECT_EQ(file.size, 1u);  // a.mac comes first by name
    // The name stays the pattern; it is not replaced by that of the file found.
    EXPECT_EQ(file.name, (dir / "?.mac").string());

    platform.readOnlyPath = (dir / "b.mac").string();
    file = FileInfo{(dir / "b.mac").string()};
    fillFileInfo(platform, file);
    EXPECT_TRUE(file.exists);
    EXPECT_EQ(file.size, 5u);
    EXPECT_TRUE(file.readOnly);

    file = FileInfo{(dir / "c.mac").string()};  // a directory: every file in it, none here
    fillFileInfo(platform, file);
    EXPECT_FALSE(file.exists);
    // The directory c.mac exists, but its name now stands for the files in it, and it is empty, so
    // nothing is found.
    EXPECT_EQ(file.name, (dir / "c.mac" / "*").string());

    file = FileInfo{};
    fillFileInfo(platform, file);
    EXPECT_FALSE(file.exists);
    EXPECT_EQ(file.name, "");
}

}  // namespace
}  // namespace olvx
