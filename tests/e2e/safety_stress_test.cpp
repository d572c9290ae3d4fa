// Many runs of both kinds at once, appending to and replacing the same files on a disk that is
// nearly full, some of them stopped by a signal at a random moment. Afterwards every file holds
// either its old bytes or whole results, and every run that said it succeeded is in its file.
//
// OLVX_STRESS_ROUNDS sets the number of rounds (`make stress` runs many).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "e2e/safety_shell.h"
#include "support/xorshift.h"

namespace olvx::e2e::safety {
namespace {

int stressRounds() {
    const char* value = std::getenv("OLVX_STRESS_ROUNDS");
    int rounds = value != nullptr ? std::atoi(value) : 0;
    return rounds > 0 ? rounds : 2;
}

constexpr int kEach = 6;        // runs of each kind per round but the binary appenders
constexpr int kAppenders = 40;  // binary appenders per round, each of a key of its own
const std::string kOldText = "* the old text\r\nf9      BegLine\r\n";

struct StressRun {
    std::string kind;  ///< "ab", "at", "rb", "rt": appending or replacing, binary or text
    int index = 0;
    std::string name() const { return kind + std::to_string(index); }
};

/// What `fs/<file>` may hold after a round: the old bytes or one of the results.
bool isOneOf(const std::string& bytes, const std::string& old,
             const std::map<std::string, std::string>& results, std::string& which) {
    if (bytes == old) {
        which = "old";
        return true;
    }
    for (const auto& [name, result] : results) {
        if (bytes == result) {
            which = name;
            return true;
        }
    }
    return false;
}

TEST(Stress, ConcurrentRunsUnderSignalsOnANearlyFullDisk) {
    TempDir dir;
    const std::string olvx = olvxCommand();
    // The inputs and what each run would make on its own, outside the small disk.
    writeFile(dir.file("old.src"), "f9 BegLine\n");
    ASSERT_EQ(runShell(olvx + " old.mac old.src /B /A-", dir.path()).code, 0);
    const std::string oldBinary = readFile(dir.file("old.mac"));
    std::vector<std::string> keys;
    for (int i = 0; i < kAppenders; ++i)
        keys.push_back((i < 26 ? "^" : "@") + std::string(1, char('a' + i % 26)));
    std::vector<std::string> keyLines;
    for (int i = 0; i < kAppenders; ++i) {
        const std::string n = std::to_string(i);
        writeFile(dir.file("ab" + n + ".txt"), keys[i] + " CursorDown\n");
        ASSERT_EQ(runShell(olvx + " key.mac ab" + n + ".txt /B /A- && " + olvx +
                               " key.mac key.txt /T /A-",
                           dir.path())
                      .code,
                  0);
        const std::string text = readFile(dir.file("key.txt"));
        const std::size_t line = text.rfind("*\r\n") + 3;
        keyLines.push_back(text.substr(line, text.find("\r\n", line) - line));
    }
    std::map<std::string, std::string> binaryResults, textResults, textBlocks;
    for (int i = 0; i < kEach; ++i) {
        const std::string n = std::to_string(i);
        writeFile(dir.file("rb" + n + ".txt"), manyDefinitions(40 + 50 * i));
        ASSERT_EQ(runShell(olvx + " rb" + n + ".mac rb" + n + ".txt /B /A-", dir.path()).code, 0);
        binaryResults["rb" + n] = readFile(dir.file("rb" + n + ".mac"));
        writeFile(dir.file("at" + n + ".src"),
                  manyDefinitions(10 + 20 * i) + "f12 \"" + n + "\"\n");
        ASSERT_EQ(runShell(olvx + " at" + n + ".mac at" + n + ".src /B /A-", dir.path()).code, 0);
        writeFile(dir.file("block" + n + ".txt"), "");
        ASSERT_EQ(runShell(olvx + " at" + n + ".mac block" + n + ".txt /T /A", dir.path()).code, 0);
        textBlocks["at" + n] = readFile(dir.file("block" + n + ".txt"));
        ASSERT_EQ(runShell(olvx + " rb" + n + ".mac rt" + n + ".expected /T /A-", dir.path()).code,
                  0);
        textResults["rt" + n] = readFile(dir.file("rt" + n + ".expected"));
    }

    testing::Xorshift random(20261221);
    for (int round = 0; round < stressRounds(); ++round) {
        std::vector<StressRun> runs;
        for (const char* kind : {"ab", "at", "rb", "rt"})
            for (int i = 0; i < (std::string(kind) == "ab" ? kAppenders : kEach); ++i)
                runs.push_back({kind, i});
        // Room for a few of the new files at once: the disk fills up while they are written.
        std::string script =
            "mount -t tmpfs -o size=128k olvxtest fs || exit 99\n"
            "cp old.mac fs/ab.mac && cp old.mac fs/rb.mac\n"
            "printf '" +
            std::string("* the old text\\r\\nf9      BegLine\\r\\n") +
            "' > fs/at.txt && cp fs/at.txt fs/rt.txt\n"
            "dd if=/dev/zero of=fs/filler bs=4096 count=" +
            std::to_string(14 + random() % 14) +
            " 2>/dev/null\n"
            "rm -f rc.* pid.* gate && mkfifo gate\n";
        for (const StressRun& r : runs) {
            const std::string n = std::to_string(r.index);
            std::string command;
            if (r.kind == "ab") command = "fs/ab.mac ab" + n + ".txt /B /A";
            if (r.kind == "rb") command = "fs/rb.mac rb" + n + ".txt /B /A-";
            if (r.kind == "at") command = "at" + n + ".mac fs/at.txt /T /A";
            if (r.kind == "rt") command = "rb" + n + ".mac fs/rt.txt /T /A-";
            // Each run waits at the gate, so that all of them start at once.
            script += "(sh -c 'echo $$ > pid." + r.name() + "; : < gate; exec " + olvx + " " +
                      command + " >/dev/null 2>&1'; echo $? > rc." + r.name() + ") &\n";
        }
        script += "sleep 0.3; exec 3> gate\n";
        // Signals at random moments to a random part of the runs.
        constexpr const char* kSignals[] = {"INT", "TERM", "HUP", "QUIT"};
        for (const StressRun& r : runs) {
            if (random() % 3 != 0) continue;
            script += "(sleep 0.00" + std::to_string(random() % 10) + "; kill -" +
                      kSignals[random() % 4] + " $(cat pid." + r.name() +
                      " 2>/dev/null) 2>/dev/null) &\n";
        }
        script +=
            "wait\nexec 3>&-\nmkdir -p after && rm -f after/* && cp fs/ab.mac fs/rb.mac fs/at.txt "
            "fs/rt.txt after/ && ls -a fs > after/listing\n";
        ::mkdir(dir.file("fs").c_str(), 0755);
        std::remove(dir.file("finished").c_str());
        writeFile(dir.file("script.sh"), script + "echo done > finished\n");
        runShell(std::string(isRoot() ? "unshare -m" : "unshare -rm") + " sh script.sh",
                 dir.path());
        if (!fileExists(dir.file("finished"))) GTEST_SKIP() << "no tmpfs may be mounted here";

        const std::string where = "round " + std::to_string(round);
        std::map<std::string, int> codes;
        for (const StressRun& r : runs) {
            codes[r.name()] = std::atoi(readFile(dir.file("rc." + r.name())).c_str());
            const int code = codes[r.name()];
            EXPECT_TRUE(code == 0 || code == 1 || code == 128 + SIGINT || code == 128 + SIGTERM ||
                        code == 128 + SIGHUP || code == 128 + SIGQUIT)
                << where << " " << r.name() << " ended with " << code;
        }
        EXPECT_EQ(readFile(dir.file("after/listing")).find(".olvx-"), std::string::npos) << where;

        // Replaced: the old bytes or one whole result, a new one when any run succeeded.
        std::string which;
        const std::string rb = readFile(dir.file("after/rb.mac"));
        EXPECT_TRUE(isOneOf(rb, oldBinary, binaryResults, which)) << where << " rb.mac";
        const std::string rt = readFile(dir.file("after/rt.txt"));
        EXPECT_TRUE(isOneOf(rt, kOldText, textResults, which)) << where << " rt.txt";
        for (const char* kind : {"rb", "rt"}) {
            bool anySucceeded = false;
            for (int i = 0; i < kEach; ++i) anySucceeded |= codes[kind + std::to_string(i)] == 0;
            if (anySucceeded) {
                EXPECT_NE(std::string(kind) == "rb" ? rb : rt,
                          std::string(kind) == "rb" ? oldBinary : kOldText)
                    << where << " " << kind;
            }
        }

        // Appended text: the old text, then whole blocks, each at most once; every block of a
        // run that succeeded is there.
        std::string at = readFile(dir.file("after/at.txt"));
        ASSERT_EQ(at.substr(0, kOldText.size()), kOldText) << where;
        std::set<std::string> found;
        for (std::size_t at_pos = kOldText.size(); at_pos < at.size();) {
            bool matched = false;
            for (const auto& [name, block] : textBlocks) {
                if (!found.count(name) && at.compare(at_pos, block.size(), block) == 0) {
                    found.insert(name);
                    at_pos += block.size();
                    matched = true;
                    break;
                }
            }
            ASSERT_TRUE(matched) << where << " at.txt holds a part of a block at " << at_pos;
        }
        for (int i = 0; i < kEach; ++i)
            if (codes["at" + std::to_string(i)] == 0) {
                EXPECT_TRUE(found.count("at" + std::to_string(i))) << where << " at" << i;
            }

        // Appended binary: a valid file whose macros are the old one and those of the runs that
        // succeeded (and perhaps of runs stopped after their file was in place).
        writeFile(dir.file("check.mac"), readFile(dir.file("after/ab.mac")));
        ASSERT_EQ(runShell(olvx + " check.mac check.txt /T /A-", dir.path()).code, 0) << where;
        const std::string text = readFile(dir.file("check.txt"));
        EXPECT_NE(text.find("f9      BegLine"), std::string::npos) << where;
        for (int i = 0; i < kAppenders; ++i) {
            const std::string line = "\n" + keyLines[i] + "\r\n";
            const std::size_t first = text.find(line);
            if (codes["ab" + std::to_string(i)] == 0) {
                EXPECT_NE(first, std::string::npos) << where << " " << keys[i] << "\n" << text;
            }
            if (first != std::string::npos) {
                EXPECT_EQ(text.find(line, first + 1), std::string::npos) << where << " twice";
            }
        }
    }
}

}  // namespace
}  // namespace olvx::e2e::safety
