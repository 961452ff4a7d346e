// Reading files into a revision store: the dispatch by file type, the store's
// side of the settings files of Tcl set commands (whose lines the reader of
// formats/acf_settings_file_reader.h walks), with the top-level entity and
// library paths they imply, and the older sectioned files.
#include "store/acf_manager_storage_real.h"

#include "acf_assignment.h"
#include "acf_file_categories.h"
#include "acf_internal_error.h"
#include "acf_manager_reader.h"
#include "acf_msgs.h"
#include "acf_revision_manager.h"
#include "acf_table.h"
#include "formats/acf_csv_reader.h"
#include "formats/acf_file_checks.h"
#include "formats/acf_old_project_files.h"
#include "formats/acf_settings_file_reader.h"
#include "formats/acf_settings_lines.h"
#include "mem_manager.h"
#include "records/acf_asgn_storage.h"
#include "records/acf_assignment_factory.h"

#include "suite/fileio/fio.h"
#include "suite/general/gen.h"

#include <cstring>

MEM_UNIT_INITIALIZER(ACF);

namespace {
// Scoped: the store reads a settings script in tsf mode.
class READ_TSF_MODE {
public:
    // Only the TSF bit is set here and only that bit is cleared later, atomically, so other mode
    // bits changed in between are kept.
    explicit READ_TSF_MODE(std::atomic<uint8_t>& mode) : m_mode(mode) {
        m_mode.fetch_or(ACF_MANAGER_STORAGE_REAL::MODE_READ_TSF);
    }
    ~READ_TSF_MODE() {
        m_mode.fetch_and(static_cast<uint8_t>(~ACF_MANAGER_STORAGE_REAL::MODE_READ_TSF));
    }
    READ_TSF_MODE(READ_TSF_MODE const&) = delete;
    READ_TSF_MODE& operator=(READ_TSF_MODE const&) = delete;

private:
    std::atomic<uint8_t>& m_mode;
};

// How a line read into the collection is set: as read, into a new assignment.
ACF_SET_ASSIGNMENT_OPTIONS set_options_of_read_line(ACF_READ_FILE_OPTIONS const& options,
                                                    bool is_global, bool is_freeform) {
    // The global and freeform choices come from the line. mark_changed and the list of changed
    // assignments come from the read options. always_new and equal_value_takes_default_status are
    // set the same way for every read line.
    ACF_SET_ASSIGNMENT_OPTIONS set;
    set.is_global = is_global;
    set.is_freeform = is_freeform;
    set.mark_changed = options.mark_changed;
    set.changed = options.assignments;
    set.always_new = true;
    set.equal_value_takes_default_status = true;
    return set;
}

// Scoped: the assignments a read sets borrow the texts of the lines they come
// from, which go from the reader to the collection when the read ends, however
// it ends (and are let go there when the collection is no longer the one the
// read began in, or nothing borrows them).
class BORROWED_READ_TEXTS {
public:
    // Only a read that keeps what it reads (`keeping`) lends its texts.
    BORROWED_READ_TEXTS(ACF_MANAGER_READER& reader, ACF_ASGN_STORAGE* const& collection,
                        bool keeping)
        : m_reader(reader), m_collection(collection),
          m_read(keeping && collection != nullptr ? collection->begin_read_texts() : 0) {}
    // m_read is 0 when nothing was lent (a check, a read without merge, or no collection), and
    // then nothing is handed over. The collection is read through a reference to the store's
    // pointer, so the test sees the store's collection as it is when the read ends.
    ~BORROWED_READ_TEXTS() {
        if (m_read != 0 && m_collection != nullptr) {
            m_collection->keep_read_texts(m_read, m_reader.take_texts());
        }
    }
    BORROWED_READ_TEXTS(BORROWED_READ_TEXTS const&) = delete;
    BORROWED_READ_TEXTS& operator=(BORROWED_READ_TEXTS const&) = delete;

    // The assignment set from this line points at the line's texts.
    void borrow(ACF_ASSIGNMENT* asgn, ACF_MGR_ASGN_LINE const& line) {
        // With no collection, the command text is set on the assignment directly and no other text
        // is lent.
        if (m_collection == nullptr) {
            asgn->set_variable_original_tcl_command_from_file(line.get_text());
            return;
        }
        ACF_ASGN_READ_TEXTS texts;
        texts.command = line.get_text();
        texts.name = line.get_name();
        texts.value = line.get_value();
        texts.from = line.get_from();
        texts.to = line.get_to();
        m_collection->borrow_read_texts(asgn, m_read, texts);
    }

private:
    ACF_MANAGER_READER& m_reader;
    ACF_ASGN_STORAGE* const& m_collection; // the store's current collection
    // The handle from begin_read_texts; 0 means this read is not lending.
    uint32_t m_read;
};
} // namespace

bool ACF_MANAGER_STORAGE_REAL::read_file_from_disk(char const* file_name, bool need_write_lock,
                                                   ACF_READ_FILE_OPTIONS& options) {
    // Cleared first so that a status left from an earlier call does not survive this read.
    m_last_error_status = 0;
    if (!may_change(need_write_lock)) {
        return false;
    }
    // The TSF bit stays on for the whole read and is cleared on every return path by the
    // destructor.
    READ_TSF_MODE in_tsf_mode(m_mode);
    return internal_read_file_from_disk(file_name, false, options);
}

bool ACF_MANAGER_STORAGE_REAL::internal_read_file_from_disk(char const* file_name, bool check_only,
                                                            ACF_READ_FILE_OPTIONS& options) {
    if (!ACF_REQUIRE(file_name != NULL)) {
        return false;
    }
    // A missing file is reported only when the options ask for posting, with line -1 so the
    // message names no line. The read fails either way.
    if (!acf_file_exists(file_name)) {
        if (options.post) {
            m_last_error_status =
                post_error_message(ACF_REVISION_MANAGER::FILE_CANNOT_BE_OPENED, file_name, -1,
                                   nullptr, nullptr, nullptr, false);
        }
        return false;
    }
    // Assignments kept from other files outside the project are cleared only when this read keeps
    // free-standing assignments and asks for the clear, and this happens before the file type is
    // examined.
    if (options.keep_free_standing && options.clear_non_project) {
        clear_non_project_asgn_coll();
    }
    // The count is taken before the read, so the check below sees only the unreadable scripts that
    // this read met.
    size_t const unreadable_scripts = m_unreadable_scripts;
    bool read = false;
    switch (fio_get_extension_type(file_name)) {
    case FIO_EXTENSION_TYPE_CSV:
    case FIO_EXTENSION_TYPE_TCSV:
        read = internal_read_csv_settings_file_from_disk(file_name, check_only, options);
        break;
    case FIO_EXTENSION_TYPE_OLD_PROJECT:
    case FIO_EXTENSION_TYPE_PSF:
    case FIO_EXTENSION_TYPE_CSF:
    case FIO_EXTENSION_TYPE_SSF:
    case FIO_EXTENSION_TYPE_ESF:
        read = internal_read_legacy_settings_file_from_disk(file_name, check_only, options);
        break;
    case FIO_EXTENSION_TYPE_TDF:
    case FIO_EXTENSION_TYPE_TSF:
        read = internal_read_modern_settings_file_from_disk(file_name, check_only, options);
        break;
    default:
        m_last_error_status = post_error_message(ACF_REVISION_MANAGER::UNKNOWN_FILE_EXTENSION,
                                                 file_name, 1, nullptr, nullptr, nullptr, false);
        return false;
    }
    // A script or IP file that the settings name and that cannot be read (it
    // was named with the reason) fails the read as the settings file's own
    // read error would: what it sets would be missing.
    if (m_unreadable_scripts != unreadable_scripts) {
        m_last_error_status = ACF_REVISION_MANAGER::FILE_CANNOT_BE_OPENED;
        return false;
    }
    return read;
}

void ACF_MANAGER_STORAGE_REAL::report_unreadable_file(char const* file_name,
                                                      std::string const& reason) {
    // Sets FILE_CANNOT_BE_OPENED even when posting is off and the warning is dropped.
    post_with_reason(MSG_ACF::W::PROJECT_FILE_DOES_NOT_EXIST(file_name), reason);
    m_last_error_status = ACF_REVISION_MANAGER::FILE_CANNOT_BE_OPENED;
}

// An older sectioned file: what its sections kept is read as one more settings
// file. A file that exists but cannot be read whole fails the read with "can't
// open file" rather than passing for an empty or a shorter one.
bool ACF_MANAGER_STORAGE_REAL::internal_read_legacy_settings_file_from_disk(
    char const* file_name, bool /*check_only*/, ACF_READ_FILE_OPTIONS& options) {
    // The readability check comes before the type check, so an unreadable file fails even when its
    // type has nothing to read.
    ACF_FILE_TYPE_ENUM type = acf_old_file_type_of_extension(fio_get_extension_type(file_name));
    std::string reason;
    if (!acf_old_file_is_readable(file_name, &reason)) {
        report_unreadable_file(file_name, reason);
        return false;
    }
    ASSIGNMENT_LIST read;
    // A file type with no older format behind it reads as nothing and succeeds.
    if (type == ACF_FILE_TYPE_NONE) {
        return true;
    }
    if (!acf_read_old_file_assignments(file_name, type, m_factory, &read)) {
        report_unreadable_file(file_name, "it could not be read");
        return false;
    }
    auto absent_if_empty = [](char const* text) {
        return text != nullptr && *text != '\0' ? text : nullptr;
    };
    for (ACF_ASSIGNMENT* old_asgn : read) {
        if (!ACF_REQUIRE(old_asgn != NULL)) {
            continue;
        }
        ACF_VARIABLE_TYPE_ENUM variable = old_asgn->get_type();
        if (!acf_variable_passes_filter(options.variable_filter, variable)) {
            continue;
        }
        bool freeform = old_asgn->is_freeform();
        bool global = old_asgn->is_global();
        // Only freeform assignments carry a name, and global ones drop from and to. Empty texts
        // become null so they count as absent.
        char const* name = freeform ? absent_if_empty(old_asgn->get_variable_string()) : nullptr;
        char const* value = absent_if_empty(old_asgn->get_unmodified_value(true));
        char const* from = global ? nullptr : absent_if_empty(old_asgn->get_source());
        char const* to = global ? nullptr : absent_if_empty(old_asgn->get_target());
        char const* entity = absent_if_empty(old_asgn->get_entity_name());
        char const* section = absent_if_empty(old_asgn->get_section_identifier());
        char const* comment = absent_if_empty(old_asgn->get_comments());
        bool ignored = old_asgn->is_ignored();
        ACF_ASSIGNMENT* asgn = nullptr;
        // When merging, each old assignment goes through set_assignment like any settings line.
        // The comment and ignored state are applied afterwards because the record does not carry
        // them.
        if (options.merge) {
            m_read_params.reset();
            m_read_params.set_variable_type(variable);
            m_read_params.set_variable_string(name);
            m_read_params.set_value_string(value);
            m_read_params.set_from(from);
            m_read_params.set_to(to);
            m_read_params.set_entity_name(entity);
            m_read_params.set_section_identifier(section);
            // One the revision refuses has had its message; the others go on.
            asgn =
                set_assignment(&m_read_params, set_options_of_read_line(options, global, freeform));
            if (asgn == nullptr) {
                continue;
            }
        } else {
            // Without merge, the assignment is made directly with no set_assignment checks.
            // keep_free_standing_assignment then keeps or frees it.
            asgn = m_factory->create_assignment(variable, name, from, to, value, comment, ignored);
            if (!ACF_REQUIRE(asgn != NULL)) {
                continue;
            }
            asgn->set_entity_name(entity);
            asgn->set_old_section_info(section, nullptr, false);
        }
        if (options.extra_argument != ACF_ARGUMENT_TYPE_NONE) {
            asgn->add_argument(options.extra_argument, options.extra_argument_value.c_str());
        }
        if (options.record_file_names) {
            asgn->set_acf_file_name(file_name);
        }
        asgn->set_comment(comment);
        asgn->set_ignore_status(ignored);
        if (!options.merge) {
            keep_free_standing_assignment(options, asgn);
        }
    }
    // The assignments read from the old file are only sources for the new ones, and all of them
    // are deleted here.
    for (ACF_ASSIGNMENT* old_asgn : read) {
        delete old_asgn;
    }
    return true;
}

bool ACF_MANAGER_STORAGE_REAL::internal_read_csv_settings_file_from_disk(
    char const* file_name, bool /*check_only*/, ACF_READ_FILE_OPTIONS& options) {
    acf_msg_debug("Reading file %s as comma separated value ...", file_name);
    ACF_CSV_READER reader(m_factory);
    bool read = reader.read_file(file_name, this, get_post_messages(), options.merge,
                                 options.keep_free_standing, options.record_file_names,
                                 options.extra_argument, options.extra_argument_value.c_str());
    // A failed CSV read gets UNKNOWN_ERROR, and the store is marked loaded whether or not the read
    // succeeded.
    if (!read) {
        m_last_error_status = ACF_REVISION_MANAGER::UNKNOWN_ERROR;
    }
    set_state(STATE_LOADED, true);
    return read;
}

std::string ACF_MANAGER_STORAGE_REAL::preprocess_read_assignments(ACF_MANAGER_READER* reader,
                                                                  bool merge) {
    if (!ACF_REQUIRE(reader != NULL) || !ACF_REQUIRE(m_asgn_storage != NULL)) {
        return std::string();
    }
    std::vector<ACF_MGR_ASGN_LINE*> const& lines = reader->get_assignment_lines();
    std::string entity_variable = acf_get_variable_user_name(ACF_VARIABLE_TYPE_ROOT);
    // The default entity starts as the store's top-level entity name, or the revision name when
    // that is empty. The first line that sets the top-level entity replaces it; later ones do not.
    std::string default_entity =
        !m_top_level_entity_name.empty() ? m_top_level_entity_name : m_revision_name;

    // First pass: the top-level entity and the library paths.
    bool entity_seen = false;
    bool library_seen = false;
    for (ACF_MGR_ASGN_LINE const* line : lines) {
        if (!acf_line_names_an_assignment(*line)) {
            continue;
        }
        if (!entity_seen && entity_variable == line->get_name()) {
            default_entity = line->get_value();
            entity_seen = true;
        }
        // Library paths are gathered only when merging, with each NONDEFAULT_LIBS or SEARCH_PATH
        // line adding its value.
        if (merge) {
            ACF_VARIABLE_TYPE_ENUM variable = line->get_variable();
            if (variable == ACF_VARIABLE_TYPE_NONDEFAULT_LIBS ||
                variable == ACF_VARIABLE_TYPE_SEARCH_PATH) {
                gen_append_project_library_paths(line->get_value());
                library_seen = true;
            }
        }
    }
    if (merge) {
        // A merged file with no library lines clears the project library paths, so paths from an
        // earlier read do not remain.
        if (!library_seen) {
            gen_set_project_library_paths("");
        }
        // After the entity is set, its stored assignment is marked unchanged, so taking the entity
        // from the file does not show as a change.
        change_top_level_entity(default_entity.c_str(), false);
        ACF_ASSIGNMENT* entity = m_asgn_storage->get_assignment(ACF_VARIABLE_TYPE_ROOT);
        if (entity != nullptr) {
            entity->set_changed_status(false);
        }
    }

    // Second pass: lines that belong to an entity without naming one.
    acf_mark_lines_of_default_entity(lines);
    // The returned entity is what the modern read passes to take_lines.
    return default_entity;
}

// The store's side of the settings-file reader: the collection it sets, the
// free-standing assignments it keeps, the scripts it sources and the messages
// it posts.
class ACF_MANAGER_STORAGE_REAL::SETTINGS_FILE_SINK final : public ACF_SETTINGS_FILE_SINK {
public:
    SETTINGS_FILE_SINK(ACF_MANAGER_STORAGE_REAL& storage, char const* file_name,
                       ACF_READ_FILE_OPTIONS& options, BORROWED_READ_TEXTS& borrowed, bool tcl)
        : m_storage(storage), m_file_name(file_name), m_options(options), m_borrowed(borrowed),
          m_tcl(tcl) {}

    // When merging, a verbatim line is stored on the store with its file. Otherwise it is kept
    // only when comments are asked for, as a free-standing assignment with no variable, tagged
    // with the line's file or, lacking one, the file being read.
    void keep_verbatim_line(ACF_MGR_ASGN_LINE const& line, char const* line_file) override {
        if (m_options.merge) {
            m_storage.add_comment_line(line.get_text(), line_file != nullptr ? line_file : "");
        } else if (m_options.keep_comments) {
            ACF_ASSIGNMENT* comment = m_storage.m_factory->create_assignment(
                ACF_VARIABLE_TYPE_NONE, nullptr, nullptr, nullptr, nullptr, line.get_text(), false);
            comment->set_acf_file_name(line_file != nullptr ? line_file : m_file_name);
            m_storage.keep_free_standing_assignment(m_options, comment);
        }
    }

    // With Tcl, the script is evaluated and its result returned. Without Tcl, the script is added
    // to the collection whether or not it exists, and a missing one fails with
    // INCLUDE_FILE_MISSING and its name as the extra text.
    bool source_script(char const* script, ACF_SETTINGS_LINE_STATUS& status) override {
        if (m_tcl) {
            return m_storage.evaluate_tcl_script(script, ACF_MGR_TCL_MODE_SCRIPT);
        }
        // Without Tcl the script is a settings file of the revision, written back.
        m_storage.add_file_to_collection(script, true);
        if (acf_file_exists(script)) {
            return true;
        }
        status.status = ACF_REVISION_MANAGER::INCLUDE_FILE_MISSING;
        status.extra_text = script;
        return false;
    }

    // is_legal leaves its verdict in m_last_error_status. A refused line hands that status to the
    // reader, except DUPLICATE_FOUND, which lets the line be set.
    bool may_set(ACF_MGR_INPUT_PARAMETERS& record, bool is_global, bool freeform,
                 ACF_SETTINGS_LINE_STATUS& status) override {
        // A duplicate goes on.
        if (m_storage.is_legal(&record, is_global, freeform) ||
            m_storage.m_last_error_status.load() == ACF_REVISION_MANAGER::DUPLICATE_FOUND) {
            return true;
        }
        status.status = m_storage.m_last_error_status.load();
        return false;
    }

    void set_assignment(ACF_MGR_INPUT_PARAMETERS& record, ACF_MGR_ASGN_LINE const& line,
                        ACF_VARIABLE_TYPE_ENUM variable, bool is_global, bool freeform,
                        char const* line_file) override {
        // A null result means set_assignment refused the line, so nothing else is applied.
        ACF_ASSIGNMENT* asgn = m_storage.set_assignment(
            &record, set_options_of_read_line(m_options, is_global, freeform));
        if (asgn == nullptr) {
            return;
        }
        add_extra_argument(asgn);
        if (m_options.record_file_names && line_file != nullptr) {
            asgn->set_acf_file_name(line_file);
        }
        asgn->set_comment(line.get_comment());
        asgn->set_ignore_status(line.test_flag(ACF_MGR_ASGN_LINE::FLAG_DISABLED));
        m_borrowed.borrow(asgn, line);
        // An assignment of the top-level entity is moved to the end of the collection after it is
        // set.
        if (variable == ACF_VARIABLE_TYPE_ROOT) {
            m_storage.m_asgn_storage->move_assignment_to_end_of_coll(asgn);
        }
    }

    // The list is filled only because remove_assignment needs one; its contents are dropped here.
    void remove_assignment(ACF_MGR_INPUT_PARAMETERS& record, bool is_global,
                           bool freeform) override {
        ASSIGNMENT_LIST removed;
        m_storage.remove_assignment(&record, is_global, freeform, &removed);
    }

    bool keep_free_standing(ACF_MGR_ASGN_LINE const& line, ACF_VARIABLE_TYPE_ENUM variable,
                            bool freeform, char const* entity, ARGUMENTS const& arguments,
                            char const* file) override {
        // Builds an assignment kept outside the collection, with the same extra argument, file
        // name and disabled state as a set line. It also takes the line's section identifier,
        // entity, arguments and command text. An argument with an empty value gets null, and false
        // is returned only when the factory gives null.
        bool const disabled = line.test_flag(ACF_MGR_ASGN_LINE::FLAG_DISABLED);
        ACF_ASSIGNMENT* asgn = m_storage.m_factory->create_assignment(
            variable, freeform ? line.get_name() : nullptr, line.get_from(), line.get_to(),
            line.get_value(), line.get_comment(), disabled);
        if (!ACF_REQUIRE(asgn != NULL)) {
            return false;
        }
        add_extra_argument(asgn);
        if (m_options.record_file_names) {
            asgn->set_acf_file_name(file);
        }
        asgn->set_section_identifier(line.get_section_id());
        asgn->set_ignore_status(disabled);
        asgn->set_variable_original_tcl_command_from_file(line.get_text());
        asgn->set_entity_name(entity);
        for (ACF_MGR_ASGN_LINE::ARGUMENT const& argument : arguments) {
            asgn->add_argument(argument.type, argument.value[0] == '\0' ? nullptr : argument.value);
        }
        asgn->set_family_enum();
        m_storage.keep_free_standing_assignment(m_options, asgn);
        return true;
    }

    // What could not be read is not written back.
    void line_rejected() override {
        // Both states are set together, as prepare_to_take_read_lines does when the reader flagged
        // errors.
        m_storage.set_state(STATE_MODIFIED, true);
        m_storage.set_state(STATE_FORCE_WRITE, true);
    }

    // Posted when the read posts; a revision that bypasses a failed open takes
    // every line.
    bool report_line(ACF_SETTINGS_LINE_STATUS const& status, char const* file,
                     ACF_MGR_ASGN_LINE const& line, ACF_MGR_INPUT_PARAMETERS* record) override {
        // With the bypass on, every line is taken and nothing is posted, whatever its status.
        if (m_storage.m_acf_revision_manager != nullptr &&
            m_storage.m_acf_revision_manager->get_bypass_project_open_failure_status()) {
            return true;
        }
        // When the read does not post, or the status is 0, false is returned and nothing is
        // posted.
        if (!m_options.post || status.status == 0) {
            return false;
        }
        // The line's text is the detail, so post_error_message drops it when it equals the rebuilt
        // set command. The line counts as taken only when the returned status is 0, which depends
        // on the row's ending in acf_status_messages.def.
        STATUS kept =
            m_storage.post_error_message(status.status, file, line.get_line_number(), record,
                                         status.extra_text, line.get_text(), true);
        m_storage.m_last_error_status = kept;
        return kept == 0;
    }

private:
    void add_extra_argument(ACF_ASSIGNMENT* asgn) const {
        if (m_options.extra_argument != ACF_ARGUMENT_TYPE_NONE) {
            asgn->add_argument(m_options.extra_argument, m_options.extra_argument_value.c_str());
        }
    }

    ACF_MANAGER_STORAGE_REAL& m_storage;
    // The file being read; it tags comment assignments whose line names no file.
    char const* m_file_name;
    ACF_READ_FILE_OPTIONS& m_options;
    BORROWED_READ_TEXTS& m_borrowed;
    bool m_tcl;
};

bool ACF_MANAGER_STORAGE_REAL::internal_read_modern_settings_file_from_disk(
    char const* file_name, bool check_only, ACF_READ_FILE_OPTIONS& options) {
    ACF_MANAGER_READER reader;
    // Tcl support decides both how the text is read and whether sourced scripts are evaluated or
    // only added to the collection.
    bool const tcl = supports_tcl();
    if (!read_settings_text(reader, file_name, check_only, tcl)) {
        return false;
    }
    std::string default_entity;
    // A check-only read skips preparation, so it changes no library paths or entity and uses an
    // empty default entity.
    if (!check_only) {
        default_entity = prepare_to_take_read_lines(reader, options.merge);
    }
    // Declared after the reader: hands its texts over before the reader goes.
    BORROWED_READ_TEXTS borrowed(reader, m_asgn_storage, !check_only && options.merge);
    SETTINGS_FILE_SINK sink(*this, file_name, options, borrowed, tcl);
    ACF_SETTINGS_READ_MODE mode;
    mode.check_only = check_only;
    mode.merge = options.merge;
    mode.strict = options.strict;
    mode.variable_filter = options.variable_filter;
    bool read = ACF_SETTINGS_FILE_READER(reader, file_name, sink, mode).take_lines(default_entity);
    // Only a merging read that is not a check marks the store loaded.
    if (!check_only && options.merge) {
        set_state(STATE_LOADED, true);
    }
    return read;
}

bool ACF_MANAGER_STORAGE_REAL::read_settings_text(ACF_MANAGER_READER& reader, char const* file_name,
                                                  bool check_only, bool tcl) {
    STRING_LIST included;
    // A failed read is reported with the reader's error text as the reason.
    if (!reader.read_file(file_name, check_only, &included, false, tcl)) {
        report_unreadable_file(file_name, reader.get_read_error());
        return false;
    }
    // Every included file is recorded, and it is also added to the collection only when Tcl is
    // supported.
    for (std::string const& name : included) {
        m_include_files.push_back(name);
        if (tcl) {
            add_file_to_collection(name.c_str(), false);
        }
    }
    std::list<MSG_POST*> reader_messages;
    reader.get_post_messages(&reader_messages);
    // The reader's messages go after any already in the store's post list.
    m_post_list.insert(m_post_list.end(), reader_messages.begin(), reader_messages.end());
    return true;
}

std::string ACF_MANAGER_STORAGE_REAL::prepare_to_take_read_lines(ACF_MANAGER_READER& reader,
                                                                 bool merge) {
    std::vector<ACF_MGR_ASGN_LINE*> const& lines = reader.get_assignment_lines();
    // A dropped assignment or any line flagged as an error marks the store modified and
    // force-write before the lines are taken.
    bool found_errors = reader.is_assignment_dropped();
    for (ACF_MGR_ASGN_LINE const* line : lines) {
        found_errors = found_errors || line->test_flag(ACF_MGR_ASGN_LINE::FLAG_ERROR);
    }
    // When merging, room is reserved for one assignment per read line.
    if (merge && m_asgn_storage != nullptr) {
        m_asgn_storage->reserve(lines.size());
    }
    if (found_errors) {
        // What could not be read is not written back.
        set_state(STATE_MODIFIED, true);
        set_state(STATE_FORCE_WRITE, true);
    }
    return preprocess_read_assignments(&reader, merge);
}

void ACF_MANAGER_STORAGE_REAL::keep_free_standing_assignment(ACF_READ_FILE_OPTIONS& options,
                                                             ACF_ASSIGNMENT* asgn) {
    // The options' list and the non-project list may both take the assignment. When
    // keep_free_standing is off and there is no list, it is deleted, so the caller must not use it
    // afterwards.
    if (options.assignments != nullptr) {
        options.assignments->push_back(asgn);
    }
    if (options.keep_free_standing) {
        add_assignment_to_non_proj_list(asgn);
    } else if (options.assignments == nullptr) {
        delete asgn;
    }
}
