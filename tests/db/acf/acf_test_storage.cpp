/*
 * Implements the recording test store. Each overridden call appends its name and arguments to
 * `calls`, booleans written as 1 or 0, and answers from the public fields the test filled in.
 * Queries that carry an input record go through record_query, which also keeps a copy of that
 * record and the file-category filter at that moment. Read and write locks share one counter, and
 * every granted lock and every unlock that actually releases runs reset_filters while the counter
 * is still above zero. Filter setters take effect only under a lock. Assignments in the
 * non-project list are owned and deleted here, while every other list holds pointers the test
 * keeps.
 */
#include "acf_test_storage.h"

#include "acf_assignment.h"
#include "acf_revision_manager.h"

namespace {

// Joins the flags with commas, each as 1 or 0, so flags({true, false, true}) gives "1,0,1" and a
// single flag gives just "1" or "0". The comma goes before every value except the first.
std::string flags(std::initializer_list<bool> values) {
    std::string text;
    for (bool value : values) {
        text += text.empty() ? "" : ",";
        text += value ? "1" : "0";
    }
    return text;
}

} // namespace

ACF_TEST_STORAGE::ACF_TEST_STORAGE() = default;

// The store owns what sits in non_project_list, whether it came through
// add_assignment_to_non_proj_list or through the pointer from get_non_project_asgn_coll, so each
// entry is deleted here. The pointers in the other lists are not deleted.
ACF_TEST_STORAGE::~ACF_TEST_STORAGE() {
    for (ACF_ASSIGNMENT* asgn : non_project_list) {
        delete asgn;
    }
}

void ACF_TEST_STORAGE::record(std::string call) {
    calls.push_back(std::move(call));
}

// Records the call, then replaces last_query with a copy of the input record, or leaves it empty
// when the caller passed null, so a record from an earlier query never survives. The file-category
// filter is sampled at the same moment, so a test can check which filter was in force when the
// query ran.
void ACF_TEST_STORAGE::record_query(std::string call, ACF_MGR_INPUT_PARAMETERS* input_parameters) {
    record(std::move(call));
    last_query.reset();
    if (input_parameters != nullptr) {
        last_query = std::make_unique<ACF_MGR_INPUT_PARAMETERS>(*input_parameters);
    }
    file_category_at_last_query = file_category_filter;
}

// Appends rather than replaces, so whatever the caller already had in the list stays in front. A
// null target, meaning the caller wants no result list, is skipped.
void ACF_TEST_STORAGE::append(ASSIGNMENT_LIST const& from, ASSIGNMENT_LIST* to) {
    if (to != nullptr) {
        to->insert(to->end(), from.begin(), from.end());
    }
}

// Records only; nothing is taken from the other store.
void ACF_TEST_STORAGE::init_project_parameters_from(ACF_MANAGER_STORAGE const*) {
    record("init_project_parameters_from()");
}

// The manager is kept without ownership, and each granted lock calls its synchronize().
void ACF_TEST_STORAGE::set_revision_manager(ACF_REVISION_MANAGER* manager) {
    record("set_revision_manager()");
    revision_manager = manager;
}

// Never reports itself as null.
bool ACF_TEST_STORAGE::is_null() const {
    return false;
}
// The name and path getters return c_str() of the matching fields, valid until the test assigns
// that field again, and none of them is recorded.
char const* ACF_TEST_STORAGE::get_project_path() const {
    return project_path.c_str();
}
char const* ACF_TEST_STORAGE::get_project_name() const {
    return project_name.c_str();
}
char const* ACF_TEST_STORAGE::get_project_full_path() const {
    return project_full_path.c_str();
}
char const* ACF_TEST_STORAGE::get_active_revision_name() const {
    return revision_name.c_str();
}
char const* ACF_TEST_STORAGE::get_active_revision_path() const {
    return revision_path.c_str();
}

// The posting choice is stored before the refusal check, so a refused lock still changes
// post_messages. The lock is refused while a write lock or any read lock is held, so it never
// nests. The count is raised before reset_filters because reset_filters does nothing without a
// lock. For post true, a granted lock therefore records write_lock(1), then reset_filters(), then
// whatever the revision manager's synchronize() leads to.
bool ACF_TEST_STORAGE::write_lock(bool post) {
    record("write_lock(" + flags({post}) + ")");
    post_messages = post;
    if (m_write_locked || m_lock_count != 0) {
        return false;
    }
    ++m_lock_count;
    m_write_locked = true;
    reset_filters();
    if (revision_manager != nullptr) {
        revision_manager->synchronize();
    }
    return true;
}

// Only a held write lock is released; otherwise the call is just recorded. Filters are reset while
// the count is still 1, so that reset_filters takes effect, and only then does the count drop to
// 0.
void ACF_TEST_STORAGE::write_unlock() {
    record("write_unlock()");
    if (m_write_locked) {
        reset_filters();
        --m_lock_count;
        m_write_locked = false;
    }
}

// Both conditions must hold; a granted write lock always sets the flag and a count of 1 together.
bool ACF_TEST_STORAGE::is_write_locked() const {
    return m_write_locked && m_lock_count > 0;
}

// Refused only under a write lock, and read locks nest, each one raising the count by one. Unlike
// write_lock, post_messages changes only when the lock is granted. As in write_lock, the count
// rises before reset_filters so that the reset applies, and then the revision manager, if one is
// set, is synchronized.
bool ACF_TEST_STORAGE::read_lock(bool post) {
    record("read_lock(" + flags({post}) + ")");
    if (m_write_locked) {
        return false;
    }
    ++m_lock_count;
    post_messages = post;
    reset_filters();
    if (revision_manager != nullptr) {
        revision_manager->synchronize();
    }
    return true;
}

// While a write lock is held this only records, so a read unlock can't take away the write lock's
// count. At count zero it also only records, so the unsigned count never wraps. Filters are reset
// before the decrement, while the store is still locked.
void ACF_TEST_STORAGE::read_unlock() {
    record("read_unlock()");
    if (!m_write_locked && m_lock_count > 0) {
        reset_filters();
        --m_lock_count;
    }
}

// Also true under the write lock, since that lock holds the count at 1.
bool ACF_TEST_STORAGE::is_read_locked() const {
    return m_lock_count > 0;
}

// Needs no lock and answers synchronize_answer on every call.
bool ACF_TEST_STORAGE::synchronize() {
    record("synchronize()");
    return synchronize_answer;
}

bool ACF_TEST_STORAGE::have_any_assignments_of_category_type_changed(ACF_CATEGORY_TRAIT_TYPE_ENUM,
                                                                     long) {
    record("have_any_assignments_of_category_type_changed()");
    return false;
}

// Answers 0 on every call, because nothing in the store tracks file times.
long ACF_TEST_STORAGE::get_latest_actual_time_of_files() {
    record("get_latest_actual_time_of_files()");
    return 0;
}

bool ACF_TEST_STORAGE::is_read_only(bool post) {
    record("is_read_only(" + flags({post}) + ")");
    return false;
}

bool ACF_TEST_STORAGE::have_any_files_changed() {
    record("have_any_files_changed()");
    return false;
}

long ACF_TEST_STORAGE::get_latest_change_time_of_feature(ACF_FEATURE_TYPE_ENUM) {
    record("get_latest_change_time_of_feature()");
    return 0;
}

// Each filter setter records the call every time but stores the value only under a read or write
// lock, and returns whether it did. With no lock, the earlier value stays and false is returned.
bool ACF_TEST_STORAGE::set_family_filter(DEV_FAMILY_ENUM family) {
    record("set_family_filter()");
    if (locked()) {
        family_filter = family;
    }
    return locked();
}

bool ACF_TEST_STORAGE::set_variable_trait_filter(ACF_VARIABLE_TRAIT_TYPE_ENUM trait) {
    record("set_variable_trait_filter()");
    if (locked()) {
        variable_trait_filter = trait;
    }
    return locked();
}

bool ACF_TEST_STORAGE::set_category_trait_filter(ACF_CATEGORY_TRAIT_TYPE_ENUM trait) {
    record("set_category_trait_filter()");
    if (locked()) {
        category_trait_filter = trait;
    }
    return locked();
}

bool ACF_TEST_STORAGE::set_ase_category_filter(ASE_CATEGORY_ENUM category) {
    record("set_ase_category_filter()");
    if (locked()) {
        ase_category_filter = category;
    }
    return locked();
}

bool ACF_TEST_STORAGE::set_file_category_filter(ACF_FILE_CATEGORY_ENUM category) {
    record("set_file_category_filter()");
    if (locked()) {
        file_category_filter = category;
    }
    return locked();
}

bool ACF_TEST_STORAGE::set_section_category_filter(ACF_CATEGORY_SECTION_TYPE_ENUM section) {
    record("set_section_category_filter()");
    if (locked()) {
        section_category_filter = section;
    }
    return locked();
}

// The flag also appears in the record, for example set_allow_ignored_assignments_filter(1).
bool ACF_TEST_STORAGE::set_allow_ignored_assignments_filter(bool allow) {
    record("set_allow_ignored_assignments_filter(" + flags({allow}) + ")");
    if (locked()) {
        allow_ignored = allow;
    }
    return locked();
}

// Without a lock nothing changes and false is returned, which is why the lock methods raise the
// count first. Every filter, allow_ignored included, returns to its starting value, while
// transient_mode and need_to_reopen are left alone.
bool ACF_TEST_STORAGE::reset_filters() {
    record("reset_filters()");
    if (!locked()) {
        return false;
    }
    family_filter = DEV_FAMILY_GENERIC;
    variable_trait_filter = ACF_VARIABLE_TRAIT_TYPE_ENUM(0);
    category_trait_filter = ACF_CATEGORY_TRAIT_TYPE_GENERIC;
    ase_category_filter = ASE_CATEGORY_NONE;
    file_category_filter = ACF_FILE_CATEGORY_NONE;
    section_category_filter = ACF_CATEGORY_SECTION_TYPE_MAX;
    allow_ignored = false;
    return true;
}

// Answers assignment_answer whatever the query. For example, is_global true, is_freeform false and
// use_defaults true record get_assignment(1,0,1).
ACF_ASSIGNMENT* ACF_TEST_STORAGE::get_assignment(ACF_MGR_INPUT_PARAMETERS* input_parameters,
                                                 bool is_global, bool is_freeform,
                                                 bool use_defaults) {
    record_query("get_assignment(" + flags({is_global, is_freeform, use_defaults}) + ")",
                 input_parameters);
    return assignment_answer;
}

// Nine flags are recorded in parameter order, the fifth being whether a changed list was passed.
// So a call with only is_global and mark_changed set, plus a list, records
// set_assignment(0,1,0,1,1,0,0,0,0). set_reports_changed goes into the caller's list, but the
// store's own changed_list and modified stay as they are.
ACF_ASSIGNMENT* ACF_TEST_STORAGE::set_assignment(ACF_MGR_INPUT_PARAMETERS* input_parameters,
                                                 bool from_defaults, bool is_global,
                                                 bool is_freeform, bool mark_changed,
                                                 ASSIGNMENT_LIST* changed, bool check_legality,
                                                 bool reader_flag_a, bool reader_flag_b,
                                                 bool skip_fixed_check) {
    record_query("set_assignment(" +
                     flags({from_defaults, is_global, is_freeform, mark_changed, changed != nullptr,
                            check_legality, reader_flag_a, reader_flag_b, skip_fixed_check}) +
                     ")",
                 input_parameters);
    append(set_reports_changed, changed);
    return set_answer;
}

// Appends coll_answer to coll, or skips that when coll is null.
void ACF_TEST_STORAGE::get_assignment_coll(ACF_MGR_INPUT_PARAMETERS* input_parameters,
                                           bool is_global, bool is_freeform, ASSIGNMENT_LIST* coll,
                                           bool use_defaults) {
    record_query("get_assignment_coll(" + flags({is_global, is_freeform, use_defaults}) + ")",
                 input_parameters);
    append(coll_answer, coll);
}

// colls is dereferenced, so it must not be null. Its old content is replaced by one copy of
// coll_answer per section id, so three ids give three equal lists. The record shows only the count
// of ids.
void ACF_TEST_STORAGE::get_global_assignment_colls(ACF_MGR_INPUT_PARAMETERS* input_parameters,
                                                   std::vector<std::string> const& section_ids,
                                                   std::vector<ASSIGNMENT_LIST>* colls) {
    record_query("get_global_assignment_colls(" + std::to_string(section_ids.size()) + ")",
                 input_parameters);
    colls->assign(section_ids.size(), coll_answer);
}

bool ACF_TEST_STORAGE::remove_global_assignment(ACF_MGR_INPUT_PARAMETERS* input_parameters) {
    record_query("remove_global_assignment()", input_parameters);
    return remove_answer;
}

// Each query is copied into the loop variable and then recorded, so the call appears once per
// query and last_query ends as the last one. An empty vector records nothing, leaves last_query as
// it was and answers false even when remove_answer is true.
bool ACF_TEST_STORAGE::remove_global_assignments(
    std::vector<ACF_MGR_INPUT_PARAMETERS> const& queries) {
    for (ACF_MGR_INPUT_PARAMETERS query : queries) {
        record_query("remove_global_assignments()", &query);
    }
    return remove_answer && !queries.empty();
}

bool ACF_TEST_STORAGE::remove_instance_assignment(ACF_MGR_INPUT_PARAMETERS* input_parameters) {
    record_query("remove_instance_assignment()", input_parameters);
    return remove_answer;
}

bool ACF_TEST_STORAGE::remove_freeform_assignment(ACF_MGR_INPUT_PARAMETERS* input_parameters) {
    record_query("remove_freeform_assignment()", input_parameters);
    return remove_answer;
}

bool ACF_TEST_STORAGE::remove_assignment(ACF_MGR_INPUT_PARAMETERS* input_parameters) {
    record_query("remove_assignment()", input_parameters);
    return remove_answer;
}

// This overload returns nothing and appends removed_answer to removed when a list is given.
void ACF_TEST_STORAGE::remove_assignment(ACF_MGR_INPUT_PARAMETERS* input_parameters, bool is_global,
                                         bool is_freeform, ASSIGNMENT_LIST* removed) {
    record_query("remove_assignment(" + flags({is_global, is_freeform}) + ")", input_parameters);
    append(removed_answer, removed);
}

void ACF_TEST_STORAGE::remove_all_assignments_of_ase_category(ASE_CATEGORY_ENUM category,
                                                              ASSIGNMENT_LIST* removed) {
    // The category is recorded as its number. This and the other bulk removals go through record,
    // not record_query, so last_query is left as it was.
    record("remove_all_assignments_of_ase_category(" + std::to_string(category) + ")");
    append(removed_answer, removed);
}

void ACF_TEST_STORAGE::remove_all_assignments_of_type(ACF_VARIABLE_TYPE_ENUM type,
                                                      ASSIGNMENT_LIST* removed, bool global,
                                                      bool instance) {
    record("remove_all_assignments_of_type(" + std::to_string(type) + "," +
           flags({global, instance}) + ")");
    append(removed_answer, removed);
}

// Null names are recorded as null, for example remove_instance_assignments(null,pin_a).
void ACF_TEST_STORAGE::remove_instance_assignments(char const* to, char const* from,
                                                   ASSIGNMENT_LIST* removed) {
    record(std::string("remove_instance_assignments(") + (to ? to : "null") + "," +
           (from ? from : "null") + ")");
    append(removed_answer, removed);
}

void ACF_TEST_STORAGE::get_all_assignments(ASSIGNMENT_LIST* coll, bool include_removed, bool global,
                                           bool instance, bool freeform) {
    record("get_all_assignments(" + flags({include_removed, global, instance, freeform}) + ")");
    append(coll_answer, coll);
}

// All three checks record the same is_legal() entry, so the call list alone can't tell them apart.
bool ACF_TEST_STORAGE::is_legal_global_assignment(ACF_MGR_INPUT_PARAMETERS* input_parameters) {
    return is_legal(input_parameters, true, false);
}

bool ACF_TEST_STORAGE::is_legal_instance_assignment(ACF_MGR_INPUT_PARAMETERS* input_parameters) {
    return is_legal(input_parameters, false, false);
}

bool ACF_TEST_STORAGE::is_legal_freeform_assignment(ACF_MGR_INPUT_PARAMETERS* input_parameters) {
    return is_legal(input_parameters, false, true);
}

// Freeform wins over global, so is_global and is_freeform both true look up "freeform", and both
// false look up "instance". The answer is whether that kind is in legal_kinds.
bool ACF_TEST_STORAGE::is_legal(ACF_MGR_INPUT_PARAMETERS* input_parameters, bool is_global,
                                bool is_freeform) {
    record_query("is_legal()", input_parameters);
    return legal_kinds.count(is_freeform ? "freeform" : is_global ? "global" : "instance") != 0;
}

// Not recorded; answers whatever the test put in last_error_status.
int ACF_TEST_STORAGE::get_last_error_status() {
    return last_error_status;
}

// Recorded with the name and posting flag, and answers null without making an assignment.
ACF_ASSIGNMENT* ACF_TEST_STORAGE::change_top_level_entity(char const* name, bool post) {
    record(std::string("change_top_level_entity(") + (name ? name : "null") + "," + flags({post}) +
           ")");
    return nullptr;
}

void ACF_TEST_STORAGE::get_list_of_current_entities(STRING_LIST*) {
    record("get_list_of_current_entities()");
}

void ACF_TEST_STORAGE::get_list_of_section_identifiers(ACF_CATEGORY_SECTION_TYPE_ENUM, STRING_LIST*,
                                                       std::string const&) {
    record("get_list_of_section_identifiers()");
}

// found is overwritten with a default-constructed value, so it must not be null.
void ACF_TEST_STORAGE::get_section_assignments(ACF_CATEGORY_SECTION_TYPE_ENUM,
                                               ACF_SECTION_ASSIGNMENTS* found) {
    record("get_section_assignments()");
    *found = ACF_SECTION_ASSIGNMENTS();
}

bool ACF_TEST_STORAGE::check_if_assignments_exist_for_section(ACF_CATEGORY_SECTION_TYPE_ENUM,
                                                              char const*) {
    record("check_if_assignments_exist_for_section()");
    return false;
}

// Answers write_files_answer, and neither modified nor changed_list is cleared.
bool ACF_TEST_STORAGE::write_files_to_disk(bool write_project_file, bool forced) {
    record("write_files_to_disk(" + flags({write_project_file, forced}) + ")");
    return write_files_answer;
}

// Always answers false and leaves the options untouched.
bool ACF_TEST_STORAGE::read_file_from_disk(char const* file_name, bool need_write_lock,
                                           ACF_READ_FILE_OPTIONS&) {
    record(std::string("read_file_from_disk(") + (file_name ? file_name : "null") + "," +
           flags({need_write_lock}) + ")");
    return false;
}

// Not recorded. Whatever the caller pushes through this pointer becomes owned and is deleted with
// the store.
ACF_MANAGER_STORAGE::ASSIGNMENT_LIST* ACF_TEST_STORAGE::get_non_project_asgn_coll() {
    return &non_project_list;
}

// Deletes before clearing, so the destructor doesn't meet the same pointers again.
void ACF_TEST_STORAGE::clear_non_project_asgn_coll() {
    record("clear_non_project_asgn_coll()");
    for (ACF_ASSIGNMENT* asgn : non_project_list) {
        delete asgn;
    }
    non_project_list.clear();
}

// Either the flag or a non-empty change list counts, so clear_is_modified alone leaves this true
// while changed_list holds entries.
bool ACF_TEST_STORAGE::is_modified() {
    return modified || !changed_list.empty();
}

ACF_MANAGER_STORAGE::ASSIGNMENT_ITER ACF_TEST_STORAGE::get_change_list_begin_iter() {
    return changed_list.begin();
}

ACF_MANAGER_STORAGE::ASSIGNMENT_ITER ACF_TEST_STORAGE::get_change_list_end_iter() {
    return changed_list.end();
}

void ACF_TEST_STORAGE::remove_assignment_from_changed_list(ACF_ASSIGNMENT* asgn) {
    record("remove_assignment_from_changed_list()");
    changed_list.remove(asgn);
}

// Adds without checking for duplicates. is_modified turns true through the non-empty list, while
// modified itself stays false.
void ACF_TEST_STORAGE::add_assignment_to_changed_list(ACF_ASSIGNMENT* asgn) {
    record("add_assignment_to_changed_list()");
    changed_list.push_back(asgn);
}

// The record carries the count, so two assignments give add_assignments_to_changed_list(2).
void ACF_TEST_STORAGE::add_assignments_to_changed_list(ASSIGNMENT_LIST const& assignments) {
    record("add_assignments_to_changed_list(" + std::to_string(assignments.size()) + ")");
    changed_list.insert(changed_list.end(), assignments.begin(), assignments.end());
}

// Clears both things that is_modified reads, so it answers false afterwards.
void ACF_TEST_STORAGE::clear_changed_list() {
    record("clear_changed_list()");
    changed_list.clear();
    modified = false;
}

ACF_MANAGER_STORAGE::ASSIGNMENT_ITER ACF_TEST_STORAGE::get_assignment_defaults_begin_iter() {
    return defaults_list.begin();
}

ACF_MANAGER_STORAGE::ASSIGNMENT_ITER ACF_TEST_STORAGE::get_assignment_defaults_end_iter() {
    return defaults_list.end();
}

// Enums are recorded as numbers and a null section id as null. The answer points into the defaults
// map and stays valid until that entry is changed or erased.
char const* ACF_TEST_STORAGE::get_default_value_for_variable(ACF_VARIABLE_TYPE_ENUM type,
                                                             char const* section_id,
                                                             bool has_entity,
                                                             DEV_FAMILY_ENUM family) {
    record("get_default_value_for_variable(" + std::to_string(type) + "," +
           (section_id ? section_id : "null") + "," + flags({has_entity}) + "," +
           std::to_string(family) + ")");
    auto found = defaults.find(type);
    return found == defaults.end() ? nullptr : found->second.c_str();
}

ACF_ASSIGNMENT* ACF_TEST_STORAGE::set_top_level_entity_assignment(char const* name) {
    record(std::string("set_top_level_entity_assignment(") + (name ? name : "null") + ")");
    return nullptr;
}

void ACF_TEST_STORAGE::handle_version_change(char const* old_version, char const* new_version) {
    record(std::string("handle_version_change(") + (old_version ? old_version : "null") + "," +
           (new_version ? new_version : "null") + ")");
}

// The call is recorded even for null, which is not stored; a stored pointer is owned from here on.
void ACF_TEST_STORAGE::add_assignment_to_non_proj_list(ACF_ASSIGNMENT* asgn) {
    record("add_assignment_to_non_proj_list()");
    if (asgn != nullptr) {
        non_project_list.push_back(asgn);
    }
}

void ACF_TEST_STORAGE::add_comment_line(char const* text, char const* file_name) {
    record(std::string("add_comment_line(") + (text ? text : "null") + "," +
           (file_name ? file_name : "null") + ")");
}

void ACF_TEST_STORAGE::move_assignment_to_end_of_coll(ACF_ASSIGNMENT*) {
    record("move_assignment_to_end_of_coll()");
}

// Shares write_files_answer with write_files_to_disk.
bool ACF_TEST_STORAGE::write_revision_file_using_file_category_model() {
    record("write_revision_file_using_file_category_model()");
    return write_files_answer;
}

void ACF_TEST_STORAGE::get_list_of_include_files(STRING_LIST*) {
    record("get_list_of_include_files()");
}

bool ACF_TEST_STORAGE::is_assignment_deleted(ACF_ASSIGNMENT*) {
    record("is_assignment_deleted()");
    return false;
}

// Answers false and changes nothing.
bool ACF_TEST_STORAGE::set_default_status(ACF_ASSIGNMENT*, bool is_default) {
    record("set_default_status(" + flags({is_default}) + ")");
    return false;
}

bool ACF_TEST_STORAGE::is_project_open() const {
    return project_open;
}

void ACF_TEST_STORAGE::replace_tdf_with_tsf_value(ACF_ASSIGNMENT*) {
    record("replace_tdf_with_tsf_value()");
}

void ACF_TEST_STORAGE::display_post_messages() {
    record("display_post_messages()");
}

bool ACF_TEST_STORAGE::get_transient_assignments_mode() const {
    return transient_mode;
}

// The setter records the new mode; the getter does not.
void ACF_TEST_STORAGE::set_transient_assignments_mode(bool transient) {
    record("set_transient_assignments_mode(" + flags({transient}) + ")");
    transient_mode = transient;
}

bool ACF_TEST_STORAGE::supports_tcl() const {
    return false;
}
DEV_PART_ENUM ACF_TEST_STORAGE::get_project_part_enum() const {
    return project_part;
}
DEV_FAMILY_ENUM ACF_TEST_STORAGE::get_project_family_enum() const {
    return project_family;
}

std::string const& ACF_TEST_STORAGE::get_top_level_entity_name() const {
    return top_level_entity_name;
}

bool ACF_TEST_STORAGE::get_allow_ignored_assignments() const {
    return allow_ignored;
}

// Records only; no state keeps the choice.
void ACF_TEST_STORAGE::set_write_header_comments(bool write) {
    record("set_write_header_comments(" + flags({write}) + ")");
}

// Records only, like set_write_header_comments.
void ACF_TEST_STORAGE::set_add_messages_to_post_list(bool collect) {
    record("set_add_messages_to_post_list(" + flags({collect}) + ")");
}

// Clears the flag alone. changed_list stays, so is_modified may still be true.
void ACF_TEST_STORAGE::clear_is_modified() {
    record("clear_is_modified()");
    modified = false;
}

// Records only; changed_list and modified stay as they were.
void ACF_TEST_STORAGE::drop_unwritten_changes() {
    record("drop_unwritten_changes()");
}

bool ACF_TEST_STORAGE::get_need_to_reopen_revision() const {
    return need_to_reopen;
}

void ACF_TEST_STORAGE::set_need_to_reopen_revision(bool reopen) {
    record("set_need_to_reopen_revision(" + flags({reopen}) + ")");
    need_to_reopen = reopen;
}

// Reads file_category_filter itself, so it reports the last filter set by either setter or by a
// reset.
ACF_FILE_CATEGORY_ENUM ACF_TEST_STORAGE::get_file_category_enum() const {
    return file_category_filter;
}

// Writes the filter directly, with no lock check and no record. The next granted lock or releasing
// unlock puts it back to ACF_FILE_CATEGORY_NONE.
void ACF_TEST_STORAGE::set_file_category_enum(ACF_FILE_CATEGORY_ENUM category) {
    file_category_filter = category;
}
