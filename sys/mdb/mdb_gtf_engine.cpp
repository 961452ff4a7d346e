/*
 * Writes a Tcl script that, when run, opens or creates the current project and revision, replays
 * the revision's assignments as Tcl commands, exports them and closes the project again if the
 * script opened it. generate_tcl_file drives this: it takes the settings read lock, writes the
 * header through write_log_info, then calls process_assignments, which picks the assignments and
 * hands each to write_assignment. write_assignment re-quotes a settings line through
 * mdb_gtf_split_settings_line and a Tcl list. Comments are turned into Tcl comment lines by
 * mdb_gtf_comment_lines. process_assignments must run while the read lock is held; the script is
 * built in memory and saved only after the lock is released.
 */
#include "sys/mdb/mdb_gtf_engine.h"

#include "sys/mdb/mdb.h"

#include "acf_assignment.h"
#include "acf_manager.h"
#include "acf_utils.h"
#include "suite/general/gen.h"
#include "suite/tclglue/atcl.h"

#include <sstream>

// Builds a one-element Tcl list and takes its string form, so the text comes back quoted as Tcl
// quotes a single list element. For example, `top` stays as it is and `my proj` becomes `{my
// proj}`. The reference count is raised and then dropped so the list is freed before returning.
std::string mdb_gtf_tcl_word(std::string const& text) {
    Tcl_Obj* list = atcl_new_list({text});
    Tcl_IncrRefCount(list);
    std::string word = Tcl_GetString(list);
    Tcl_DecrRefCount(list);
    return word;
}

// Splits on single blanks, so two blanks in a row give an empty word and an empty line gives one
// empty word. A word that begins with a double quote runs to the next unescaped quote, and the
// quotes are dropped. For example, `set "a b" c` gives `set`, `a b`, `c`.
std::vector<std::string> mdb_gtf_split_settings_line(std::string const& line) {
    std::vector<std::string> words;
    size_t const n = line.size();
    size_t i = 0;
    while (true) {
        size_t start = i;
        size_t end = i;
        bool quoted = i < n && line[i] == '"';
        size_t j = quoted ? i + 1 : i;
        while (j < n && line[j] != (quoted ? '"' : ' ')) {
            // A backslash skips the character after it, so an escaped quote or blank does not end
            // the word; a lone backslash at the end counts as one character.
            j += line[j] == '\\' && j + 1 < n ? 2 : 1;
        }
        if (quoted) {
            start = i + 1;
            end = j;
            // An unclosed quote takes the rest of the line as the word.
            i = j < n ? j + 1 : n;
        } else {
            end = j;
            i = j;
        }
        std::string word = line.substr(start, end - start);
        // Escapes are removed in place on the C string, which can shorten it, so the word is
        // copied again up to its terminator rather than by its size.
        acf_remove_escape_characters(&word[0]);
        words.emplace_back(word.c_str());
        if (i >= n) {
            break;
        }
        ++i; // the one blank between two words
    }
    return words;
}

// Each line of the text becomes indent plus `# `. Backslashes and braces are escaped so the
// comment cannot unbalance the braces of the block it sits in, and carriage returns become blanks.
// For example, `a\nb{` gives `# a` and `# b\{`. Empty text still gives one `# ` line.
std::string mdb_gtf_comment_lines(std::string const& indent, std::string const& text) {
    std::string lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        lines += indent + "# ";
        for (char c : line) {
            if (c == '\\' || c == '{' || c == '}') {
                lines += '\\';
            }
            lines += c == '\r' ? ' ' : c;
        }
        lines += '\n';
        if (end == std::string::npos) {
            return lines;
        }
        start = end + 1;
    }
}

namespace {

// A text holding the project name, as one word of the script's header: in
// double quotes as the format shows when list quoting leaves the name
// unchanged, else as its list element.
std::string header_word(std::string const& name, std::string const& text) {
    // For example, project `top` gives `"Project top is not open"`, while `my proj` gives
    // `{Project my proj is not open}`.
    return mdb_gtf_tcl_word(name) == name ? "\"" + text + "\"" : mdb_gtf_tcl_word(text);
}

} // namespace

MDB_GTF_ENGINE::MDB_GTF_ENGINE(std::string const& file_name, bool include_defaults)
    : m_file_name(file_name), m_include_defaults(include_defaults) {}

// The results are checked in order: no manager means NO_ASSIGNMENTS, an empty file name means
// NO_FILE_NAME, and no open project or a failed lock means NO_ASSIGNMENTS again. The project name
// is read before the file name is checked.
int MDB_GTF_ENGINE::generate_tcl_file() {
    ACF_MANAGER* acf_mgr = ACF_MANAGER::get_acf_manager();
    if (acf_mgr == nullptr) {
        MDB_INTERNAL_ERROR("no acf mgr");
        return NO_ASSIGNMENTS;
    }
    std::string project;
    std::string revision;
    if (acf_mgr->is_project_open()) {
        char const* name = acf_mgr->get_project_name();
        char const* active = acf_mgr->get_active_revision_name();
        project = name != nullptr ? name : "";
        // With no active revision, or an empty one, the revision takes the project's name.
        revision = active != nullptr && active[0] != '\0' ? active : project;
    }
    if (m_file_name.empty()) {
        return NO_FILE_NAME;
    }
    if (project.empty() || !acf_mgr->read_lock()) {
        return NO_ASSIGNMENTS;
    }

    std::string const project_word = mdb_gtf_tcl_word(project);
    std::string const revision_word = mdb_gtf_tcl_word(revision);
    std::ostringstream out;
    write_log_info(out, FIO_PATH(m_file_name));
    out << "# Load Tessaly II Tcl Project package\n"
        << "package require ::tessaly::project\n\n"
        << "set need_to_close_project 0\n"
        << "set make_assignments 1\n\n"
        << "# Check that the right project is open\n"
        << "if {[is_project_open]} {\n"
        << "\tif {[string compare $tessaly(project) " << header_word(project, project) << "]} {\n"
        << "\t\tputs " << header_word(project, "Project " + project + " is not open") << "\n"
        << "\t\tset make_assignments 0\n"
        << "\t}\n"
        << "} else {\n"
        << "\t# Only open if not already open\n"
        << "\tif {[project_exists " << project_word << "]} {\n"
        << "\t\tproject_open -revision " << revision_word << " " << project_word << "\n"
        << "\t} else {\n"
        << "\t\tproject_new -revision " << revision_word << " " << project_word << "\n"
        << "\t}\n"
        << "\tset need_to_close_project 1\n"
        << "}\n\n"
        << "# Make assignments\n"
        << "if {$make_assignments} {\n";
    // Runs while the read lock taken above is still held, which process_assignments checks for.
    process_assignments(out);
    out << "\n\t# Commit assignments\n"
        << "\texport_assignments\n\n"
        << "\t# Close project\n"
        << "\tif {$need_to_close_project} {\n"
        << "\t\tproject_close\n"
        << "\t}\n"
        << "}\n";
    // The whole script is already in `out`, so the lock is released before the slower disk write.
    acf_mgr->read_unlock();

    std::string error;
    if (!FIO_FILE_SYSTEM::save_file(FIO_PATH(m_file_name), out.str(), &error)) {
        mdb_msg_debug("Tcl script %s not written: %s", m_file_name.c_str(), error.c_str());
        return CANNOT_WRITE;
    }
    return WRITTEN;
}

// The file name goes through mdb_gtf_comment_lines so that a name holding a newline or braces
// still stays within comment lines.
void MDB_GTF_ENGINE::write_log_info(std::ostream& out, FIO_PATH const& script) const {
    std::string now;
    gen_format_current_date_and_time(&now, "%H:%M:%S  %B %d, %Y");
    out << gen_get_legal_text("# ") << "# Tessaly II: Generate Tcl File for Project\n"
        << mdb_gtf_comment_lines("", "File: " + script.filename()) << "# Generated on: " << now
        << "\n\n";
}

// Writes the non-default assignments first, in collection order. A second pass then adds the
// default-valued ones under their own heading, but only when defaults were asked for. Assignments
// with a TIP argument, and those with the do-not-copy trait, are never written.
void MDB_GTF_ENGINE::process_assignments(std::ostream& out) const {
    ACF_MANAGER* acf_mgr = ACF_MANAGER::get_acf_manager();
    if (acf_mgr == nullptr) {
        MDB_INTERNAL_ERROR("no acf mgr");
        return;
    }
    if (!acf_mgr->is_project_open()) {
        MDB_INTERNAL_ERROR("no project");
        return;
    }
    if (!acf_mgr->is_read_locked()) {
        MDB_INTERNAL_ERROR("no read lock");
        return;
    }
    ACF_REVISION_MANAGER::ASSIGNMENT_LIST assignments;
    acf_mgr->get_assignment_coll(nullptr, &assignments, false);
    auto written = [](ACF_ASSIGNMENT const* asgn, bool defaults) {
        return asgn != nullptr && asgn->is_default_value() == defaults &&
               !asgn->does_argument_exist(ACF_ARGUMENT_TYPE_TIP) &&
               !asgn->test_trait_of(ACF_VARIABLE_TRAIT_TYPE_DONT_COPY_TO_NEW_FILE_FORMAT);
    };
    for (ACF_ASSIGNMENT const* asgn : assignments) {
        if (written(asgn, false)) {
            write_assignment(out, asgn);
        }
    }
    if (m_include_defaults) {
        out << "\n\t# Including default assignments\n";
        for (ACF_ASSIGNMENT const* asgn : assignments) {
            if (written(asgn, true)) {
                write_assignment(out, asgn);
            }
        }
    }
}

// Gets the assignment's set command in settings-file form, splits it into words and joins them
// again as a Tcl list, so each word reaches Tcl as exactly one word. An empty command writes
// nothing, not even its comment.
void MDB_GTF_ENGINE::write_assignment(std::ostream& out, ACF_ASSIGNMENT const* asgn) {
    std::string line;
    asgn->get_variable_tcl_set_command(&line, nullptr);
    if (line.empty()) {
        return;
    }
    char const* comment = asgn->get_comments();
    if (comment != nullptr && comment[0] != '\0') {
        out << mdb_gtf_comment_lines("\t", comment);
    }
    Tcl_Obj* command = atcl_new_list(mdb_gtf_split_settings_line(line));
    Tcl_IncrRefCount(command);
    out << "\t" << Tcl_GetString(command) << "\n";
    Tcl_DecrRefCount(command);
}
