/*
 * Keeps a project's revision list as text lines, read back as the base names of the lines that
 * start with REVISION_KEY and written by rebuilding the whole file from a list. Every operation
 * that changes the list goes through rewrite_tpf, which hands a lambda the current list, then
 * takes the file lock, reads again and lets the lambda change the fresh list before writing. The
 * active revision is found by walking the listed names in order to the first whose settings file
 * exists, with the workspace file's CurrentCAP as the fallback.
 */
#include "formats/acf_project_file.h"

#include "acf_internal_error.h"
#include "acf_msgs.h"
#include "acf_table.h"
#include "formats/acf_file_checks.h"
#include "formats/acf_file_header.h"
#include "mem_manager.h"

#include "suite/fileio/fio.h"
#include "suite/general/gen.h"
#include "suite/general/ver.h"

#include <cstring>
#include <sstream>
#include <unordered_set>

MEM_UNIT_INITIALIZER(ACF);

namespace {

char const REVISION_KEY[] = "PROJECT_REVISION = \"";
// Counts the key without its terminating NUL, so compare and substr below use only the key's own
// characters.
size_t const REVISION_KEY_LENGTH = sizeof(REVISION_KEY) - 1; // 20

// Cuts the characters of `blanks` from both ends; a text made only of blanks gives "". For example
// "  a b \t" with " \t" gives first 2, last 4 and substr(2, 3) = "a b".
std::string trim(std::string const& text, char const* blanks) {
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return std::string();
    }
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The read result is dropped, so a file that cannot be read lists nothing here.
ACF_REVISION_NAME_LIST revisions_of(char const* project_file) {
    ACF_REVISION_NAME_LIST list;
    acf_get_all_revisions_from_tpf(project_file, &list);
    return list;
}

// Rewrites the project file with the list that `change` makes of its revisions
// (`change` returns false when the file is to stay as it is). The rewrite holds
// the file's lock between processes and starts again from the file as it is
// then. Nothing is written when the file cannot be read, since the rewrite
// would drop what it lists.
template <class CHANGE> bool rewrite_tpf(char const* prj_path, CHANGE change) {
    // A look at the file that fails leaves it as it is.
    ACF_FILE_OPERATION operation;
    // This first read, without the lock, only decides whether anything needs writing.
    ACF_REVISION_NAME_LIST listed;
    if (!acf_get_all_revisions_from_tpf(prj_path, &listed)) {
        return false;
    }
    // A change of nothing returns true without locking or touching the file.
    if (!change(listed)) {
        return true;
    }
    FIO_FILE_LOCK lock{FIO_PATH(prj_path)};
    // The reader appends and skips names already in the list, so the names of the first read must
    // go before the reread.
    listed.clear();
    // The reread under the lock keeps what another process wrote between the first read and taking
    // the lock.
    if (!lock.is_held() || !acf_get_all_revisions_from_tpf(prj_path, &listed) ||
        operation.failed()) {
        return false;
    }
    // The change is made again on the fresh list; if it now changes nothing, nothing is written
    // and the result is true.
    return !change(listed) || acf_write_tpf_file(prj_path, &listed);
}

} // namespace

void acf_add_setting_name_if_not_already_in_string_list(ACF_REVISION_NAME_LIST* list,
                                                        std::string const& name) {
    // Linear scan that stops at the first equal name, so each call costs time in the length of the
    // list.
    for (std::string const& listed : *list) {
        if (acf_os_based_compare(listed.c_str(), name.c_str())) {
            return;
        }
    }
    list->push_back(name);
}

bool acf_get_all_revisions_from_tpf(char const* project_file, ACF_REVISION_NAME_LIST* list,
                                    std::string* error) {
    // A null argument or a missing file reads as an empty project: true, with the list as it was.
    if (project_file == nullptr || list == nullptr || !acf_file_exists(project_file)) {
        return true;
    }
    std::string content;
    if (!FIO_FILE_SYSTEM::read_file(FIO_PATH(project_file), content, error)) {
        return false;
    }
    // The names listed already, looked up as each line is read: a project of
    // many revisions reads in time linear in their number.
    std::unordered_set<std::string> known(list->begin(), list->end());
    std::istringstream in(content);
    std::string line;
    while (std::getline(in, line)) {
        // The trim also drops '\r', so lines of files with CRLF endings still match the key.
        line = trim(line, " \t\r\n\v\f");
        // Skips short lines, comment lines and lines with any other key.
        if (line.size() < REVISION_KEY_LENGTH || line[0] == '#' ||
            line.compare(0, REVISION_KEY_LENGTH, REVISION_KEY) != 0) {
            continue;
        }
        // The key and the closing quote are dropped; the rest is a path whose
        // base name is the revision.
        std::string value = line.substr(REVISION_KEY_LENGTH);
        if (!value.empty()) {
            value.pop_back();
        }
        std::string name = FIO_PATH(value).base();
        // Empty names and names already seen, whether in this file or in the list passed in, are
        // not added again.
        if (!name.empty() && known.insert(name).second) {
            list->push_back(name);
        }
    }
    return true;
}

bool acf_write_tpf_file(char const* prj_path, ACF_REVISION_NAME_LIST const* revisions) {
    // Nothing is written while a file fault is pending.
    if (!ACF_REQUIRE(prj_path != NULL) || acf_file_fault_pending()) {
        return false;
    }
    std::ostringstream out;
    acf_print_project_file_header(out);
    out << "\n";
    out << "TESSALY_VERSION = \"" << ver_get_version() << "\"\n";
    std::string date;
    // The DATE line is left out when the date cannot be formatted.
    if (gen_format_current_date_and_time(&date, "%H:%M:%S  %B %d, %Y")) {
        out << "DATE = \"" << date << "\"\n";
    }
    out << "\n# Revisions\n\n";
    if (revisions != nullptr) {
        for (std::string const& name : *revisions) {
            // Empty names are not written, matching the reader, which would drop them.
            if (!name.empty()) {
                out << REVISION_KEY << name << "\"\n";
            }
        }
    }
    std::string reason;
    FIO_REWRITE done;
    if (FIO_FILE_SYSTEM::save_file(FIO_PATH(prj_path), out.str(), &reason, &done)) {
        return true;
    }
    // The file was not replaced, so the previous content is still whole and the failure is
    // reported.
    if (!done.replaced) {
        return false;
    }
    // The new list is in place; only its folder's flush failed. Taking that
    // for a failed write would leave the caller's next step undone (a deleted
    // revision's settings file kept, a new revision said not created) while
    // the project file already says otherwise.
    MSG_POST* message = acf_add_info_sub_message(acf_unconfirmed_write_message(prj_path), reason);
    // The message is created here and deleted once posted.
    message->post();
    delete message;
    return true;
}

bool acf_move_revision_to_top_of_tpf(char const* prj_path, char const* revision_name) {
    if (!ACF_REQUIRE(prj_path != NULL) || !ACF_REQUIRE(revision_name != NULL)) {
        return false;
    }
    return rewrite_tpf(prj_path, [&](ACF_REVISION_NAME_LIST& listed) {
        // Already first: returns false so rewrite_tpf leaves the file as it is.
        if (!listed.empty() && acf_os_based_compare(listed.front().c_str(), revision_name)) {
            return false;
        }
        ACF_REVISION_NAME_LIST front;
        ACF_REVISION_NAME_LIST rest;
        for (std::string const& name : listed) {
            (acf_os_based_compare(name.c_str(), revision_name) ? front : rest).push_back(name);
        }
        // A name not listed, or a missing file whose list is empty, puts it first as a new entry.
        if (front.empty()) {
            front.push_back(revision_name);
        }
        // splice moves the nodes of `rest` without copying them; the swap then hands the result to
        // rewrite_tpf.
        front.splice(front.end(), rest);
        listed.swap(front);
        return true;
    });
}

bool acf_move_revision_to_bottom_of_tpf(char const* prj_path, char const* revision_name) {
    if (!ACF_REQUIRE(prj_path != NULL) || !ACF_REQUIRE(revision_name != NULL)) {
        return false;
    }
    return rewrite_tpf(prj_path, [&](ACF_REVISION_NAME_LIST& listed) {
        // Every equal entry goes before the name is appended, so it ends up listed once, and last.
        listed.remove_if([&](std::string const& name) {
            return acf_os_based_compare(name.c_str(), revision_name);
        });
        listed.push_back(revision_name);
        return true;
    });
}

bool acf_remove_revision_from_tpf(char const* prj_path, char const* revision_name) {
    if (!ACF_REQUIRE(prj_path != NULL) || !ACF_REQUIRE(revision_name != NULL)) {
        return false;
    }
    // Returns true even when nothing was removed, so the file is rewritten either way.
    return rewrite_tpf(prj_path, [&](ACF_REVISION_NAME_LIST& listed) {
        listed.remove_if([&](std::string const& name) {
            return acf_os_based_compare(name.c_str(), revision_name);
        });
        return true;
    });
}

bool acf_is_revision_listed_in_tpf(char const* prj_path, char const* revision_name) {
    if (!ACF_REQUIRE(prj_path != NULL) || !ACF_REQUIRE(revision_name != NULL)) {
        return false;
    }
    // A file that cannot be read gives false here.
    for (std::string const& name : revisions_of(prj_path)) {
        if (acf_os_based_compare(name.c_str(), revision_name)) {
            return true;
        }
    }
    return false;
}

std::string acf_path_with_extension_type(std::string const& path, int type) {
    FIO_PATH from(path);
    // The directory and base name of `path`, followed by the extension of `type`.
    return from.directory() + from.base() + FIO_EXTENSION_TYPE_INFO::get_extension_string(type);
}

std::string acf_revision_settings_file_path(std::string const& project_file,
                                            std::string const& revision) {
    // The settings file has the revision's name and sits in the project file's directory.
    return FIO_PATH(project_file).directory() + revision +
           FIO_EXTENSION_TYPE_INFO::get_extension_string(FIO_EXTENSION_TYPE_TSF);
}

bool acf_check_for_revision_files(char const* project_path) {
    if (!ACF_REQUIRE(project_path != NULL) || !acf_file_exists(project_path)) {
        return false;
    }
    // A project file that cannot be read has no revision that could be opened.
    ACF_REVISION_NAME_LIST listed;
    // A project file that cannot be read gives false before any settings file is looked for.
    return acf_get_all_revisions_from_tpf(project_path, &listed) &&
           acf_revision_files_exist(project_path, listed);
}

bool acf_revision_files_exist(std::string const& project_file,
                              ACF_REVISION_NAME_LIST const& listed) {
    for (std::string const& name : listed) {
        if (acf_file_exists(acf_revision_settings_file_path(project_file, name))) {
            return true;
        }
    }
    // With no listed revision's settings file present, falls back to the settings file named after
    // the project.
    return acf_file_exists(acf_path_with_extension_type(project_file, FIO_EXTENSION_TYPE_TSF));
}

std::string acf_get_current_cap_from_tws_file(std::string const& workspace_file) {
    std::string content;
    if (!FIO_FILE_SYSTEM::read_file(FIO_PATH(workspace_file), content)) {
        return std::string();
    }
    std::istringstream in(content);
    std::string line;
    while (std::getline(in, line)) {
        size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        // Only spaces and tabs are cut around the key. A CurrentCAP with an empty value is passed
        // over, and the search goes on to later lines.
        if (trim(line.substr(0, equals), " \t") == "CurrentCAP") {
            std::string value = trim(line.substr(equals + 1), " \t\r\n");
            if (!value.empty()) {
                return value;
            }
        }
    }
    return std::string();
}

std::string acf_get_active_cap_from_tpf_or_tws_file(char const* prj_path) {
    if (!ACF_REQUIRE(prj_path != NULL)) {
        return std::string();
    }
    // `prj_path` may carry any extension; it is replaced by the project file's.
    std::string project_file = acf_path_with_extension_type(prj_path, FIO_EXTENSION_TYPE_TPF);
    if (acf_file_exists(project_file)) {
        for (std::string const& name : revisions_of(project_file.c_str())) {
            if (acf_file_exists(acf_revision_settings_file_path(project_file, name))) {
                return name;
            }
        }
    }
    std::string workspace =
        acf_path_with_extension_type(prj_path, FIO_EXTENSION_TYPE_OLD_WORKSPACE);
    // No workspace file either gives "".
    return acf_file_exists(workspace) ? acf_get_current_cap_from_tws_file(workspace)
                                      : std::string();
}
