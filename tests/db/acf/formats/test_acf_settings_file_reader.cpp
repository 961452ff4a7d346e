// The settings-file reader over a sink that is no store: which call each line
// of a settings text makes, in which order, and what the read returns.
#include "formats/acf_settings_file_reader.h"

#include "acf_revision_manager.h"
#include "acf_table.h"
#include "acf_test_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes down every call; refuses the value "refused.vhd".
class TRACE_SINK final : public ACF_SETTINGS_FILE_SINK {
public:
    // Comment lines, and source lines too, arrive here with their text. A source line is therefore
    // traced as "keep" before its "source" call.
    void keep_verbatim_line(ACF_MGR_ASGN_LINE const& line, char const*) override {
        calls.push_back(std::string("keep ") + line.get_text());
    }
    // Always succeeds, so no case can fail through a sourced script.
    bool source_script(char const* script, ACF_SETTINGS_LINE_STATUS&) override {
        calls.push_back(std::string("source ") + script);
        return true;
    }
    // Records nothing itself: a refusal shows in the trace only as the "rejected" call and the "
    // refused" report that follow it. ILLEGAL_VALUE is what turns that report into " refused".
    bool may_set(ACF_MGR_INPUT_PARAMETERS& record, bool, bool,
                 ACF_SETTINGS_LINE_STATUS& status) override {
        if (std::string(record.get_value_string()) != "refused.vhd") {
            return true;
        }
        status.status = ACF_REVISION_MANAGER::ILLEGAL_VALUE;
        return false;
    }
    void set_assignment(ACF_MGR_INPUT_PARAMETERS& record, ACF_MGR_ASGN_LINE const&,
                        ACF_VARIABLE_TYPE_ENUM, bool, bool, char const*) override {
        calls.push_back(std::string("set ") + record.get_value_string());
    }
    void remove_assignment(ACF_MGR_INPUT_PARAMETERS& record, bool, bool) override {
        calls.push_back(std::string("remove ") + record.get_value_string());
    }
    // Reached instead of set_assignment when the read does not merge, as the second case shows.
    bool keep_free_standing(ACF_MGR_ASGN_LINE const& line, ACF_VARIABLE_TYPE_ENUM, bool,
                            char const*, ARGUMENTS const&, char const*) override {
        calls.push_back(std::string("free ") + line.get_value());
        return true;
    }
    void line_rejected() override { calls.push_back("rejected"); }
    // Any non-zero status is marked " refused". Returning false does not end the read: in every
    // case the lines after a report are still taken.
    bool report_line(ACF_SETTINGS_LINE_STATUS const& status, char const*,
                     ACF_MGR_ASGN_LINE const& line, ACF_MGR_INPUT_PARAMETERS*) override {
        calls.push_back("report " + std::to_string(line.get_line_number()) +
                        (status.status != 0 ? " refused" : ""));
        return false;
    }

    std::vector<std::string> calls;
};

// read is what take_lines is expected to return, and calls is the exact trace the sink must
// record, in order.
struct READ_CASE {
    char const* what;
    char const* text;
    bool merge;
    bool check_only;
    bool strict;
    bool read;
    std::vector<std::string> calls;
};

TEST(AcfSettingsFileReader, EachKindOfLineMakesItsCallsInFileOrder) {
    READ_CASE const cases[] = {
        {"a merging read keeps comments, sets, removes and sources",
         "# note\n"
         "set_global_assignment -name VHDL_FILE a.vhd\n"
         "set_global_assignment -name VHDL_FILE a.vhd -remove\n"
         "source more.tcl\n",
         true,
         false,
         false,
         true,
         {"keep # note", "report 1", "set a.vhd", "report 2", "remove a.vhd", "report 3",
          "keep source more.tcl", "source more.tcl", "report 4"}},
        {"a read that does not merge keeps the assignments free-standing",
         "# note\nset_global_assignment -name VHDL_FILE a.vhd\n",
         false,
         false,
         false,
         true,
         {"keep # note", "report 1", "free a.vhd", "report 2"}},
        {"a line in error or refused is rejected, reported, and the read goes on",
         "this is no command\n"
         "set_global_assignment -name VHDL_FILE refused.vhd\n"
         "set_global_assignment -name VHDL_FILE b.vhd\n",
         true,
         false,
         false,
         true,
         {"rejected", "report 1 refused", "rejected", "report 2 refused", "set b.vhd", "report 3"}},
        {"a strict read fails on a refused line yet takes the rest",
         "set_global_assignment -name VHDL_FILE refused.vhd\nset_global_assignment -name VHDL_FILE "
         "b.vhd\n",
         true,
         false,
         true,
         false,
         {"rejected", "report 1 refused", "set b.vhd", "report 2"}},
        {"a check keeps, sets and marks nothing, and still reports",
         "# note\nset_global_assignment -name VHDL_FILE refused.vhd\nset_global_assignment -name "
         "VHDL_FILE a.vhd "
         "-remove\n",
         true,
         true,
         false,
         true,
         {"report 2 refused", "report 3"}},
    };
    for (READ_CASE const& c : cases) {
        ACF_TEST_DIRECTORY dir;
        std::string const file = dir.file("chip.tsf");
        acf_test_write(file, c.text);
        ACF_MANAGER_READER lines;
        // read_file succeeds even on "this is no command", so a bad line only surfaces later,
        // through the sink, as "rejected" and a refused report.
        ASSERT_TRUE(lines.read_file(file.c_str(), c.check_only, nullptr, false, false)) << c.what;
        TRACE_SINK sink;
        ACF_SETTINGS_READ_MODE mode;
        mode.merge = c.merge;
        mode.check_only = c.check_only;
        mode.strict = c.strict;
        EXPECT_EQ(ACF_SETTINGS_FILE_READER(lines, file.c_str(), sink, mode).take_lines(""), c.read)
            << c.what;
        EXPECT_EQ(sink.calls, c.calls) << c.what;
    }
}

TEST(AcfSettingsFileReader, LinesOfVariablesOutsideTheFilterMakeNoCall) {
    ACF_TEST_DIRECTORY dir;
    std::string const file = dir.file("chip.tsf");
    acf_test_write(file, "set_global_assignment -name VHDL_FILE a.vhd\n"
                         "set_global_assignment -name FAMILY \"X\"\n");
    ACF_MANAGER_READER lines;
    ASSERT_TRUE(lines.read_file(file.c_str(), false, nullptr, false, false));
    // mode keeps only a pointer to this list, so the list must outlive the reader that uses it.
    std::list<ACF_VARIABLE_TYPE_ENUM> const design_files{
        acf_user_name_to_variable_type_enum("VHDL_FILE")};
    ACF_SETTINGS_READ_MODE mode;
    mode.merge = true;
    mode.variable_filter = &design_files;
    TRACE_SINK sink;
    EXPECT_TRUE(ACF_SETTINGS_FILE_READER(lines, file.c_str(), sink, mode).take_lines(""));
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"set a.vhd", "report 1"}));
}

} // namespace
