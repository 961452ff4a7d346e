/*
 * Turns the assignment records of an ACF_MANAGER_READER into calls on a sink, one record after
 * another. For each record take_lines calls start_line to clear what the previous line left, sorts
 * the record into verbatim, in error or assignment, and ends with report_line unless the line is
 * skipped. m_record, m_status and m_arguments are shared, reused state that fill_record and the
 * sink read in turn. m_result turns false through strict rejections and back to true only when the
 * sink's report_line says so.
 */
#include "formats/acf_settings_file_reader.h"

#include "acf_revision_manager.h"
#include "acf_table.h"
#include "formats/acf_settings_lines.h"
#include "mem_manager.h"

#include <algorithm>

MEM_UNIT_INITIALIZER(ACF);

bool acf_variable_passes_filter(std::list<ACF_VARIABLE_TYPE_ENUM> const* filter,
                                ACF_VARIABLE_TYPE_ENUM variable) {
    // Linear search of the filter list for each line.
    return filter == nullptr ||
           std::find(filter->begin(), filter->end(), variable) != filter->end();
}

bool ACF_SETTINGS_FILE_READER::take_lines(std::string const& default_entity) {
    // Keeps a pointer into the caller's string, which must live unchanged until the walk ends.
    m_default_entity = default_entity.c_str();
    m_result = true;
    std::vector<ACF_MGR_ASGN_LINE*> const& lines = m_lines.get_assignment_lines();
    for (size_t done = 0; done < lines.size(); ++done) {
        // The records taken go while the others are taken.
        if (done % 4096 == 0) {
            // Every 4096 lines the records before index `done` are released; `done` itself is
            // kept, so `lines[done]` stays valid. At done 4096, records 0 to 4095 go.
            m_lines.release_lines_before(done);
        }
        ACF_MGR_ASGN_LINE const& line = *lines[done];
        start_line(line);
        if (line.test_flag(ACF_MGR_ASGN_LINE::FLAG_VERBATIM)) {
            // A check-only read skips verbatim lines without a report.
            if (m_mode.check_only) {
                continue;
            }
            take_verbatim_line(line);
        } else if (!acf_line_names_an_assignment(line)) {
            // Rejected even in a check-only read, and then reported with the status of the error.
            reject_line();
            m_status.status = acf_status_of_line_in_error(line);
        } else if (!take_assignment_line(line)) {
            // Filtered-out lines, and free-standing lines the sink could not keep, are not
            // reported.
            continue;
        }
        report_line(line);
    }
    return m_result;
}

void ACF_SETTINGS_FILE_READER::start_line(ACF_MGR_ASGN_LINE const& line) {
    int32_t index = line.get_file_index();
    // An index of 0 or less is the file read itself; line_file_or_read then falls back to
    // m_file_name.
    m_line_file = index > 0 ? m_lines.get_file_name(index) : nullptr;
    // Cleared so no status or record is carried over from the previous line.
    m_status = ACF_SETTINGS_LINE_STATUS();
    m_record_filled = false;
}

char const* ACF_SETTINGS_FILE_READER::entity_of(ACF_MGR_ASGN_LINE const& line) const {
    return line.test_flag(ACF_MGR_ASGN_LINE::FLAG_DEFAULT_ENTITY) ? m_default_entity
                                                                  : line.get_entity();
}

void ACF_SETTINGS_FILE_READER::take_verbatim_line(ACF_MGR_ASGN_LINE const& line) {
    m_sink.keep_verbatim_line(line, m_line_file);
    // Only a merging read sources scripts, and a failed one fails the read only when it is strict.
    if (m_mode.merge && line.test_flag(ACF_MGR_ASGN_LINE::FLAG_SOURCE) &&
        line.get_source_file() != nullptr &&
        !m_sink.source_script(line.get_source_file(), m_status) && m_mode.strict) {
        m_result = false;
    }
}

bool ACF_SETTINGS_FILE_READER::take_assignment_line(ACF_MGR_ASGN_LINE const& line) {
    // The variable: catalogue variables by name, everything else freeform.
    ACF_VARIABLE_TYPE_ENUM variable = ACF_VARIABLE_TYPE_NONE;
    bool freeform = true;
    // Parameter lines keep variable NONE and stay freeform.
    if (!line.test_flag(ACF_MGR_ASGN_LINE::FLAG_PARAMETER)) {
        variable = line.get_variable();
        freeform = variable == ACF_VARIABLE_TYPE_NONE ||
                   acf_test_variable_trait_of(variable, ACF_VARIABLE_TRAIT_TYPE_IS_FREEFORM);
    }
    if (!acf_variable_passes_filter(m_mode.variable_filter, variable)) {
        return false;
    }
    bool is_global = line.get_to() == nullptr;
    // Copied into a member because fill_record and keep_free_standing both read the arguments.
    m_arguments = line.get_arguments();
    if (!fill_record(line, variable, freeform)) {
        m_status.status = ACF_REVISION_MANAGER::ILLEGAL_ARGUMENT;
        // A check-only read keeps the ILLEGAL_ARGUMENT status for the report but does not reject
        // the line, so it does not fail the read.
        if (!m_mode.check_only) {
            reject_line();
        }
    } else if (line.test_flag(ACF_MGR_ASGN_LINE::FLAG_REMOVE)) {
        // A line that removes an assignment made earlier.
        if (m_mode.merge && !m_mode.check_only) {
            m_sink.remove_assignment(m_record, is_global, freeform);
        }
    } else if (!m_sink.may_set(m_record, is_global, freeform, m_status)) {
        if (!m_mode.check_only) {
            reject_line();
        }
    } else if (m_mode.merge) {
        m_sink.set_assignment(m_record, line, variable, is_global, freeform, m_line_file);
    } else {
        // In a read that does not merge, the sink's answer decides whether the line is reported.
        return m_sink.keep_free_standing(line, variable, freeform, entity_of(line), m_arguments,
                                         line_file_or_read());
    }
    return true;
}

bool ACF_SETTINGS_FILE_READER::fill_record(ACF_MGR_ASGN_LINE const& line,
                                           ACF_VARIABLE_TYPE_ENUM variable, bool freeform) {
    // The record is reused from line to line, so it is reset before being filled.
    m_record.reset();
    m_record.set_variable_type(variable);
    if (freeform) {
        m_record.set_variable_string(line.get_name());
    }
    m_record.set_from(line.get_from());
    m_record.set_to(line.get_to());
    m_record.set_value_string(line.get_value());
    m_record.set_entity_name(entity_of(line));
    m_record.set_section_identifier(line.get_section_id());
    // Marked filled before the arguments, so a record with a refused argument is still handed to
    // the report.
    m_record_filled = true;
    bool arguments_ok = true;
    // Every argument is tried even after one has been refused.
    for (ACF_MGR_ASGN_LINE::ARGUMENT const& argument : m_arguments) {
        if (!m_record.add_argument(argument.type, argument.value)) {
            arguments_ok = false;
        }
    }
    return arguments_ok;
}

void ACF_SETTINGS_FILE_READER::reject_line() {
    if (m_mode.strict) {
        m_result = false;
    }
    if (!m_mode.check_only && m_mode.merge) {
        m_sink.line_rejected();
    }
}

void ACF_SETTINGS_FILE_READER::report_line(ACF_MGR_ASGN_LINE const& line) {
    if (m_sink.report_line(m_status, line_file_or_read(), line,
                           m_record_filled ? &m_record : nullptr)) {
        // The sink can turn the result back to true after an earlier line failed it.
        m_result = true;
    }
}
