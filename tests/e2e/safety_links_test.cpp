// Symbolic links in sticky directories that others may write: followed only where the kernel's
// rule for such links would follow them, whatever the host's own setting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e/safety_shell.h"

namespace olvx::e2e::safety {
namespace {

// Files of the kind that each run may replace.
const std::string kVictim = macroFile({record(61, "\x06")});
const std::string kVictimText = "the victim's own bytes";
const std::string kText = "f1 CursorDown\n";
const std::string kCompiled = macroFile({record(59, "\x03")});

// Must be the user that asNobody() runs as, or the third case, a caller following a link of its
// own, would test a stranger's link instead.
constexpr uid_t kNobody = 65534;

// Each case builds a fresh tree: tmp is sticky and open to all, home holds two victims, and a link
// in tmp leads to each victim. What differs is who owns the links and who runs olvx.
TEST(StickyDirectoryLinks, ALinkPlantedByAnotherUserIsNotFollowed) {
    if (!nobodyCanRunOlvx()) GTEST_SKIP() << "needs root and the second user";
    struct Case {
        uid_t linkOwner;
        bool asNobody;  ///< the caller; the sticky directory belongs to root
        bool followed;
    } cases[] = {
        {kNobody, false, false},  // planted by another user: refused
        {0, false, true},         // the caller's own link
        {kNobody, true, true},    // the caller's own link, the caller not root
        {0, true, true},          // owned by the directory's owner
    };
    for (const Case& c : cases) {
        TempDir dir;
        ::chmod(dir.path().c_str(), 0755);
        // The umask may take bits away from the mode given to mkdir, so the chmod after it sets
        // them exactly. The kernel's rule covers only directories that are both sticky and
        // writable by others.
        ASSERT_EQ(::mkdir(dir.file("tmp").c_str(), 01777), 0);
        ::chmod(dir.file("tmp").c_str(), 01777);
        ASSERT_EQ(::mkdir(dir.file("home").c_str(), 0777), 0);
        ::chmod(dir.file("home").c_str(), 0777);
        writeFile(dir.file("home/victim.mac"), kVictim);
        writeFile(dir.file("home/victim.txt"), kVictimText);
        writeFile(dir.file("in.txt"), kText);
        writeFile(dir.file("in.mac"), kCompiled);
        // With everyone allowed to write the victims, file permissions cannot be what stops a run
        // as nobody; only the rule for links can.
        for (const char* f : {"home/victim.mac", "home/victim.txt", "in.txt", "in.mac"})
            ::chmod(dir.file(f).c_str(), 0666);
        ASSERT_EQ(::symlink(dir.file("home/victim.mac").c_str(), dir.file("tmp/l.mac").c_str()), 0);
        // Root makes both links and lchown then hands them over. It acts on the link itself, so
        // the victims stay root's.
        ASSERT_EQ(::symlink(dir.file("home/victim.txt").c_str(), dir.file("tmp/l.txt").c_str()), 0);
        ::lchown(dir.file("tmp/l.mac").c_str(), c.linkOwner, c.linkOwner);
        ::lchown(dir.file("tmp/l.txt").c_str(), c.linkOwner, c.linkOwner);
        std::string prefix = c.asNobody ? asNobody() : "";
        std::string where = std::to_string(c.linkOwner) + (c.asNobody ? " as nobody" : " as root");

        // Replacing a binary, replacing a text and appending to a text are tried in turn, since
        // all three must obey the rule.
        for (const char* args :
             {"tmp/l.mac in.txt /B /A-", "in.mac tmp/l.txt /T /A-", "in.mac tmp/l.txt /T /A"}) {
            Ended ended =
                runShell(prefix + olvxCommand() + " " + args, dir.path(), dir.file("console"));
            std::string shown = console(dir.file("console"));
            std::string link = std::string(args).find("l.mac") != std::string::npos
                                   ? dir.file("tmp/l.mac")
                                   : dir.file("tmp/l.txt");
            std::string refusal =
                "\r\nOLVX Error:  Output file " + link + " is a link that may not be followed.\a";
            if (c.followed) {
                EXPECT_EQ(ended.code, 0) << where << args << shown;
                EXPECT_EQ(shown.find(refusal), std::string::npos) << where << args;
            } else {
                EXPECT_EQ(ended.code, 1) << where << args;
                EXPECT_NE(shown.find(refusal), std::string::npos) << where << args << shown;
            }
        }
        // One comparison covers both outcomes: a refused link must leave the victim's bytes as
        // they were, a followed one must have changed them.
        EXPECT_EQ(readFile(dir.file("home/victim.mac")) == kVictim, !c.followed) << where;
        EXPECT_EQ(readFile(dir.file("home/victim.txt")) == kVictimText, !c.followed) << where;
        // Even when followed, the link must remain a link: a rename over its name would leave a
        // regular file in tmp.
        struct stat st {};
        EXPECT_EQ(::lstat(dir.file("tmp/l.mac").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << where;
        EXPECT_TRUE(temporariesIn(dir.file("tmp")).empty()) << where;
        EXPECT_TRUE(temporariesIn(dir.file("home")).empty()) << where;
    }
}

}  // namespace
}  // namespace olvx::e2e::safety
