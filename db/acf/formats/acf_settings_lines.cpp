/*
 * Interprets the lines read from a settings file before a store takes them. It maps an older
 * extension type to its file kind, flags entity-less lines that belong to the default entity, and
 * tells whether a line names an assignment or which revision-manager status reports it. Each
 * function reads only the line's flags and fields and the variable and category traits, and keeps
 * no state.
 */
#include "formats/acf_settings_lines.h"

#include "acf_revision_manager.h"
#include "acf_table.h"
#include "mem_manager.h"

#include "suite/fileio/fio.h"

MEM_UNIT_INITIALIZER(ACF);

namespace {
// Whether, as a global, the variable belongs only in an old entity settings file.
bool global_variable_only_exists_in_old_esf_file(ACF_VARIABLE_TYPE_ENUM variable,
                                                 bool has_section_id) {
    // The variable must first pass the entity-settings-file trait test with these flags; one that
    // fails it cannot belong only in an old entity settings file.
    if (!acf_test_category_trait_of(variable, ACF_CATEGORY_TRAIT_TYPE_ENTITY_SETTINGS_FILE, false,
                                    false, true, has_section_id)) {
        return false;
    }
    // It must then fail every file-kind trait from the project file through the simulator settings
    // file, so the loop relies on those enumerators being contiguous in that order.
    for (int k = ACF_CATEGORY_TRAIT_TYPE_PROJECT_FILE;
         k <= ACF_CATEGORY_TRAIT_TYPE_SIMULATOR_SETTINGS_FILE; ++k) {
        if (acf_test_category_trait_of(variable, static_cast<ACF_CATEGORY_TRAIT_TYPE_ENUM>(k),
                                       false, false, false, has_section_id)) {
            return false;
        }
    }
    return true;
}
} // namespace

ACF_FILE_TYPE_ENUM acf_old_file_type_of_extension(int extension_type) {
    switch (extension_type) {
    case FIO_EXTENSION_TYPE_OLD_PROJECT:
        return ACF_FILE_TYPE_PROJECT;
    case FIO_EXTENSION_TYPE_PSF:
        return ACF_FILE_TYPE_PROJECT_SETTINGS;
    case FIO_EXTENSION_TYPE_CSF:
        return ACF_FILE_TYPE_COMPILER_SETTINGS;
    case FIO_EXTENSION_TYPE_SSF:
        return ACF_FILE_TYPE_SIMULATOR_SETTINGS;
    case FIO_EXTENSION_TYPE_ESF:
        return ACF_FILE_TYPE_ENTITY_SETTINGS;
    default:
        return ACF_FILE_TYPE_NONE;
    }
}

void acf_mark_lines_of_default_entity(std::vector<ACF_MGR_ASGN_LINE*> const& lines) {
    for (ACF_MGR_ASGN_LINE* line : lines) {
        // Lines that already name an entity, are in error, or are source or verbatim lines are
        // skipped; the flag is only ever set, never cleared, so a second pass marks nothing new.
        if (line->get_entity() != nullptr || line->test_flag(ACF_MGR_ASGN_LINE::FLAG_ERROR) ||
            line->test_flag(ACF_MGR_ASGN_LINE::FLAG_SOURCE) ||
            line->test_flag(ACF_MGR_ASGN_LINE::FLAG_VERBATIM)) {
            continue;
        }
        bool has_to = line->get_to() != nullptr;
        bool has_section = line->get_section_id() != nullptr;
        bool takes_entity = false;
        if (line->test_flag(ACF_MGR_ASGN_LINE::FLAG_PARAMETER)) {
            // A parameter line belongs to the default entity exactly when it has a target.
            takes_entity = has_to;
        } else if (line->has_field(ACF_MGR_ASGN_LINE::NAME)) {
            ACF_VARIABLE_TYPE_ENUM variable = line->get_variable();
            // A named line whose variable is unknown stays unmarked.
            if (variable == ACF_VARIABLE_TYPE_NONE) {
                continue;
            }
            // With a target, the entity-settings-file trait decides, also given whether a source
            // is present; without one, only globals that no other file kind carries are marked.
            takes_entity = has_to
                               ? acf_test_category_trait_of(
                                     variable, ACF_CATEGORY_TRAIT_TYPE_ENTITY_SETTINGS_FILE,
                                     line->get_from() != nullptr, true, true, has_section)
                               : global_variable_only_exists_in_old_esf_file(variable, has_section);
        }
        if (takes_entity) {
            line->set_flag(ACF_MGR_ASGN_LINE::FLAG_DEFAULT_ENTITY);
        }
    }
}

int acf_status_of_line_in_error(ACF_MGR_ASGN_LINE const& line) {
    // The checks run in priority order: the error flag wins over a missing name, which wins over a
    // missing value; a missing value is accepted on a line that removes.
    if (line.test_flag(ACF_MGR_ASGN_LINE::FLAG_ERROR)) {
        return ACF_REVISION_MANAGER::UNKNOWN_ERROR;
    }
    if (line.get_name() == nullptr) {
        return ACF_REVISION_MANAGER::ILLEGAL_VARIABLE;
    }
    if (line.get_value() == nullptr && !line.test_flag(ACF_MGR_ASGN_LINE::FLAG_REMOVE)) {
        return ACF_REVISION_MANAGER::ILLEGAL_VALUE;
    }
    return 0;
}

bool acf_line_names_an_assignment(ACF_MGR_ASGN_LINE const& line) {
    // Unlike the status check, a removing line without a value does not count here.
    return !line.test_flag(ACF_MGR_ASGN_LINE::FLAG_ERROR) &&
           !line.test_flag(ACF_MGR_ASGN_LINE::FLAG_SOURCE) && line.get_name() != nullptr &&
           line.get_value() != nullptr;
}
