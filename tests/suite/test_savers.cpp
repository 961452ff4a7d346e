// The suite's writers of one named file each save it (suite/fileio): what a
// killed write of that file left beside it goes when the file is written
// next, and what a write under way holds stays.
#include "suite/archive/afm_zip.h"
#include "suite/persist/pdb.h"
#include "suite/projectctl/pjc_project.h"
#include "suite/reportdb/rdb.h"

#include "tests/support/test_stale_temporaries.h"
#include "tests/support/test_workspace.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each case plants leftover temporaries beside one target file, runs that file's writer once, and
// then checks three things: the file exists, the leftover of a killed write is gone, and the
// leftover of a write still under way remains.
TEST(SuiteSavers, EachWriterRemovesWhatKilledWritesOfItsFileLeftButNotALiveWrites) {
    struct CASE {
        // Labels the case in every failure message, since all cases share one loop.
        char const* writer;
        // The file written, in the workspace.
        std::string file;
        // Writes it; true when it did.
        std::function<bool(TEST_WORKSPACE const&)> write;
    } const cases[] = {
        {"a report", "top.ipregen.rdb",
         [](TEST_WORKSPACE const& w) {
             RDB_REPORT report;
             return RDB_REPORT_GEN(&report, "IP Upgrade")
                 .write_report_files(w.path("top.ipregen.rdb"));
         }},
        {"a persistent segment", "ipman.pdb",
         [](TEST_WORKSPACE const& w) {
             PDB_SEGMENT segment = PDB_SEGMENT::writer("pdb");
             uint32_t value = 7;
             segment.begin_object("SAVED", 1);
             segment.xfr_uint(1, "value", value);
             segment.end_object();
             return pdb_write_segment(w.path("ipman."), "pdb", segment);
         }},
        {"the revisions' descriptions", "",
         [](TEST_WORKSPACE const& w) {
             // The description writer takes the project name and the workspace directory rather
             // than a file path, which is why its case gives no file name.
             return PJC_PROJECT::set_description("top", w.dir().c_str(), {"the first one"});
         }},
        {"a revision's copy of the constraints file", "new.sdc",
         [](TEST_WORKSPACE const& w) {
             // The copy reads revision "top"'s top.sdc, so that file must exist before the copy
             // writes new.sdc for revision "new".
             test_write_file(w.path("top.sdc"), "create_clock -period 10 clk\n");
             return PJC_PROJECT(w.dir()).copy_sdc_file("new", "top", nullptr);
         }},
        {"a project archive", "top.tsa",
         [](TEST_WORKSPACE const& w) {
             // The archive lists only top.v, named relative to the workspace directory, so that
             // file is written first.
             test_write_file(w.path("top.v"), "module top; endmodule\n");
             std::string error;
             return afm_write_archive(w.path("top.tsa"), w.dir(), {"top.v"}, "", &error);
         }},
    };
    for (CASE const& c : cases) {
        // A fresh workspace per case keeps one writer's leftovers and output from reaching the
        // next case.
        TEST_WORKSPACE workspace;
        std::string const file = c.file.empty()
                                     ? PJC_PROJECT::description_file(workspace.dir().c_str())
                                     : workspace.path(c.file);
        // The leftovers are made before the write so that the writer finds them already there when
        // it runs.
        TEST_LEFT_TEMPORARIES left(file);
        // Stops the case if the leftovers could not be made, because the two checks below would
        // then say nothing about the writer.
        ASSERT_TRUE(left.made()) << c.writer;
        EXPECT_TRUE(c.write(workspace)) << c.writer;
        EXPECT_TRUE(std::filesystem::exists(file)) << c.writer;
        // False here means the writer cleared what the killed write had left.
        EXPECT_FALSE(left.killed_one_left()) << c.writer;
        // True here means the writer did not touch the temporary of a write still running.
        EXPECT_TRUE(left.live_one_kept()) << c.writer;
    }
}

} // namespace
