// The settings-file writer over a source that is no store: what it writes, and
// what it leaves alone.
#include "formats/acf_settings_file_writer.h"

#include "acf_test_directory.h"

#include "suite/fileio/fio.h"

#include "tests/support/test_stale_temporaries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Comment lines of one file, as a store would hand them over.
class COMMENT_SOURCE final : public ACF_SETTINGS_FILE_SOURCE {
public:
    // changed is both the answer to has_changes_to_write and the return value of visit_entries, so
    // one flag sets whether the writer sees anything to write.
    COMMENT_SOURCE(std::string revision_file, std::vector<std::string> lines, bool changed)
        : m_revision_file(std::move(revision_file)), m_lines(std::move(lines)),
          m_changed(changed) {}

    char const* revision_name() const override { return "chip"; }
    char const* revision_file() const override { return m_revision_file.c_str(); }
    bool writes_banner() const override { return true; }
    bool has_changes_to_write() const override { return m_changed; }
    bool visit_entries(char const*, bool, ENTRY_VISITOR const& visit) override {
        for (std::string const& line : m_lines) {
            // Every line, an empty one included, is handed over as a comment assignment built from
            // its text.
            visit(ACF_ASGN_STORAGE_COMMENT_ASSIGNMENT(line.c_str(), nullptr));
        }
        return m_changed;
    }
    // Collects the names the writer reports as replaced. An unconfirmed replacement is ignored, so
    // only confirmed ones show up in the checks.
    void file_replaced(char const* file_name, FIO_FILE_STATUS const&) override {
        replaced.push_back(file_name);
    }
    void replacement_unconfirmed(char const*, std::string const&) override {}

    std::vector<std::string> replaced;

private:
    std::string m_revision_file;
    std::vector<std::string> m_lines;
    bool m_changed;
};

TEST(AcfSettingsFileWriter, ChangedFileGetsEveryEntryOnALineOfItsOwn) {
    ACF_TEST_DIRECTORY dir;
    std::string const file = dir.file("chip.tsf");
    acf_test_write(file, "# old\n");
    COMMENT_SOURCE source(file, {"# kept", "", "set_global_assignment -name A B"}, true);
    std::string error;
    EXPECT_TRUE(ACF_SETTINGS_FILE_WRITER(source).write(file.c_str(), true, false, &error)) << error;
    // The old "# old" is gone, and the empty entry shows up as a blank line between the other two.
    EXPECT_EQ(acf_test_read(file), "# kept\n\nset_global_assignment -name A B\n");
    EXPECT_EQ(source.replaced, std::vector<std::string>{file});
}

TEST(AcfSettingsFileWriter, UnchangedFileIsLeftAsItIs) {
    ACF_TEST_DIRECTORY dir;
    std::string const file = dir.file("other.tsf");
    acf_test_write(file, "# as the user wrote it\n");
    // The written file is not the source's revision file and there are no changes, so the user's
    // text must stay and no replacement may be reported.
    COMMENT_SOURCE source(dir.file("chip.tsf"), {"# regenerated"}, false);
    std::string error;
    EXPECT_TRUE(ACF_SETTINGS_FILE_WRITER(source).write(file.c_str(), true, false, &error));
    EXPECT_EQ(acf_test_read(file), "# as the user wrote it\n");
    EXPECT_TRUE(source.replaced.empty());
}

TEST(AcfSettingsFileWriter, NewFileStartsWithTheBannerAndTheRevisionsNotes) {
    ACF_TEST_DIRECTORY dir;
    std::string const file = dir.file("chip.tsf");
    COMMENT_SOURCE source(file, {"set_global_assignment -name A B"}, true);
    std::string error;
    EXPECT_TRUE(ACF_SETTINGS_FILE_WRITER(source).write(file.c_str(), true, true, &error)) << error;
    std::string const text = acf_test_read(file);
    // A prefix test at position 0: the text must begin with the dashed banner line.
    EXPECT_EQ(text.rfind("# ----", 0), 0u) << text;
    EXPECT_NE(text.find("#\t\tchip_assignment_defaults.tdf\n"), std::string::npos) << text;
    std::string const ending = " #\n\n\nset_global_assignment -name A B\n";
    // Guards the substr below, which would throw std::out_of_range if the text were shorter than
    // the ending.
    ASSERT_GE(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending) << text;
}

// A commit rewrites the revision's own file and every settings file the
// revision includes: before each is rewritten, what killed rewrites of it left
// beside it (beside the file a link leads to) goes; what a rewrite under way
// holds stays.
TEST(AcfSettingsFileWriter, EachFileRewrittenLosesWhatKilledRewritesLeftButNotALiveRewrites) {
    struct CASE {
        char const* what;
        // The file the writer is given, and the file that holds its lines.
        char const* written;
        char const* target;
    } const cases[] = {
        {"the revision's own file", "chip.tsf", "chip.tsf"},
        {"a settings file the revision includes", "pins.tsf", "pins.tsf"},
        {"an included settings file that is a link", "pins.tsf", "held/pins.tsf"},
    };
    for (CASE const& c : cases) {
        ACF_TEST_DIRECTORY dir;
        std::string const written = dir.file(c.written);
        std::string const target = dir.file(c.target);
        // Makes the "held" directory for the link case; for the other cases the parent already
        // exists.
        std::filesystem::create_directories(std::filesystem::path(target).parent_path());
        acf_test_write(target, "# old\n");
        // Only the link case has a written path that differs from its target, and only there is a
        // symbolic link made.
        if (written != target) {
            std::filesystem::create_symlink(target, written);
        }
        // The leftovers are placed beside the target, so for the link they sit next to the file
        // the link leads to, not next to the link.
        TEST_LEFT_TEMPORARIES left(target);
        ASSERT_TRUE(left.made()) << c.what;
        // The revision file is always chip.tsf, so the "pins.tsf" cases write a settings file
        // other than the revision's own.
        COMMENT_SOURCE source(dir.file("chip.tsf"), {"set_global_assignment -name A B"}, true);
        std::string error;
        EXPECT_TRUE(ACF_SETTINGS_FILE_WRITER(source).write(written.c_str(), true, false, &error))
            << c.what << ": " << error;
        // Reading the target shows that the lines written through the link went into the file it
        // leads to.
        EXPECT_EQ(acf_test_read(target), "set_global_assignment -name A B\n") << c.what;
        EXPECT_FALSE(left.killed_one_left()) << c.what;
        EXPECT_TRUE(left.live_one_kept()) << c.what;
    }
}

} // namespace
