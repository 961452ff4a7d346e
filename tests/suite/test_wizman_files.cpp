// The wizard's file handling: regular files only, paired updates and their
// recovery after a kill at each step, files created whole.
#include "suite/wizman/wizman.h"
#include "suite/wizman/wizman_files.h"

#include "tests/support/test_workspace.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether `check` returns true in a child process within five seconds; a
// check that blocks is killed and counts as false.
template <class CHECK> bool true_within_seconds(CHECK check) {
    // The check runs in a forked child so that a read blocking on a FIFO cannot hang the test
    // itself.
    pid_t child = fork();
    if (child == 0) {
        // When SIGALRM arrives after five seconds, its default action ends the child by signal, so
        // WIFEXITED is false and the check counts as failed.
        alarm(5);
        // _exit leaves the child without running the parent's exit handlers or flushing its copied
        // stdio buffers.
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Lists, without descending into subfolders, the entries whose names contain ".vwz-", the marker
// of the wizard's new, old, journal and tmp work files, so tests can assert that none are left.
std::vector<std::string> work_files(std::string const& directory) {
    std::vector<std::string> found;
    for (auto const& entry : std::filesystem::directory_iterator(directory)) {
        std::string name = entry.path().filename().string();
        if (name.find(".vwz-") != std::string::npos) {
            found.push_back(name);
        }
    }
    return found;
}

// Only core.v and link.v, a symlink to core.v, are regular files; the FIFO, the symlink to
// /dev/zero and the directory must be refused, and a missing file reports the open error text.
TEST(WizmanFiles, ReadsOnlyRegularFilesAndNeverWaits) {
    TEST_WORKSPACE workspace;
    std::string const header = "// -- VestaWizard variation file\n";
    test_write_file(workspace.path("core.v"), header + "module core;\n");
    // A FIFO with no writer would block an open for reading, so every check below runs through
    // true_within_seconds.
    mkfifo(workspace.path("fifo.v").c_str(), 0644);
    symlink("/dev/zero", workspace.path("zero.v").c_str());
    symlink(workspace.path("core.v").c_str(), workspace.path("link.v").c_str());
    std::filesystem::create_directory(workspace.path("dir.v"));

    struct CASE {
        char const* name;
        bool read;
        char const* why;
    } const cases[] = {
        {"core.v", true, ""},
        {"link.v", true, ""},
        {"fifo.v", false, "not a regular file"},
        {"zero.v", false, "not a regular file"},
        {"dir.v", false, "not a regular file"},
        {"missing.v", false, "cannot be opened: No such file or directory"},
    };
    for (CASE const& c : cases) {
        std::string path = workspace.path(c.name);
        EXPECT_TRUE(true_within_seconds([&] {
            std::string text;
            std::string why;
            bool read = wizman_read_regular_file(path, text, why);
            // A successful read can only be core.v's text, since both accepted names lead to that
            // one file.
            return read == c.read && (read ? text == header + "module core;\n" : why == c.why);
        })) << c.name;
        EXPECT_TRUE(true_within_seconds([&] {
            // The header check must agree with the read: both readable files start with the wizard
            // header, and every refused path gives false.
            return wizman_file_was_wizard_generated(path.c_str()) == c.read;
        })) << c.name;
    }
    std::string text;
    std::string why;
    // The fourth argument caps the read, so only the first five bytes, "// --", come back.
    EXPECT_TRUE(wizman_read_regular_file(workspace.path("core.v"), text, why, 5));
    EXPECT_EQ(text, "// --");
}

TEST(WizmanFiles, ReadsEveryByteWhateverTheSizeTheFileReports) {
    TEST_WORKSPACE workspace;
    // This gives three sizes to read back exactly: 0 bytes, 10 bytes and 200004 bytes.
    std::string const big = std::string(200000, 'x') + "end\n";
    test_write_file(workspace.path("empty.v"), "");
    test_write_file(workspace.path("small.v"), "module m;\n");
    test_write_file(workspace.path("big.v"), big);
    std::string text;
    std::string why;
    ASSERT_TRUE(wizman_read_regular_file(workspace.path("empty.v"), text, why)) << why;
    EXPECT_EQ(text, "");
    ASSERT_TRUE(wizman_read_regular_file(workspace.path("small.v"), text, why)) << why;
    EXPECT_EQ(text, "module m;\n");
    ASSERT_TRUE(wizman_read_regular_file(workspace.path("big.v"), text, why)) << why;
    EXPECT_EQ(text, big);
    // A regular file that reports no size but has text is read to its end.
    ASSERT_TRUE(wizman_read_regular_file("/proc/self/status", text, why)) << why;
    EXPECT_NE(text.find("Name:"), std::string::npos);
    EXPECT_NE(text.find("Pid:"), std::string::npos);
}

// In early.v the mark starts at offset 0, and in late.v it starts exactly at
// WIZMAN_HEADER_READ_LIMIT, one byte past the bounded start, so only early.v counts as wizard
// generated.
TEST(WizmanFiles, HeaderIsReadFromABoundedStart) {
    TEST_WORKSPACE workspace;
    std::string const mark = "// -- VestaWizard variation file\n";
    test_write_file(workspace.path("early.v"),
                    mark + std::string(WIZMAN_HEADER_READ_LIMIT, '\n') + "module m;\n");
    test_write_file(workspace.path("late.v"), std::string(WIZMAN_HEADER_READ_LIMIT, '\n') + mark);
    EXPECT_TRUE(wizman_file_was_wizard_generated(workspace.path("early.v").c_str()));
    EXPECT_FALSE(wizman_file_was_wizard_generated(workspace.path("late.v").c_str()));
}

TEST(WizmanFiles, UpdateChangesEveryFileOrNone) {
    TEST_WORKSPACE workspace;
    std::string const v = workspace.path("core.v");
    std::string const tip = workspace.path("core.tip");
    test_write_file(v, "old v");
    test_write_file(tip, "old tip");
    // The 0640 mode is checked after the update, which shows that the replacement keeps the
    // replaced file's permission bits.
    chmod(tip.c_str(), 0640);
    std::string why;
    ASSERT_TRUE(wizman_update_files({{v, "new v"}, {tip, "new tip"}}, why)) << why;
    EXPECT_EQ(test_read_file(v), "new v");
    EXPECT_EQ(test_read_file(tip), "new tip");
    struct stat st;
    stat(tip.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(work_files(workspace.dir()).empty());

    // A file that is not there fails the update before anything changed.
    EXPECT_FALSE(wizman_update_files({{v, "newer v"}, {workspace.path("gone.tip"), "x"}}, why));
    EXPECT_EQ(test_read_file(v), "new v");
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(work_files(workspace.dir()).empty());
}

// The states a kill can leave an update of core.v and core.tip in, built step
// by step as the update goes, and what the recovery makes of each.
TEST(WizmanFiles, RecoveryLeavesBothFilesOldOrBothNew) {
    // The steps follow the update's order: new copies written, old files hard-linked, journal part
    // written, journal complete, core.v renamed in, core.tip renamed in, journal removed.
    enum STEP {
        NEW_WRITTEN,
        OLD_LINKED,
        JOURNAL_HALF,
        JOURNAL,
        V_RENAMED,
        TIP_RENAMED,
        JOURNAL_GONE
    };
    struct CASE {
        STEP step;
        // Recovery must put both files back to old up to and including V_RENAMED, where core.v is
        // already new but .vwz-old0 still holds the old one, and must keep both new once core.tip
        // is renamed in.
        bool upgraded;
    } const cases[] = {
        {NEW_WRITTEN, false}, {OLD_LINKED, false}, {JOURNAL_HALF, false}, {JOURNAL, false},
        {V_RENAMED, false},   {TIP_RENAMED, true}, {JOURNAL_GONE, true},
    };
    for (CASE const& c : cases) {
        // Prints the step's number with any failure, since all seven states share one loop.
        SCOPED_TRACE(c.step);
        TEST_WORKSPACE workspace;
        std::string const dir = workspace.dir();
        std::string const v = dir + "/core.v";
        std::string const tip = dir + "/core.tip";
        test_write_file(v, "old v");
        test_write_file(tip, "old tip");
        // Work files are named after the update's first file, core.v, with each file's position in
        // the update as the suffix.
        test_write_file(dir + "/.core.v.vwz-new0", "new v");
        test_write_file(dir + "/.core.v.vwz-new1", "new tip");
        if (c.step >= OLD_LINKED) {
            link(v.c_str(), (dir + "/.core.v.vwz-old0").c_str());
            link(tip.c_str(), (dir + "/.core.v.vwz-old1").c_str());
        }
        // The journal holds a header line and each path ended by NUL; only a complete journal ends
        // with "end\n", so JOURNAL_HALF writes it without that marker.
        std::string journal = std::string("vestawiz update\n") + v + '\0' + tip + '\0';
        if (c.step == JOURNAL_HALF) {
            test_write_file(dir + "/.core.v.vwz-journal", journal);
        } else if (c.step >= JOURNAL && c.step < JOURNAL_GONE) {
            test_write_file(dir + "/.core.v.vwz-journal", journal + "end\n");
        }
        if (c.step >= V_RENAMED) {
            rename((dir + "/.core.v.vwz-new0").c_str(), v.c_str());
        }
        if (c.step >= TIP_RENAMED) {
            rename((dir + "/.core.v.vwz-new1").c_str(), tip.c_str());
        }
        // A half-written backup temporary is planted in every state and must also be removed.
        test_write_file(dir + "/.core_BAK.v.vwz-tmp", "half a backup");

        {
            // Recovery runs while the directory lock is held, and the lock's scope ends before the
            // files are read.
            WIZMAN_DIRECTORY_LOCK lock(dir);
            ASSERT_TRUE(lock.locked());
            wizman_recover_directory(dir);
        }
        EXPECT_EQ(test_read_file(v), c.upgraded ? "new v" : "old v");
        EXPECT_EQ(test_read_file(tip), c.upgraded ? "new tip" : "old tip");
        EXPECT_TRUE(work_files(dir).empty());
    }
}

// One stray work file sits at each depth, so clearing both shows the tree recovery descends into
// nested folders.
TEST(WizmanFiles, TreeRecoveryReachesNestedFolders) {
    TEST_WORKSPACE workspace;
    std::filesystem::create_directories(workspace.path("a/b"));
    test_write_file(workspace.path("a/b/.x.v.vwz-new0"), "left over");
    test_write_file(workspace.path("a/.y.v.vwz-tmp"), "left over");
    wizman_recover_tree(workspace.dir());
    EXPECT_TRUE(work_files(workspace.path("a")).empty());
    EXPECT_TRUE(work_files(workspace.path("a/b")).empty());
}

// The files shown are those recovery left: no work file of a killed run.
TEST(WizmanFiles, TreeWalkShowsEachFolderAsRecoveryLeftIt) {
    TEST_WORKSPACE workspace;
    std::string const dir = workspace.dir();
    std::filesystem::create_directories(workspace.path("clean"));
    test_write_file(workspace.path("clean/a.v"), "a");
    std::filesystem::create_directories(workspace.path("killed"));
    std::string const v = workspace.path("killed/core.v");
    test_write_file(v, "old v");
    test_write_file(workspace.path("killed/core.tip"), "old tip");
    test_write_file(workspace.path("killed/.core.v.vwz-new0"), "new v");
    link(v.c_str(), workspace.path("killed/.core.v.vwz-old0").c_str());
    test_write_file(workspace.path("killed/.core_BAK.v.vwz-tmp"), "half a backup");

    std::vector<std::string> shown;
    WIZMAN_TREE_VISITOR visitor;
    // Strips the workspace prefix so that the expected paths are relative; the callback receives
    // full paths.
    visitor.file = [&](std::string const& path) { shown.push_back(path.substr(dir.size())); };
    wizman_recover_tree(dir, visitor);
    // Neither folder's work files appear, and the killed folder shows core.v as rolled back to
    // "old v".
    EXPECT_EQ(shown, (std::vector<std::string>{"/clean/a.v", "/killed/core.tip", "/killed/core.v"}));
    EXPECT_EQ(test_read_file(v), "old v");
}

TEST(WizmanFiles, CreatedFileIsWholeAndNeverReplacesOne) {
    TEST_WORKSPACE workspace;
    std::string const backup = workspace.path("core_BAK.v");
    std::string why;
    ASSERT_TRUE(wizman_create_file(backup, "original", 0600, why)) << why;
    // A second create on an existing path fails with "the file exists" and leaves the first
    // content and its 0600 mode unchanged.
    EXPECT_FALSE(wizman_create_file(backup, "upgraded", 0600, why));
    EXPECT_EQ(why, "the file exists");
    EXPECT_EQ(test_read_file(backup), "original");
    struct stat st;
    stat(backup.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(work_files(workspace.dir()).empty());
}

} // namespace
