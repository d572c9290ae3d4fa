// Canonical Windows names and their look-up, on a host of Windows names held in memory.
#include "driver/windows_paths.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "fileio/host_rules.h"
#include "support/test_platform.h"

namespace olvx {
namespace {

/// Files named as on Windows ("c:\work\a.mac"), with a current directory for each drive.
class WindowsNamesPlatform : public testing::TestPlatform {
  public:
    WindowsNamesPlatform() : testing::TestPlatform(testing::Files::InMemory) {}

    // Keys are lower case because resolveWindowsPath lowers the letter before it asks. The values
    // have upper-case letters, so the tests also show that the result's drive letter is lowered.
    std::map<char, std::string> driveDirectories = {{'c', "C:\\Work\\Sub"}, {'d', "D:\\"}};

    // An empty answer for an unknown drive has no root, which makes resolveWindowsPath return
    // false.
    std::string currentDirectoryOfDrive(char drive) override {
        auto it = driveDirectories.find(drive);
        return it == driveDirectories.end() ? std::string{} : it->second;
    }
    // Names are compared exactly, letter case included, so a path must arrive with its drive
    // letter already lowered to be found.
    PathStatus statPath(const std::string& path) override {
        PathStatus status;
        auto it = files.find(path);
        if (it != files.end()) {
            status.exists = status.isRegular = status.writable = true;
            status.size = it->second.size();
        } else if (directories.count(path) > 0) {
            status.exists = status.isDirectory = true;
        }
        return status;
    }
    std::vector<std::string> listDirectory(const std::string& path) override {
        std::vector<std::string> names;
        // The root "c:\" already ends in a separator. For "c:\w" one is added, so that a file
        // under "c:\work" is not taken for one in "c:\w".
        std::string prefix = path.back() == '\\' ? path : path + "\\";
        for (const auto& [name, data] : files) {
            // A further separator after the prefix means a deeper file: listing "c:\" gives
            // top.mac but not w\b.mac.
            if (name.compare(0, prefix.size(), prefix) == 0 &&
                name.find('\\', prefix.size()) == std::string::npos)
                names.push_back(name.substr(prefix.size()));
        }
        return names;
    }
    std::set<std::string> directories = {"c:\\Work\\Sub\\dir"};
};

// With "x\..\..\..\..\a.mac" the parts are Work, Sub and x; three ".." remove them, the fourth
// stays at the root, and "c:\a.mac" remains. "sub\" is a directory by its trailing separator
// alone, while "dir" counts as one only because statPath says so.
TEST(ResolveWindowsPath, DriveLettersSeparatorsAndFolding) {
    WindowsNamesPlatform platform;
    platform.directory = "C:\\Work\\Sub";
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"a.mac", "c:\\Work\\Sub\\a.mac"},
        {"A Long Name.Text", "c:\\Work\\Sub\\A Long Name.Text"},  // case kept, nothing shortened
        {"..\\a.mac", "c:\\Work\\a.mac"},
        {"../x/./a.mac", "c:\\Work\\x\\a.mac"},
        {"x\\..\\..\\..\\..\\a.mac", "c:\\a.mac"},
        {"\\top\\a.mac", "c:\\top\\a.mac"},
        {"/top//a.mac", "c:\\top\\a.mac"},
        {"D:\\Data\\A.MAC", "d:\\Data\\A.MAC"},
        {"d:/data/a.mac", "d:\\data\\a.mac"},
        {"d:a.mac", "d:\\a.mac"},
        {"C:a.mac", "c:\\Work\\Sub\\a.mac"},
        {"c:..\\a.mac", "c:\\Work\\a.mac"},
        {"c:", "c:\\Work\\Sub\\*.*"},
        {"c:\\", "c:\\*.*"},
        {"c:\\..", "c:\\*.*"},
        {".", "c:\\Work\\Sub\\*.*"},
        {"sub\\", "c:\\Work\\Sub\\sub\\*.*"},
        {"dir", "c:\\Work\\Sub\\dir\\*.*"},  // an existing directory
        {"*.mac", "c:\\Work\\Sub\\*.mac"},
        {"\\\\server\\share\\x\\..\\a.mac", "\\\\server\\share\\a.mac"},
        {"//server/share/..", "\\\\server\\share\\*.*"},
    };
    for (const Case& c : cases) {
        std::string path;
        EXPECT_TRUE(resolveWindowsPath(platform, c.name, path)) << c.name;
        EXPECT_EQ(path, c.path) << c.name;
    }
}

// In each case no root can be found: an unknown drive, a current directory that is relative or
// empty, or a server name with no share after it.
TEST(ResolveWindowsPath, FailsWithoutTheDrivesCurrentDirectoryAndKeepsTheName) {
    WindowsNamesPlatform platform;
    platform.directory = "C:\\Work";
    struct Case {
        const char* name;
        const char* directory;
    } cases[] = {
        {"q:a.mac", "C:\\Work"},     // no drive q
        {"a.mac", "relative\\dir"},  // the host could not tell its directory
        {"a.mac", ""},
        {"\\\\server", "C:\\Work"},  // a network name without its share
    };
    for (const Case& c : cases) {
        platform.directory = c.directory;
        // A non-empty start value shows that the path is assigned only on success.
        std::string path = "unchanged";
        EXPECT_FALSE(resolveWindowsPath(platform, c.name, path)) << c.name;
        EXPECT_EQ(path, "unchanged") << c.name;
    }
    platform.directory = "";
    std::string path;
    EXPECT_TRUE(resolveWindowsPath(platform, "q:\\a.mac", path));  // needs no directory
    EXPECT_EQ(path, "q:\\a.mac");
}

// For the network form only the six characters after the first two backslashes are cut, which
// leaves "\\server\share\dir". The first ".." then removes dir and the second stops at the share,
// which belongs to the root.
TEST(ResolveWindowsPath, LongDirectoryFormOfTheHostIsPlain) {
    WindowsNamesPlatform platform;
    platform.directory = "\\\\?\\C:\\Very\\Deep";
    std::string path;
    ASSERT_TRUE(resolveWindowsPath(platform, "a.mac", path));
    EXPECT_EQ(path, "c:\\Very\\Deep\\a.mac");
    platform.directory = "\\\\?\\UNC\\server\\share\\dir";
    ASSERT_TRUE(resolveWindowsPath(platform, "..\\..\\a.mac", path));
    EXPECT_EQ(path, "\\\\server\\share\\a.mac");
}

// "*.*" matches README because a name without a dot is tried again with the pattern's ".*" cut
// off, here against "*". In the same way "a.*" becomes "a", which matches "a" but not "ab". The
// names that begin with a dot are refused before any matching.
TEST(WindowsWildcardMatch, LetterCaseIgnoredAndStarDotStarMatchesAll) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.mac", "A.MAC", true},
        {"*.MAC", "a.mac", true},
        {"*.*", "README", true},
        {"*.*", ".a.olvx-x1", false},
        {"*", ".hidden", false},
        {".*", ".hidden", true},
        {"a.*", "a", true},
        {"a.*", "ab", false},
        {"?.txt", "ab.txt", false},
        {"a?c", "AbC", true},
        {"*.mac", "a.macx", false},
        {"*x*", "abc", false},
        {"", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowsWildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(LookupWindowsFile, FirstMatchInNameOrderWithoutRegardToCase) {
    WindowsNamesPlatform platform;
    platform.files = {{"c:\\w\\b.mac", "bb"},
                      {"c:\\w\\A.mac", "a"},
                      {"c:\\w\\c.txt", "ccc"},
                      {"c:\\top.mac", "t"}};
    // Candidates are sorted by their lower-case names, so A.mac comes before b.mac, and the path
    // found keeps the letter case of the host's listing.
    LookupResult found = lookupWindowsFile(platform, "c:\\w\\*.MAC");
    ASSERT_TRUE(found.found);
    EXPECT_EQ(found.path, "c:\\w\\A.mac");
    EXPECT_EQ(found.status.size, 1u);

    // The root keeps its trailing separator in the look-up, since "c:" alone would mean the
    // current directory of that drive.
    found = lookupWindowsFile(platform, "c:\\*.*");
    ASSERT_TRUE(found.found);
    EXPECT_EQ(found.path, "c:\\top.mac");

    EXPECT_FALSE(lookupWindowsFile(platform, "c:\\w\\*.doc").found);
    // Without wildcards the directory is not listed; the name is looked up as it stands.
    found = lookupWindowsFile(platform, "c:\\w\\c.txt");
    ASSERT_TRUE(found.found);
    EXPECT_EQ(found.status.size, 3u);
    EXPECT_FALSE(lookupWindowsFile(platform, "c:\\w\\missing.txt").found);
}

TEST(HostRules, NamesOfThisHost) {
    // A compile-time choice: each host runs one branch, but both must compile everywhere because
    // this is no template.
    if constexpr (host::kWindowsNames) {
        EXPECT_TRUE(host::sameName("c:\\Work\\A.MAC", "c:\\work\\a.mac"));
        EXPECT_FALSE(host::kSlashPathRule);
        EXPECT_TRUE(host::isSeparator('\\'));
    } else {
        EXPECT_FALSE(host::sameName("/work/A.MAC", "/work/a.mac"));
        EXPECT_TRUE(host::kSlashPathRule);
        EXPECT_FALSE(host::isSeparator('\\'));
    }
    EXPECT_TRUE(host::sameName("/work/a.mac", "/work/a.mac"));
    EXPECT_TRUE(host::isSeparator('/'));
}

}  // namespace
}  // namespace olvx
