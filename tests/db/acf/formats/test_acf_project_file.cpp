/*
 * Tests the project file: writing a list of revision names, reading it back, moving or removing
 * one name, and finding the active revision from the settings files or the workspace file that sit
 * beside it. Each test gets its own directory from the fixture and a path "chip.tpf" inside it,
 * and every check goes through the public functions only. The helpers turn the clock-dependent
 * lines into a fixed mark so the written text can be compared with a golden file. They also wrap
 * the out-parameter read so a list can be compared in one expectation.
 */
#include "acf_test_directory.h"

#include "formats/acf_defaults_file.h"
#include "formats/acf_project_file.h"

#include "suite/general/gen.h"
#include "tests/support/test_stale_temporaries.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

using NAMES = ACF_REVISION_NAME_LIST;

// Expected texts live in the "golden" subdirectory of the test data directory.
std::string golden(std::string const& name) {
    return acf_test_read(std::string(TESSALY_TEST_DATA_DIR) + "/golden/" + name);
}

// Date lines change with the clock; they are replaced by a mark.
std::string mask_dates(std::string const& text) {
    std::istringstream in(text);
    std::string line;
    std::string out;
    while (std::getline(in, line)) {
        // rfind with position 0 only matches at the start, so this is a prefix test and a date
        // mentioned mid-line is left as it is.
        if (line.rfind("# Date created = ", 0) == 0 || line.rfind("DATE = ", 0) == 0) {
            // Keeps everything up to and including the first '=': "DATE = 12:00" has '=' at index
            // 5, so substr(0, 6) gives "DATE =" and the line becomes "DATE = <date>".
            line = line.substr(0, line.find('=') + 1) + " <date>";
        }
        // getline drops the '\n' and keeps any '\r', and a last line without a newline gets one
        // here, so the result ends in "\n" whenever the text is not empty.
        out += line + "\n";
    }
    return out;
}

NAMES read_revisions(std::string const& project_file) {
    NAMES names;
    acf_get_all_revisions_from_tpf(project_file.c_str(), &names);
    return names;
}

class ProjectFile : public ::testing::Test {
protected:
    ACF_TEST_DIRECTORY dir;
    // Declared after dir, so dir is built first and file() can be called in this initializer.
    std::string tpf = dir.file("chip.tpf");
};

TEST_F(ProjectFile, WrittenTextMatchesGoldenFile) {
    // The empty name in the middle is not written, so only two names are read back.
    NAMES names = {"chip", "", "fast"};
    ASSERT_TRUE(acf_write_tpf_file(tpf.c_str(), &names));
    EXPECT_EQ(mask_dates(acf_test_read(tpf)), golden("project.tpf"));
    EXPECT_EQ(read_revisions(tpf), (NAMES{"chip", "fast"}));
}

TEST_F(ProjectFile, DateLineLeftOutWhenClockFails) {
    // A clock that returns -1, the failure value of time(), must not stop the write; only the DATE
    // line is left out.
    gen_set_clock_hook([] { return static_cast<time_t>(-1); });
    NAMES names = {"chip"};
    bool written = acf_write_tpf_file(tpf.c_str(), &names);
    // The hook is cleared before any ASSERT, because a failing ASSERT returns at once and would
    // leave the broken clock for the tests that follow.
    gen_set_clock_hook(nullptr);
    ASSERT_TRUE(written);
    EXPECT_EQ(acf_test_read(tpf).find("DATE ="), std::string::npos);
    EXPECT_EQ(read_revisions(tpf), NAMES{"chip"});
}

// Together the cases set the rules: the keyword may be preceded only by blanks, it needs " = "
// with the spaces, an empty value is dropped, the same name twice is kept once while names
// differing only in case are both kept, and a directory and extension are cut from the name. CRLF
// endings and a last line with no newline are also read.
TEST_F(ProjectFile, ReadingRules) {
    struct CASE {
        char const* text;
        NAMES expected;
    } const cases[] = {
        {"PROJECT_REVISION = \"a\"\nPROJECT_REVISION = \"b\"\n", {"a", "b"}},
        {"   PROJECT_REVISION = \"padded\"  \t\n", {"padded"}},
        {"x PROJECT_REVISION = \"after_text\"\n", {}},
        {"# PROJECT_REVISION = \"commented\"\n", {}},
        {"PROJECT_REVISION = \"dir/sub/rev.tsf\"\n", {"rev"}},
        {"PROJECT_REVISION = \"a\"\nPROJECT_REVISION = \"a\"\n", {"a"}},
        {"PROJECT_REVISION = \"Rev\"\nPROJECT_REVISION = \"rev\"\n", {"Rev", "rev"}},
        {"PROJECT_REVISION=\"tight\"\n", {}},
        {"PROJECT_REVISION = \"\"\n", {}},
        {"PROJECT_REVISION = \"crlf\"\r\nPROJECT_REVISION = \"last\"", {"crlf", "last"}},
        {"TESSALY_VERSION = \"14.0\"\n\n# Revisions\nPROJECT_REVISION = \"only\"\n", {"only"}},
    };
    for (CASE const& c : cases) {
        // Every case overwrites the same file, so no case sees what an earlier one wrote.
        acf_test_write(tpf, c.text);
        EXPECT_EQ(read_revisions(tpf), c.expected) << c.text;
    }
}

TEST_F(ProjectFile, LongLineDoesNotHideLaterRevisions) {
    std::string long_name(5000, 'r');
    // Lines of 5000 and 3000 characters, including a long comment line, must not end the read or
    // swallow the line after them.
    acf_test_write(tpf, "PROJECT_REVISION = \"first\"\nPROJECT_REVISION = \"" + long_name +
                            "\"\n# " + std::string(3000, '-') + "\nPROJECT_REVISION = \"last\"\n");
    EXPECT_EQ(read_revisions(tpf), (NAMES{"first", long_name, "last"}));
}

TEST_F(ProjectFile, MissingFileReadsAsNoRevisions) {
    EXPECT_TRUE(read_revisions(dir.file("none.tpf")).empty());
}

// The file content and its modification time both stay the same, so asking for the order the file
// already has must not rewrite it.
TEST_F(ProjectFile, MovingTheFirstRevisionToTopLeavesTheFileAlone) {
    NAMES names = {"chip", "fast"};
    ASSERT_TRUE(acf_write_tpf_file(tpf.c_str(), &names));
    std::string before = acf_test_read(tpf);
    long long time = acf_test_mtime(tpf);
    EXPECT_TRUE(acf_move_revision_to_top_of_tpf(tpf.c_str(), "chip"));
    EXPECT_EQ(acf_test_read(tpf), before);
    EXPECT_EQ(acf_test_mtime(tpf), time);
}

TEST_F(ProjectFile, ListOperations) {
    struct CASE {
        char const* operation;
        char const* revision;
        NAMES expected;
    } const cases[] = {
        {"top", "fast", {"fast", "chip", "slow"}},
        {"top", "new", {"new", "chip", "fast", "slow"}},
        {"top", "Fast", {"Fast", "chip", "fast", "slow"}},
        {"bottom", "chip", {"fast", "slow", "chip"}},
        {"bottom", "new", {"chip", "fast", "slow", "new"}},
        {"remove", "fast", {"chip", "slow"}},
        {"remove", "absent", {"chip", "fast", "slow"}},
    };
    for (CASE const& c : cases) {
        NAMES names = {"chip", "fast", "slow"};
        // The list is written afresh for each case, so every operation starts from "chip", "fast",
        // "slow".
        ASSERT_TRUE(acf_write_tpf_file(tpf.c_str(), &names));
        std::string op = c.operation;
        // Any operation string other than "top" or "bottom" selects removal. Each call returns
        // true even when the name is new, or when it is absent for a removal. "Fast" differs from
        // "fast" by case, so it counts as a new name.
        bool done = op == "top"      ? acf_move_revision_to_top_of_tpf(tpf.c_str(), c.revision)
                    : op == "bottom" ? acf_move_revision_to_bottom_of_tpf(tpf.c_str(), c.revision)
                                     : acf_remove_revision_from_tpf(tpf.c_str(), c.revision);
        EXPECT_TRUE(done) << op << " " << c.revision;
        EXPECT_EQ(read_revisions(tpf), c.expected) << op << " " << c.revision;
    }
}

TEST_F(ProjectFile, MovingToTopCreatesAMissingFile) {
    // With no project file present, moving a name to the top creates one that holds only that
    // name. The listed check that follows is case-sensitive.
    EXPECT_TRUE(acf_move_revision_to_top_of_tpf(tpf.c_str(), "chip"));
    EXPECT_EQ(read_revisions(tpf), NAMES{"chip"});
    EXPECT_TRUE(acf_is_revision_listed_in_tpf(tpf.c_str(), "chip"));
    EXPECT_FALSE(acf_is_revision_listed_in_tpf(tpf.c_str(), "Chip"));
}

TEST_F(ProjectFile, RewriteKeepsPermissionBits) {
    NAMES names = {"chip"};
    ASSERT_TRUE(acf_write_tpf_file(tpf.c_str(), &names));
    // Mode 0640 differs from what the write gave, so keeping it after the rewrite proves the bits
    // are carried over. The mask 07777 also covers the setuid, setgid and sticky bits.
    ASSERT_EQ(chmod(tpf.c_str(), 0640), 0);
    ASSERT_TRUE(acf_move_revision_to_bottom_of_tpf(tpf.c_str(), "fast"));
    struct stat st;
    ASSERT_EQ(stat(tpf.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ProjectFile, FailedWriteIsReportedAndLeavesNoFile) {
    // The parent directory does not exist, so both the plain write and the rewrite through a move
    // must return false and create nothing.
    std::string unwritable = dir.file("missing_dir/chip.tpf");
    NAMES names = {"chip"};
    EXPECT_FALSE(acf_write_tpf_file(unwritable.c_str(), &names));
    EXPECT_FALSE(acf_move_revision_to_top_of_tpf(unwritable.c_str(), "chip"));
    EXPECT_FALSE(acf_test_exists(unwritable));
}

// The active revision is the first listed name that has a "<name>.tsf" file in the directory. With
// none it is "". Once slow.tsf and fast.tsf both exist, "fast" wins because it is listed before
// "slow".
TEST_F(ProjectFile, ActiveRevisionIsFirstListedWithSettingsFile) {
    NAMES names = {"chip", "fast", "slow"};
    ASSERT_TRUE(acf_write_tpf_file(tpf.c_str(), &names));
    EXPECT_EQ(acf_get_active_cap_from_tpf_or_tws_file(tpf.c_str()), "");
    EXPECT_FALSE(acf_check_for_revision_files(tpf.c_str()));
    acf_test_write(dir.file("slow.tsf"), "");
    EXPECT_EQ(acf_get_active_cap_from_tpf_or_tws_file(tpf.c_str()), "slow");
    acf_test_write(dir.file("fast.tsf"), "");
    EXPECT_EQ(acf_get_active_cap_from_tpf_or_tws_file(tpf.c_str()), "fast");
    EXPECT_TRUE(acf_check_for_revision_files(tpf.c_str()));
    // The lookup takes the project file beside any path of the project.
    EXPECT_EQ(acf_get_active_cap_from_tpf_or_tws_file(dir.file("chip.tessaly").c_str()), "fast");
}

// Only "other" is listed, yet chip.tsf alone makes the check true. The check therefore also takes
// a settings file named after the project file.
TEST_F(ProjectFile, RevisionFilesCheck) {
    EXPECT_FALSE(acf_check_for_revision_files(tpf.c_str()));
    NAMES names = {"other"};
    ASSERT_TRUE(acf_write_tpf_file(tpf.c_str(), &names));
    EXPECT_FALSE(acf_check_for_revision_files(tpf.c_str()));
    acf_test_write(dir.file("chip.tsf"), "");
    EXPECT_TRUE(acf_check_for_revision_files(tpf.c_str()));
}

// No project file exists until further down, so the lookup falls back to chip.tws. The key is
// case-sensitive, blanks around the key and the value are trimmed, lines without '=' and empty
// values are skipped, and the first value found wins.
TEST_F(ProjectFile, WorkspaceCurrentCapIsTheFallback) {
    struct CASE {
        char const* text;
        char const* expected;
    } const cases[] = {
        {"CurrentCAP=rev1\n", "rev1"},
        {"  CurrentCAP  =  rev2  \n", "rev2"},
        {"Other=x\nCurrentCAP=rev3\nCurrentCAP=later\n", "rev3"},
        {"currentcap=rev4\n", ""},
        {"CurrentCAP=\nCurrentCAP=rev5\n", "rev5"},
        {"no equals here\n\nCurrentCAP = rev6\r\n", "rev6"},
        {"", ""},
    };
    for (CASE const& c : cases) {
        acf_test_write(dir.file("chip.tws"), c.text);
        EXPECT_EQ(acf_get_active_cap_from_tpf_or_tws_file(tpf.c_str()), c.expected) << c.text;
    }
    // A listed revision with a settings file wins over the workspace file.
    NAMES names = {"chip"};
    ASSERT_TRUE(acf_write_tpf_file(tpf.c_str(), &names));
    acf_test_write(dir.file("chip.tsf"), "");
    EXPECT_EQ(acf_get_active_cap_from_tpf_or_tws_file(tpf.c_str()), "chip");
}

// The project file and the defaults file are each saved as one file: what a
// killed write of the file left beside it goes when it is written next, and
// what a write under way holds stays.
TEST_F(ProjectFile, WritesRemoveWhatKilledWritesOfTheFileLeftButNotALiveWrites) {
    // The first lambda captures names by reference; names is declared before cases and outlives
    // the loop.
    NAMES names = {"chip"};
    struct CASE {
        char const* writer;
        std::string file;
        std::function<bool(std::string const&)> write;
    } const cases[] = {
        {"the project file", dir.file("chip.tpf"),
         [&names](std::string const& file) { return acf_write_tpf_file(file.c_str(), &names); }},
        {"a missing defaults file", dir.file("assignment_defaults.tdf"),
         [](std::string const& file) {
             return acf_write_defaults_file_if_missing(file, "# defaults\n", nullptr);
         }},
    };
    for (CASE const& c : cases) {
        // made() must hold before the write, or the two checks after it would prove nothing.
        TEST_LEFT_TEMPORARIES left(c.file);
        ASSERT_TRUE(left.made()) << c.writer;
        EXPECT_TRUE(c.write(c.file)) << c.writer;
        EXPECT_FALSE(left.killed_one_left()) << c.writer;
        EXPECT_TRUE(left.live_one_kept()) << c.writer;
    }
}

} // namespace
