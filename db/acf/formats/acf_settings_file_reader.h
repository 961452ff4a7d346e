// Taking the lines of a settings file of Tcl set commands: the walk, in file
// order, over the line records an ACF_MANAGER_READER made of the file and of
// the files it sources, deciding what each line is (a verbatim line, the script
// a `source` line names, an assignment to set, one to remove, a free-standing
// assignment, or a line that cannot be taken) and what it leaves to report.
//
// The reader fills a sink the store implements: it hands it verbatim lines and
// sourced scripts, asks it whether an assignment may be set, has it set, remove
// or keep free-standing the assignments of the lines, and has it report every
// line taken, with the status the line leaves (0 for none). The reader holds no
// assignment and touches no file. A line that cannot be taken (in error, with
// an argument refused, or refused by the sink) is reported and the walk goes on;
// it fails a strict read, and a merging read has the sink mark that its files
// are to be written again, since what could not be read is not written back.
#pragma once

#include "acf_manager_reader.h"
#include "acf_mgr_input_parameters.h"
#include "acf_table_types.h"

#include <list>
#include <string>
#include <vector>

// What a line leaves to be reported: its status (an
// ACF_REVISION_MANAGER::ERROR_STATUS; 0: none) and a text the report names
// besides the line (null: none).
struct ACF_SETTINGS_LINE_STATUS {
    int status = 0;
    char const* extra_text = nullptr;
};

// What the reader hands the store whose settings file it takes. `line_file` is
// the file a line came from, null for the file read itself.
class ACF_SETTINGS_FILE_SINK {
public:
    using ARGUMENTS = std::vector<ACF_MGR_ASGN_LINE::ARGUMENT>;

    // A verbatim line (blank, comment or `source`), kept as its text.
    virtual void keep_verbatim_line(ACF_MGR_ASGN_LINE const& line, char const* line_file) = 0;
    // The script a `source` line of a merging read names; false when it fails
    // a strict read. What the line reports goes into `status`.
    virtual bool source_script(char const* script, ACF_SETTINGS_LINE_STATUS& status) = 0;
    // Whether the assignment of `record` may be set; when not, the refusal
    // goes into `status`.
    virtual bool may_set(ACF_MGR_INPUT_PARAMETERS& record, bool is_global, bool freeform,
                         ACF_SETTINGS_LINE_STATUS& status) = 0;
    // Sets the assignment of `record`, read from `line`.
    virtual void set_assignment(ACF_MGR_INPUT_PARAMETERS& record, ACF_MGR_ASGN_LINE const& line,
                                ACF_VARIABLE_TYPE_ENUM variable, bool is_global, bool freeform,
                                char const* line_file) = 0;
    // Removes the assignment of `record` (a "-remove" line).
    virtual void remove_assignment(ACF_MGR_INPUT_PARAMETERS& record, bool is_global,
                                   bool freeform) = 0;
    // Keeps an assignment made from `line` that no revision holds (a read that
    // does not merge), of `entity`, with `arguments`, from `file`. False when
    // none could be made: the line is then not reported.
    virtual bool keep_free_standing(ACF_MGR_ASGN_LINE const& line, ACF_VARIABLE_TYPE_ENUM variable,
                                    bool freeform, char const* entity, ARGUMENTS const& arguments,
                                    char const* file) = 0;
    // A merging read met a line it could not take.
    virtual void line_rejected() = 0;
    // Reports the line taken from `file`, with the record read from it (null
    // when none was). True when the read succeeds even if a line failed it.
    virtual bool report_line(ACF_SETTINGS_LINE_STATUS const& status, char const* file,
                             ACF_MGR_ASGN_LINE const& line, ACF_MGR_INPUT_PARAMETERS* record) = 0;

protected:
    ~ACF_SETTINGS_FILE_SINK() = default;
};

// How the lines are taken.
struct ACF_SETTINGS_READ_MODE {
    // The lines are only checked: nothing is kept, set or marked.
    bool check_only = false;
    // The assignments go into the revision; else they are kept free-standing.
    bool merge = false;
    // A line that cannot be taken fails the read.
    bool strict = false;
    // When given, lines of other variables are skipped without a report.
    std::list<ACF_VARIABLE_TYPE_ENUM> const* variable_filter = nullptr;
};

// True when `variable` passes `filter` (a null filter passes every variable).
bool acf_variable_passes_filter(std::list<ACF_VARIABLE_TYPE_ENUM> const* filter,
                                ACF_VARIABLE_TYPE_ENUM variable);

class ACF_SETTINGS_FILE_READER {
public:
    // `file_name` is the file `lines` read first.
    ACF_SETTINGS_FILE_READER(ACF_MANAGER_READER& lines, char const* file_name,
                             ACF_SETTINGS_FILE_SINK& sink, ACF_SETTINGS_READ_MODE const& mode)
        : m_lines(lines), m_file_name(file_name), m_sink(sink), m_mode(mode) {}

    // Takes every line in file order; the lines marked FLAG_DEFAULT_ENTITY
    // belong to `default_entity`. False when the read fails (see above). The
    // line records already taken are let go as the walk goes on.
    bool take_lines(std::string const& default_entity);

private:
    void start_line(ACF_MGR_ASGN_LINE const& line);
    void take_verbatim_line(ACF_MGR_ASGN_LINE const& line);
    // False for a line skipped without a report.
    bool take_assignment_line(ACF_MGR_ASGN_LINE const& line);
    // The line into the record; false when an argument is refused.
    bool fill_record(ACF_MGR_ASGN_LINE const& line, ACF_VARIABLE_TYPE_ENUM variable, bool freeform);
    void reject_line();
    void report_line(ACF_MGR_ASGN_LINE const& line);
    char const* line_file_or_read() const {
        return m_line_file != nullptr ? m_line_file : m_file_name;
    }
    char const* entity_of(ACF_MGR_ASGN_LINE const& line) const;

    ACF_MANAGER_READER& m_lines;
    char const* m_file_name;
    ACF_SETTINGS_FILE_SINK& m_sink;
    ACF_SETTINGS_READ_MODE const& m_mode;
    char const* m_default_entity = "";
    bool m_result = true;
    // One line of the file read, reused line after line.
    ACF_MGR_INPUT_PARAMETERS m_record;

    // The line in hand: the file it came from, what it reports, whether the
    // record holds it, and its arguments.
    char const* m_line_file = nullptr;
    ACF_SETTINGS_LINE_STATUS m_status;
    bool m_record_filled = false;
    ACF_SETTINGS_FILE_SINK::ARGUMENTS m_arguments;
};
