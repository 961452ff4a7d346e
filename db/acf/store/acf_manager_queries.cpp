// The project manager's queries that need a lock or a checked argument,
// reading settings files that are not the active revision's, and the bulk
// removals by argument and by section.
#include "acf_manager.h"

#include "acf_assignment.h"
#include "acf_internal_error.h"
#include "acf_mgr_input_parameters.h"
#include "acf_msgs.h"
#include "acf_table.h"
#include "mem_manager.h"
#include "records/acf_manager_storage.h"
#include "store/acf_manager_storage_real.h"

#include "suite/general/gen.h"

#include <cstring>

// Implements ACF_MANAGER queries that run only when a read or write lock is held or their argument
// passes a check, and passes the real work to the storage object from get_storage(). The list
// queries report success only when the filled list is non-empty. Settings files read from outside
// the project land in the storage's non-project collection, which clear_read_assignment_collection
// empties. Bulk removals need a write lock and all go through remove_all_assignments_that, which
// removes each matching live assignment and puts it on the changed list.
MEM_UNIT_INITIALIZER(ACF);

// ---------------------------------------------------------------------------
// Guarded queries
// ---------------------------------------------------------------------------

bool ACF_MANAGER::is_legal_assignment(ACF_MGR_INPUT_PARAMETERS* input_parameters) {
    if (!ACF_REQUIRE(input_parameters != NULL)) {
        return false;
    }
    // The checks run in a fixed order. A variable type of NONE makes the assignment freeform
    // whatever its target. Otherwise an empty "to" value makes it global and a non-empty one makes
    // it an instance assignment.
    if (input_parameters->get_variable_type() == ACF_VARIABLE_TYPE_NONE) {
        return is_legal_freeform_assignment(input_parameters);
    }
    if (gen_is_empty_string(input_parameters->get_to())) {
        return is_legal_global_assignment(input_parameters);
    }
    return is_legal_instance_assignment(input_parameters);
}

bool ACF_MANAGER::get_list_of_current_entities(STRING_LIST* entity_list) {
    // Either kind of lock is enough. A null list or no lock returns false without calling storage,
    // so false does not tell "not locked" apart from "no entities".
    if (!ACF_REQUIRE(entity_list != NULL) || (!is_read_locked() && !is_write_locked())) {
        return false;
    }
    get_storage()->get_list_of_current_entities(entity_list);
    return !entity_list->empty();
}

bool ACF_MANAGER::get_list_of_include_files(STRING_LIST* include_files) {
    if (!ACF_REQUIRE(include_files != NULL) || (!is_read_locked() && !is_write_locked())) {
        return false;
    }
    get_storage()->get_list_of_include_files(include_files);
    return !include_files->empty();
}

bool ACF_MANAGER::get_list_of_section_identifiers(ACF_CATEGORY_SECTION_TYPE_ENUM section,
                                                  STRING_LIST* section_identifiers_list,
                                                  std::string const& entity) {
    if (!ACF_REQUIRE(section_identifiers_list != NULL) ||
        (!is_read_locked() && !is_write_locked())) {
        return false;
    }
    // The entity is passed to storage as given, and the same rule applies: an empty result gives
    // false.
    get_storage()->get_list_of_section_identifiers(section, section_identifiers_list, entity);
    return !section_identifiers_list->empty();
}

bool ACF_MANAGER::get_section_assignments(ACF_CATEGORY_SECTION_TYPE_ENUM section,
                                          ACF_SECTION_ASSIGNMENTS* found) {
    if (!ACF_REQUIRE(found != NULL)) {
        return false;
    }
    *found = ACF_SECTION_ASSIGNMENTS();
    // *found is reset before the lock check, so an unlocked call still leaves it
    // default-constructed. Unlike the list queries, this returns true even when storage finds
    // nothing.
    if (!is_read_locked() && !is_write_locked()) {
        return false;
    }
    get_storage()->get_section_assignments(section, found);
    return true;
}

bool ACF_MANAGER::check_if_assignments_exist_for_section(ACF_CATEGORY_SECTION_TYPE_ENUM section,
                                                         char const* section_id) {
    if (!is_read_locked() && !is_write_locked()) {
        return false;
    }
    // No argument check is made here, so section_id reaches storage as given.
    return get_storage()->check_if_assignments_exist_for_section(section, section_id);
}

char const* acf_get_file_category_info(ACF_FILE_CATEGORY_ENUM category, FILE_CATEGORY_INFO info) {
    // ACF_FILE_CATEGORY_NONE itself passes this check, so the semantics table is read at indices 0
    // through ACF_FILE_CATEGORY_NONE inclusive.
    if (category < 0 || category > ACF_FILE_CATEGORY_NONE) {
        return nullptr;
    }
    ACF_FILE_CATEGORY_SEMANTIC_INFO const& row = acf_file_category_semantics[category];
    switch (info) {
    case FILE_CATEGORY_INFO_DISPLAY_TEXT:
        return row.display_text;
    case FILE_CATEGORY_INFO_SECOND_DISPLAY_TEXT:
        return row.second_display_text;
    }
    // Any info value other than the two display texts gives null.
    return nullptr;
}

char const* ACF_MANAGER::get_file_category_info(ACF_FILE_CATEGORY_ENUM category,
                                                FILE_CATEGORY_INFO info) {
    return acf_get_file_category_info(category, info);
}

char const* ACF_MANAGER::get_assignment_defaults_file_name() {
    return "assignment_defaults.tdf";
}

bool ACF_MANAGER::test_category_trait_on_changed_assignments(ACF_CATEGORY_TRAIT_TYPE_ENUM trait) {
    for (ASSIGNMENT_ITER it = get_change_list_begin_iter(); it != get_change_list_end_iter();
         ++it) {
        // Null entries in the change list are skipped, and the walk stops at the first changed
        // assignment whose category has the trait.
        if (*it != nullptr && (*it)->test_category_trait_of(trait)) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

bool ACF_MANAGER::write_revision_file_using_file_category_model() {
    // Any lock already held makes this fail, so it cannot run inside a caller's lock; it takes and
    // releases its own write lock.
    if (is_read_locked() || is_write_locked() || !is_project_open() || !write_lock(false)) {
        return false;
    }
    bool written = get_storage()->write_revision_file_using_file_category_model();
    write_unlock(false);
    // The changed list is cleared whatever the write returned.
    get_storage()->clear_changed_list();
    return written;
}

ACF_REVISION_MANAGER::ASSIGNMENT_LIST* ACF_MANAGER::read_assignment_setting_file(
    char const* file_name, std::list<ACF_VARIABLE_TYPE_ENUM> const* variables, bool flag) {
    // Only names starting with '/' are read; a null or relative name returns nullptr without
    // touching storage.
    if (!ACF_REQUIRE(file_name != NULL) || file_name[0] != '/') {
        return nullptr;
    }
    ACF_READ_FILE_OPTIONS options;
    options.keep_free_standing = true;
    options.post = true;
    options.clear_non_project = flag;
    options.record_file_names = true;
    options.variable_filter = variables;
    if (!get_storage()->read_file_from_disk(file_name, true, options)) {
        return nullptr;
    }
    // The pointer is the storage's own collection, not a copy; clear_read_assignment_collection
    // empties it.
    return get_storage()->get_non_project_asgn_coll();
}

void ACF_MANAGER::clear_read_assignment_collection() {
    get_storage()->clear_non_project_asgn_coll();
}

bool ACF_MANAGER::has_any_settings_file_changed_since_last_read(bool show_message, bool reload) {
    // Disk is checked only in a UI process with an open project and no lock held; every other case
    // returns false, the same as "unchanged".
    if (!get_is_ui_process() || !is_project_open() || is_read_locked() || is_write_locked() ||
        !get_storage()->have_any_files_changed()) {
        return false;
    }
    if (show_message) {
        MSG_BASE* message = MSG_ACF::O::TSF_FILE_CHANGED_DISCARDING_CHANGES();
        message->show();
        delete message;
    }
    // A reload takes and releases a read lock here; if locking fails, true is still returned
    // because a change was found.
    if (reload && read_lock_and_post_no_messages()) {
        read_unlock();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Bulk removals
// ---------------------------------------------------------------------------

namespace {

bool argument_value_matches(ACF_ARGUMENT_TYPE_ENUM argument, char const* held, char const* wanted) {
    // A null or empty held value never matches. Callers pass a non-empty wanted value, because an
    // empty one is treated as "any value" before this is reached.
    if (gen_is_empty_string(held)) {
        return false;
    }
    if (acf_test_argument_trait_of(argument, ACF_ARGUMENT_TRAIT_TYPE_CASE_SENSITIVE)) {
        return std::strcmp(held, wanted) == 0;
    }
    return gen_stricmp(held, wanted) == 0;
}

} // namespace

// Removes every live assignment that `matches` accepts. Each is removed through
// its own record, which also hands it to the changed list; only those that the
// store really removed are counted (a variable that cannot change stays).
template <class MATCHES> int ACF_MANAGER::remove_all_assignments_that(MATCHES const& matches) {
    ASSIGNMENT_LIST all;
    get_all_assignments(&all, false);
    int removed = 0;
    for (ACF_ASSIGNMENT* asgn : all) {
        if (!ACF_REQUIRE(asgn != NULL)) {
            continue;
        }
        // Assignments already removed are skipped so they are not removed or counted twice.
        if (asgn->is_removed() || !matches(asgn)) {
            continue;
        }
        asgn->remove();
        if (asgn->is_removed()) {
            get_storage()->add_assignment_to_changed_list(asgn);
            ++removed;
        }
    }
    return removed;
}

int ACF_MANAGER::remove_all_assignments_with_argument(ACF_ARGUMENT_TYPE_ENUM argument,
                                                      char const* value) {
    // With no write lock or a NONE argument, nothing is removed and 0 is returned.
    if (argument == ACF_ARGUMENT_TYPE_NONE || !is_write_locked()) {
        return 0;
    }
    // An empty or null value removes every assignment that has the argument, whatever it holds.
    // Otherwise case follows the argument's trait: for example, value "X" removes a held "x" only
    // when the argument is not case sensitive.
    bool any_value = gen_is_empty_string(value);
    return remove_all_assignments_that([&](ACF_ASSIGNMENT const* asgn) {
        return asgn->does_argument_exist(argument) &&
               (any_value ||
                argument_value_matches(argument, asgn->get_argument_value(argument), value));
    });
}

int ACF_MANAGER::remove_all_assignments_in_section(char const* section_id, char const* entity) {
    // The section id is compared without case and the entity with case. For example, "Main"
    // matches a held "main", but entity "E1" does not match "e1".
    if (gen_is_empty_string(section_id) || !is_write_locked()) {
        return 0;
    }
    // An empty or null entity matches any entity, including assignments with no entity. A given
    // entity never matches an assignment whose entity is null.
    bool any_entity = gen_is_empty_string(entity);
    return remove_all_assignments_that([&](ACF_ASSIGNMENT const* asgn) {
        char const* held_section = asgn->get_section_identifier();
        if (gen_is_empty_string(held_section) || gen_stricmp(held_section, section_id) != 0) {
            return false;
        }
        char const* held_entity = asgn->get_entity_name();
        return any_entity || (held_entity != nullptr && std::strcmp(held_entity, entity) == 0);
    });
}
