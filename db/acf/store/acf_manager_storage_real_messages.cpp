// The revision store's statuses and their messages, and the queries and the
// general removal, which take the section identifier that counts as the
// legality check does.
#include "store/acf_manager_storage_real.h"

#include "acf_assignment.h"
#include "acf_file_categories.h"
#include "acf_internal_error.h"
#include "acf_msgs.h"
#include "acf_revision_manager.h"
#include "acf_table.h"
#include "catalogue/acf_family_info_mgr.h"
#include "catalogue/acf_legality.h"
#include "mem_manager.h"
#include "records/acf_asgn_storage.h"

#include "suite/general/gen.h"

#include <algorithm>
#include <cstring>
#include <map>

MEM_UNIT_INITIALIZER(ACF);

using STATUS_CODE = ACF_REVISION_MANAGER::ERROR_STATUS;

namespace {
// Error or warning form of a message with both forms.
template <class E_FACTORY, class W_FACTORY>
MSG_POST* either(bool is_error, E_FACTORY e, W_FACTORY w) {
    // Only the chosen factory runs, so the unwanted form is never built. Both results are cast to
    // the common MSG_POST base so that the conditional has a single type.
    return is_error ? static_cast<MSG_POST*>(e()) : static_cast<MSG_POST*>(w());
}

// Whether the record's variable takes its value as an enumeration value.
bool takes_enumeration_value(ACF_MGR_INPUT_PARAMETERS const* params) {
    // A null record or an empty value means there is no enumeration value to check, so the answer
    // is false. params is dereferenced only after this test.
    char const* value = params != nullptr ? params->get_value_string() : nullptr;
    if (gen_is_empty_string(value)) {
        return false;
    }
    ACF_VARIABLE_TYPE_ENUM variable = params->get_variable_type();
    if (acf_get_value_type(variable) != ACF_VALUE_TYPE_ENUM) {
        return false;
    }
    // The value must convert to a known enumeration value and must also be one that this variable
    // accepts. A text that converts to a value from another variable's list still answers false.
    ACF_ENUM_VALUE_ENUM enum_value = acf_user_string_to_enum_type_enum(value);
    return enum_value != ACF_ENUM_VALUE_NONE && acf_is_valid_enum_value(variable, enum_value);
}

// The note of the values a variable takes (null for a kind without one), naming
// the variable when its name is known.
MSG_POST* values_taken_note(ACF_VARIABLE_TYPE_ENUM variable, char const* variable_name,
                            DEV_FAMILY_ENUM family) {
    // An unknown variable name is shown as empty text, so each message below always receives a
    // string.
    char const* shown = variable_name != nullptr ? variable_name : "";
    int low = 0;
    int high = 0;
    switch (acf_get_value_type(variable)) {
    case ACF_VALUE_TYPE_BOOL:
        return MSG_ACF::I::VALUE_MUST_BE_BOOL(shown);
    case ACF_VALUE_TYPE_INT:
        // The integer range is looked up for the generic family, while the enumeration list below
        // uses the given family. min and max order the bounds for display, so a lookup giving low
        // 10 and high 2 shows the range 2 to 10. When no range is found, the plain integer form is
        // used.
        return acf_get_integer_range_for_variable(variable, low, high, DEV_FAMILY_GENERIC)
                   ? MSG_ACF::I::VALUE_MUST_BE_INT_WITH_RANGE(shown, std::min(low, high),
                                                              std::max(low, high))
                   : MSG_ACF::I::VALUE_MUST_BE_INT(shown);
    case ACF_VALUE_TYPE_DOUBLE:
        return MSG_ACF::I::VALUE_MUST_BE_DOUBLE(shown);
    case ACF_VALUE_TYPE_ENUM: {
        std::string list;
        // Values with no user string are skipped. Each text is quoted and the texts are
        // comma-separated, so values A and B give "A", "B", and a variable with none gives an
        // empty list.
        for (ACF_ENUM_VALUE_ENUM v : acf_get_variable_enum_value_types(variable, false, family)) {
            char const* text = acf_enum_type_to_user_string(v);
            if (text != nullptr) {
                list += (list.empty() ? "\"" : ", \"") + std::string(text) + "\"";
            }
        }
        return MSG_ACF::I::VALUE_MUST_BE_ENUM(shown, list.c_str());
    }
    // Kinds without a note give null, which post_error_message treats as nothing to attach.
    default:
        return nullptr;
    }
}
} // namespace

// How post_error_message makes the message of a row of acf_status_messages.def.
// The form:
#define ACF_FORM_E(MESSAGE, ARGS) MSG_ACF::E::MESSAGE ARGS
#define ACF_FORM_W(MESSAGE, ARGS) MSG_ACF::W::MESSAGE ARGS
// The EW form reads as_error when the case runs, so an ending that clears as_error (NOTE_IF_TAKEN)
// turns the message into its warning form. It can expand only inside post_error_message, where
// as_error is in scope.
#define ACF_FORM_EW(MESSAGE, ARGS)                                                                 \
    either(                                                                                        \
        as_error, [&] { return MSG_ACF::E::MESSAGE ARGS; },                                        \
        [&] { return MSG_ACF::W::MESSAGE ARGS; })
// What fills it:
#define ACF_NAMED(FORM, MESSAGE, TEXT)                                                             \
    (!gen_is_empty_string(TEXT) ? FORM(MESSAGE##_WITH_NAME, (TEXT)) : FORM(MESSAGE, ()))
// Three outcomes: no text gives the bare message; a text with a known variable name gives the
// _WITH_NAME_AND_VARIABLE form; a text alone gives _WITH_NAME. It reads has_name and variable_name
// from post_error_message.
#define ACF_NAMED_WITH_VARIABLE(FORM, MESSAGE, TEXT)                                               \
    (gen_is_empty_string(TEXT)                                                                     \
         ? FORM(MESSAGE, ())                                                                       \
         : (has_name ? FORM(MESSAGE##_WITH_NAME_AND_VARIABLE, (TEXT, variable_name))               \
                     : FORM(MESSAGE##_WITH_NAME, (TEXT))))
#define ACF_FILLED_WITH_NOTHING(FORM, MESSAGE) FORM(MESSAGE, ())
#define ACF_FILLED_WITH_FILE(FORM, MESSAGE) FORM(MESSAGE, (file_text))
#define ACF_FILLED_WITH_NAME(FORM, MESSAGE) FORM(MESSAGE, (name_text))
#define ACF_FILLED_WITH_NAME_IF_ANY(FORM, MESSAGE) ACF_NAMED(FORM, MESSAGE, name)
#define ACF_FILLED_WITH_VARIABLE_IF_ANY(FORM, MESSAGE) ACF_NAMED(FORM, MESSAGE, variable_name)
#define ACF_FILLED_WITH_ENTITY_IF_ANY(FORM, MESSAGE) ACF_NAMED(FORM, MESSAGE, entity.c_str())
#define ACF_FILLED_WITH_SECTION_ID_IF_ANY(FORM, MESSAGE)                                           \
    ACF_NAMED(FORM, MESSAGE, section_id.c_str())
#define ACF_FILLED_WITH_TARGET(FORM, MESSAGE) ACF_NAMED_WITH_VARIABLE(FORM, MESSAGE, to.c_str())
#define ACF_FILLED_WITH_SOURCE(FORM, MESSAGE) ACF_NAMED_WITH_VARIABLE(FORM, MESSAGE, from.c_str())
// With no value, lines from 1 up use the line-number form and anything lower uses the bare form.
// With a value, the comma operator first stores the note of accepted values in value_help and then
// builds the named message; the note is attached later as a sub-message.
#define ACF_FILLED_WITH_VALUE(FORM, MESSAGE)                                                       \
    (value.empty() ? (line >= 1 ? FORM(MESSAGE##_WITH_LINE_NUMBER, (line)) : FORM(MESSAGE, ()))    \
                   : (value_help = values_taken_note(params->get_variable_type(), variable_name,   \
                                                     m_project_family),                            \
                      ACF_NAMED_WITH_VARIABLE(FORM, MESSAGE, value.c_str())))
// A line below 1 means no line is known, so only the file is named.
#define ACF_FILLED_WITH_FILE_AT_LINE(FORM, MESSAGE)                                                \
    (line >= 1 ? FORM(MESSAGE##_WITH_LINE_NUMBER, (file_text, line)) : FORM(MESSAGE, (file_text)))
// Without a record, the variable's name is an empty string. The temporary lives until the end of
// the full expression, so its c_str stays valid while the message is built.
#define ACF_FILLED_WITH_VARIABLE_TYPE(FORM, MESSAGE)                                               \
    FORM(MESSAGE, ((params != nullptr ? acf_get_variable_user_name(params->get_variable_type())    \
                                      : std::string())                                             \
                       .c_str()))
// The part, the family that the family manager gives for that part, and the name text, in that
// order.
#define ACF_FILLED_WITH_PART_FAMILY_AND_NAME(FORM, MESSAGE)                                        \
    FORM(MESSAGE, (dstr_get_user_string(m_project_part),                                           \
                   dstr_get_user_string(                                                           \
                       ACF_FAMILY_INFO_MGR::get_instance()->get_family_of(m_project_part)),        \
                   name_text))
#define ACF_FILLED_WITH_NAME_AND_PATH_LIMIT(FORM, MESSAGE) FORM(MESSAGE, (name_text, "1024"))
// How the call ends (set before the message is made):
#define ACF_ENDING_FAILS
// The message is still built and posted, but the call returns SUCCESS instead of the status it was
// given.
#define ACF_ENDING_NOTE result = ACF_REVISION_MANAGER::SUCCESS
// The message is downgraded to its warning form and the status is cleared only when the value is a
// valid enumeration value of the variable. Otherwise the status stands and the form follows
// is_error.
#define ACF_ENDING_NOTE_IF_TAKEN                                                                   \
    if (takes_enumeration_value(params)) {                                                         \
        as_error = false;                                                                          \
        result = ACF_REVISION_MANAGER::SUCCESS;                                                    \
    }
// An AT_ONCE message bypasses the sub-messages and the hold; see the at_once branch below.
#define ACF_ENDING_AT_ONCE at_once = true

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

void ACF_MANAGER_STORAGE_REAL::post_with_reason(MSG_POST* message, std::string const& reason) {
    // The reason is attached before the posting decision, so a held message carries it too. When
    // posting is off, the message is deleted here.
    acf_add_info_sub_message(message, reason);
    if (test_state(STATE_POST_MESSAGES)) {
        post_or_hold(message);
    } else {
        delete message;
    }
}

ACF_MANAGER_STORAGE_REAL::STATUS
ACF_MANAGER_STORAGE_REAL::post_error_message(STATUS status, char const* file, int line,
                                             ACF_MGR_INPUT_PARAMETERS* params, char const* name,
                                             char const* detail, bool is_error) {
    // With posting off, every status returns unchanged and no message is built, with one
    // exception: a device family conflict is still reported when the revision manager allows it as
    // a warning.
    if (!test_state(STATE_POST_MESSAGES)) {
        bool family_conflict_allowed = false;
        if (status == ACF_REVISION_MANAGER::DEVICE_FAMILY_CONFLICT &&
            ACF_REQUIRE(m_acf_revision_manager != NULL)) {
            family_conflict_allowed = m_acf_revision_manager->get_bool_data(
                ACF_REVISION_MANAGER::ALLOW_FAMILY_CONFLICT_WARNING);
        }
        if (!family_conflict_allowed) {
            return status;
        }
    }

    // What a file's line brought is shown cut: a huge bad line is not echoed
    // whole.
    auto shown = [](char const* text) { return acf_shown_text(text); };
    // The record's written variable text is preferred; the type's user name is used only when
    // there is none. variable_shown owns the text that variable_name points at, so it must live
    // through every macro expansion below.
    char const* variable_name = nullptr;
    std::string variable_shown;
    if (params != nullptr) {
        if (params->get_variable_string() != nullptr) {
            variable_shown = shown(params->get_variable_string());
            variable_name = variable_shown.c_str();
        } else if (params->get_variable_type() != ACF_VARIABLE_TYPE_NONE) {
            variable_shown = acf_get_variable_user_name(params->get_variable_type());
            variable_name = variable_shown.c_str();
        }
    }
    // has_name selects the _WITH_NAME_AND_VARIABLE forms in ACF_NAMED_WITH_VARIABLE.
    bool has_name = !gen_is_empty_string(variable_name);
    auto text_of = [](char const* text) { return text != nullptr ? text : ""; };
    char const* file_text = text_of(file);
    std::string const name_shown = shown(name);
    // name is repointed at the cut copy, which lives for the whole call. A null name stays null,
    // so ACF_NAMED sees no name.
    name = name != nullptr ? name_shown.c_str() : nullptr;
    char const* name_text = text_of(name);
    // The record's other texts, as the messages show them.
    auto shown_field = [&](char const* (ACF_MGR_INPUT_PARAMETERS::*field)() const) {
        return shown(params != nullptr ? (params->*field)() : nullptr);
    };
    // Each text is cut the same way and kept in a local std::string. This keeps the c_str pointers
    // that the macros take valid until the message is posted.
    std::string const entity = shown_field(&ACF_MGR_INPUT_PARAMETERS::get_entity_name);
    std::string const section_id = shown_field(&ACF_MGR_INPUT_PARAMETERS::get_section_identifier);
    std::string const to = shown_field(&ACF_MGR_INPUT_PARAMETERS::get_to);
    std::string const from = shown_field(&ACF_MGR_INPUT_PARAMETERS::get_from);
    std::string const value = shown_field(&ACF_MGR_INPUT_PARAMETERS::get_value_string);

    MSG_POST* message = nullptr;
    MSG_POST* value_help = nullptr;
    // result starts as the given status and only the NOTE endings change it. as_error starts as
    // the caller's choice and only NOTE_IF_TAKEN clears it.
    STATUS result = status;
    bool as_error = is_error;
    bool at_once = false;
    // Each row of the .def file expands to one case. Its ending runs first, so result, as_error
    // and at_once are set before the form and filling macros read them.
    switch (status) {
#define ACF_STATUS_MESSAGE(STATUS, FORM, MESSAGE, FILLED_WITH, ENDING)                             \
    case ACF_REVISION_MANAGER::STATUS:                                                             \
        ACF_ENDING_##ENDING;                                                                       \
        message = ACF_FILLED_WITH_##FILLED_WITH(ACF_FORM_##FORM, MESSAGE);                         \
        break;
#include "store/acf_status_messages.def"
#undef ACF_STATUS_MESSAGE
    default:
        // Statuses without a message of their own, and numbers above 42.
        return status;
    }

    // The message is posted with no hold and no sub-messages; this call then deletes it and
    // returns the original status.
    if (at_once) {
        msg_post(message);
        delete message;
        return status;
    }
    // A factory may give null or a null message. In that case nothing is posted, both the message
    // and any value note are freed, and the ending's result is still returned.
    if (message == nullptr || message->is_null()) {
        delete message;
        delete value_help;
        return result;
    }
    std::string detail_text = shown(detail);
    if (params != nullptr) {
        // The record's Tcl set command is attached as the first sub-message. A detail equal to
        // that command is dropped so the same text is not shown twice; both sides are compared in
        // their cut forms.
        std::string command = generate_variable_detail_submessage(message, params, file, line);
        if (!command.empty() && detail_text == command) {
            detail_text.clear();
        }
    }
    if (!detail_text.empty()) {
        MSG_POST* sub = MSG_ACF::I::ACF_ASSIGNMENT_INFO(detail_text.c_str());
        if (sub != nullptr && !sub->is_null()) {
            message->add_sub_message(sub);
        } else {
            delete sub;
        }
    }
    // The value note goes last, after the command and the assignment detail. If it is not
    // attached, it is freed here.
    if (value_help != nullptr && !value_help->is_null()) {
        message->add_sub_message(value_help);
    } else {
        delete value_help;
    }
    post_or_hold(message);
    return result;
}

std::string ACF_MANAGER_STORAGE_REAL::generate_variable_detail_submessage(
    MSG_POST* message, ACF_MGR_INPUT_PARAMETERS* record, char const* /*file*/, int /*line*/) {
    std::string text;
    // Both pointers are required. On failure an empty string is returned, which the caller reads
    // as no command.
    if (!ACF_REQUIRE(message != NULL) || !ACF_REQUIRE(record != NULL)) {
        return text;
    }
    // The command is cut with acf_shown_text before it is attached and returned, so
    // post_error_message compares its cut detail against the same cut form.
    get_tcl_set_command(record, text);
    if (text.empty()) {
        return text;
    }
    text = acf_shown_text(text.c_str());
    acf_add_info_sub_message(message, text);
    return text;
}

void ACF_MANAGER_STORAGE_REAL::get_tcl_set_command(ACF_MGR_INPUT_PARAMETERS* input_parameters,
                                                   std::string& out) {
    if (!ACF_REQUIRE(input_parameters != NULL)) {
        return;
    }
    // Empty from and to texts are passed as null, so the built assignment has no source or target
    // rather than empty ones.
    auto text_or_null = [](char const* text) { return gen_is_empty_string(text) ? nullptr : text; };
    // This is a stack assignment rebuilt from the record only to render its Tcl set command, and
    // it is destroyed when the method returns.
    ACF_ASSIGNMENT shown(
        this, input_parameters->get_variable_type(), input_parameters->get_variable_string(),
        text_or_null(input_parameters->get_from()), text_or_null(input_parameters->get_to()),
        input_parameters->get_value_string(), input_parameters->get_comments(),
        input_parameters->get_is_ignored());
    shown.set_entity_name(input_parameters->get_entity_name());
    shown.set_section_identifier(input_parameters->get_section_identifier());
    std::vector<ACF_ARGUMENT_TYPE_ENUM> types;
    std::list<std::string> values;
    input_parameters->get_argument_types(&types);
    input_parameters->get_argument_values(&values);
    auto value = values.begin();
    // Argument values are paired with types by position. With two types and one value, the second
    // argument gets null. Values beyond the number of types are ignored, and an empty value is
    // also passed as null.
    for (ACF_ARGUMENT_TYPE_ENUM type : types) {
        std::string text = value != values.end() ? *value++ : std::string();
        shown.add_argument(type, text.empty() ? nullptr : text.c_str());
    }
    shown.get_variable_tcl_set_command(&out, nullptr);
}

// ---------------------------------------------------------------------------
// Queries and the general removal
// ---------------------------------------------------------------------------

// Whether the record's value is an integer's written with a dot, whose
// characters from the dot on are removed.
static bool has_post_dot_characters_to_remove(ACF_MGR_INPUT_PARAMETERS const& record) {
    // Only a known, integer-valued variable with a nonempty value containing a dot qualifies. A
    // double value with a dot is left alone.
    char const* value = record.get_value_string();
    return record.get_variable_type() != ACF_VARIABLE_TYPE_NONE && !gen_is_empty_string(value) &&
           acf_get_value_type(record.get_variable_type()) == ACF_VALUE_TYPE_INT &&
           std::strchr(value, '.') != nullptr;
}

void acf_remove_post_dot_characters_from_value_string_if_needed(ACF_MGR_INPUT_PARAMETERS& record) {
    if (has_post_dot_characters_to_remove(record)) {
        std::string text = record.get_value_string();
        // Everything from the first dot on is cut: "12.5" becomes "12" and "7." becomes "7".
        text.erase(text.find('.'));
        record.set_value_string(text.c_str());
    }
}

ACF_ASSIGNMENT* ACF_MANAGER_STORAGE_REAL::get_assignment(ACF_MGR_INPUT_PARAMETERS* input_parameters,
                                                         bool is_global, bool is_freeform,
                                                         bool use_defaults) {
    if (!ACF_REQUIRE(input_parameters != NULL)) {
        return nullptr;
    }
    // start_query gives a held recursive lock, or an empty one when the store cannot be queried
    // now. The empty case returns null before any state is touched.
    std::unique_lock<std::recursive_mutex> guard = start_query();
    if (!guard) {
        return nullptr;
    }
    // The last error is cleared only once the query may run.
    m_last_error_status = 0;
    if (!ACF_REQUIRE(m_asgn_storage != NULL)) {
        return nullptr;
    }
    // A record of its own: readers on several threads query at once.
    ACF_MGR_INPUT_PARAMETERS query(*input_parameters);
    acf_remove_post_dot_characters_from_value_string_if_needed(query);
    ACF_ASSIGNMENT* asgn = m_asgn_storage->get_assignment(
        &query, current_filter(), get_allow_ignored_assignments(), is_global, is_freeform);
    // Defaults are consulted only when no stored assignment matched, the query is global, defaults
    // are asked for, and the record has at most one argument type. The first default returned is
    // used.
    if (asgn == nullptr && use_defaults && is_global) {
        std::vector<ACF_ARGUMENT_TYPE_ENUM> types;
        input_parameters->get_argument_types(&types);
        if (types.size() <= 1) {
            ASSIGNMENT_LIST defaults;
            get_default_values(input_parameters->get_variable_type(),
                               input_parameters->get_variable_string(),
                               input_parameters->get_entity_name(),
                               input_parameters->get_section_identifier(), &defaults, true);
            if (!defaults.empty()) {
                asgn = defaults.front();
            }
        }
    }
    return asgn;
}

void ACF_MANAGER_STORAGE_REAL::get_assignment_coll(ACF_MGR_INPUT_PARAMETERS* input_parameters,
                                                   bool is_global, bool is_freeform,
                                                   ASSIGNMENT_LIST* coll, bool use_defaults) {
    if (!ACF_REQUIRE(input_parameters != NULL)) {
        return;
    }
    std::unique_lock<std::recursive_mutex> guard = start_query();
    if (!guard) {
        return;
    }
    m_last_error_status = 0;
    if (!ACF_REQUIRE(m_asgn_storage != NULL) || !ACF_REQUIRE(coll != NULL)) {
        return;
    }
    // Unlike get_assignment, this writes the effective section identifier back into the caller's
    // record before copying it, so the caller sees the changed identifier after the call.
    input_parameters->set_section_identifier(effective_section_id(
        input_parameters->get_variable_type(), input_parameters->get_section_identifier()));
    ACF_MGR_INPUT_PARAMETERS query(*input_parameters);
    acf_remove_post_dot_characters_from_value_string_if_needed(query);
    m_asgn_storage->get_assignment_coll(&query, current_filter(), get_allow_ignored_assignments(),
                                        is_global, is_freeform, coll);
    // get_default_values receives the same list the storage filled, under the same conditions as
    // in get_assignment, except that defaults are sought even when stored matches were found.
    if (is_global && use_defaults) {
        std::vector<ACF_ARGUMENT_TYPE_ENUM> types;
        input_parameters->get_argument_types(&types);
        if (types.size() <= 1) {
            get_default_values(input_parameters->get_variable_type(),
                               input_parameters->get_variable_string(),
                               input_parameters->get_entity_name(),
                               input_parameters->get_section_identifier(), coll, true);
        }
    }
}

void ACF_MANAGER_STORAGE_REAL::get_global_assignment_colls(
    ACF_MGR_INPUT_PARAMETERS* input_parameters, std::vector<std::string> const& section_ids,
    std::vector<ASSIGNMENT_LIST>* colls) {
    if (!ACF_REQUIRE(input_parameters != NULL) || !ACF_REQUIRE(colls != NULL)) {
        return;
    }
    std::unique_lock<std::recursive_mutex> guard = start_query();
    if (!guard) {
        return;
    }
    m_last_error_status = 0;
    if (!ACF_REQUIRE(m_asgn_storage != NULL)) {
        return;
    }
    ACF_VARIABLE_TYPE_ENUM const variable = input_parameters->get_variable_type();
    std::vector<std::string> effective;
    effective.reserve(section_ids.size());
    // The effective identifiers stay index for index with section_ids. A null result becomes an
    // empty string, so no position is lost.
    for (std::string const& section_id : section_ids) {
        char const* kept = effective_section_id(variable, section_id.c_str());
        effective.emplace_back(kept != nullptr ? kept : "");
    }
    ACF_MGR_INPUT_PARAMETERS query(*input_parameters);
    acf_remove_post_dot_characters_from_value_string_if_needed(query);
    // colls gets one empty list per requested identifier before the storage fills them, so
    // colls[i] answers section_ids[i]. The query is always global and never freeform.
    colls->assign(section_ids.size(), ASSIGNMENT_LIST());
    m_asgn_storage->get_assignment_colls(&query, effective, current_filter(),
                                         get_allow_ignored_assignments(), true, false, colls);
}

void ACF_MANAGER_STORAGE_REAL::get_section_assignments(ACF_CATEGORY_SECTION_TYPE_ENUM section,
                                                       ACF_SECTION_ASSIGNMENTS* found) {
    // found is reset before the lock is tried. A refused query or a missing storage therefore
    // leaves it empty rather than holding an earlier result.
    if (!ACF_REQUIRE(found != NULL)) {
        return;
    }
    *found = ACF_SECTION_ASSIGNMENTS();
    std::unique_lock<std::recursive_mutex> guard = start_query();
    if (!guard) {
        return;
    }
    m_last_error_status = 0;
    if (!ACF_REQUIRE(m_asgn_storage != NULL)) {
        return;
    }
    m_asgn_storage->get_section_assignments(section, get_file_category_enum(), current_filter(),
                                            get_allow_ignored_assignments(), found);
}

void ACF_MANAGER_STORAGE_REAL::remove_assignment(ACF_MGR_INPUT_PARAMETERS* input_parameters,
                                                 bool is_global, bool is_freeform,
                                                 ASSIGNMENT_LIST* removed) {
    if (!ACF_REQUIRE(input_parameters != NULL) || !ACF_REQUIRE(removed != NULL)) {
        return;
    }
    if (!start_change()) {
        return;
    }
    ACF_VARIABLE_TYPE_ENUM variable = input_parameters->get_variable_type();
    // A variable whose value cannot be changed removes nothing and leaves removed as it was.
    if (variable != ACF_VARIABLE_TYPE_NONE &&
        acf_test_variable_trait_of(variable,
                                   ACF_VARIABLE_TRAIT_TYPE_VARIABLE_VALUE_CANNOT_BE_CHANGED)) {
        return;
    }
    // The top-level entity is not removed as a stored assignment. Instead its name is changed to
    // empty, and the assignment that call returns, if any, is reported as removed.
    if (variable == ACF_VARIABLE_TYPE_ROOT) {
        ACF_ASSIGNMENT* asgn = change_top_level_entity("", true);
        if (asgn != nullptr) {
            removed->push_back(asgn);
        }
        return;
    }
    char const* section_id =
        effective_section_id(variable, input_parameters->get_section_identifier());
    std::vector<ACF_ARGUMENT_TYPE_ENUM> types;
    input_parameters->get_argument_types(&types);
    size_t first_new = removed->size();
    // A record that names only a known variable removes every assignment of that variable; the
    // local or global choice is passed through from is_global. It must have no other texts, no
    // effective section and at most one argument type.
    if (!is_freeform && variable != ACF_VARIABLE_TYPE_NONE &&
        gen_is_empty_string(input_parameters->get_variable_string()) &&
        gen_is_empty_string(input_parameters->get_from()) &&
        gen_is_empty_string(input_parameters->get_to()) &&
        gen_is_empty_string(input_parameters->get_value_string()) &&
        gen_is_empty_string(input_parameters->get_entity_name()) &&
        gen_is_empty_string(section_id) && types.size() <= 1) {
        remove_all_assignments_of_type(variable, removed, is_global, !is_global);
        return;
    }
    if (!ACF_REQUIRE(m_asgn_storage != NULL)) {
        return;
    }
    // The effective section identifier is written back into the caller's record. The removal then
    // works on the member m_remove_params, so the caller's value text keeps its dot part.
    input_parameters->set_section_identifier(section_id);
    m_remove_params.copy_from(input_parameters);
    acf_remove_post_dot_characters_from_value_string_if_needed(m_remove_params);
    m_asgn_storage->remove_assignment(&m_remove_params, is_global, is_freeform, current_filter(),
                                      removed);
    // Only entries appended after first_new get their category change time set and their project
    // library paths handled. Entries already in removed on entry are left out.
    ASSIGNMENT_LIST fresh;
    auto it = removed->begin();
    std::advance(it, static_cast<long>(first_new));
    fresh.assign(it, removed->end());
    set_category_change_time_for_assignments_in_collection(&fresh);
    remove_project_library_paths_in_collection_as_needed(&fresh);
}

namespace {

// The queries of a list of records, each copied into the record asked for.
class QUERY_RECORDS final : public ACF_MGR_QUERY_SOURCE {
public:
    // Only a reference is held, so the vector must outlive this object. The wrapping overload
    // keeps it within a single call.
    explicit QUERY_RECORDS(std::vector<ACF_MGR_INPUT_PARAMETERS> const& records)
        : m_records(records) {}
    size_t size() const override { return m_records.size(); }
    void fill(size_t i, ACF_MGR_INPUT_PARAMETERS* query) const override {
        query->copy_from(&m_records[i]);
    }

private:
    std::vector<ACF_MGR_INPUT_PARAMETERS> const& m_records;
};

} // namespace

bool ACF_MANAGER_STORAGE_REAL::remove_global_assignments(
    std::vector<ACF_MGR_INPUT_PARAMETERS> const& queries) {
    // The temporary source lives until the call returns, so the records are not copied for it.
    return remove_global_assignments(QUERY_RECORDS(queries));
}

bool ACF_MANAGER_STORAGE_REAL::remove_global_assignments(ACF_MGR_QUERY_SOURCE const& queries) {
    if (!start_change()) {
        return false;
    }
    if (!ACF_REQUIRE(m_asgn_storage != NULL)) {
        return false;
    }
    // Each query prepared as remove_assignment prepares it; those it treats
    // apart (no variable, one that cannot change, the top-level entity, a
    // whole variable at once) take its road, the rest are gathered per variable.
    // A query is filled again wherever it is needed, into one record: a record
    // of every query (some 400 bytes each), or a prepared copy of each, made
    // Delete All of many assignment groups fault in tens of fresh megabytes.
    bool any = false;
    std::map<ACF_VARIABLE_TYPE_ENUM, std::vector<size_t>> by_variable;
    ACF_MGR_INPUT_PARAMETERS query;
    for (size_t i = 0; i < queries.size(); ++i) {
        queries.fill(i, &query);
        ACF_VARIABLE_TYPE_ENUM variable = query.get_variable_type();
        // A query that names its variable only by text is resolved to the type here, so it is
        // handled like queries that name the type.
        if (variable == ACF_VARIABLE_TYPE_NONE &&
            !gen_is_empty_string(query.get_variable_string())) {
            variable = acf_user_name_to_variable_type_enum(query.get_variable_string());
        }
        char const* section_id = effective_section_id(variable, query.get_section_identifier());
        // These cases go one at a time through remove_global_assignment with the resolved type
        // set. This includes any query with neither an effective section nor a value.
        if (variable == ACF_VARIABLE_TYPE_NONE || variable == ACF_VARIABLE_TYPE_ROOT ||
            acf_test_variable_trait_of(variable,
                                       ACF_VARIABLE_TRAIT_TYPE_VARIABLE_VALUE_CANNOT_BE_CHANGED) ||
            (gen_is_empty_string(section_id) && gen_is_empty_string(query.get_value_string()))) {
            query.set_variable_type(variable);
            // The call is on the left of || so it runs for every query even once any is true. With
            // the operands swapped, later queries would be skipped.
            any = remove_global_assignment(&query) || any;
            continue;
        }
        // Only indexes are kept, not records. std::map orders the groups by variable value, so the
        // groups are removed in that order.
        by_variable[variable].push_back(i);
    }
    // The queries of one variable, each prepared as it is filled.
    class PREPARED final : public ACF_MGR_QUERY_SOURCE {
    public:
        PREPARED(ACF_MANAGER_STORAGE_REAL const& storage, ACF_MGR_QUERY_SOURCE const& queries,
                 ACF_VARIABLE_TYPE_ENUM variable, std::vector<size_t> const& chosen)
            : m_storage(storage), m_queries(queries), m_variable(variable), m_chosen(chosen) {}
        size_t size() const override { return m_chosen.size(); }
        // Repeats the preparation that remove_assignment does: the resolved variable, the
        // effective section identifier and the cut value. The identifier is set only when
        // effective_section_id returns a different pointer, so an unchanged identifier is not
        // copied onto itself.
        void fill(size_t i, ACF_MGR_INPUT_PARAMETERS* query) const override {
            m_queries.fill(m_chosen[i], query);
            query->set_variable_type(m_variable);
            char const* section_id = query->get_section_identifier();
            char const* effective = m_storage.effective_section_id(m_variable, section_id);
            if (effective != section_id) {
                query->set_section_identifier(effective);
            }
            acf_remove_post_dot_characters_from_value_string_if_needed(*query);
        }

    private:
        ACF_MANAGER_STORAGE_REAL const& m_storage;
        ACF_MGR_QUERY_SOURCE const& m_queries;
        ACF_VARIABLE_TYPE_ENUM m_variable;
        std::vector<size_t> const& m_chosen;
    };
    // Each variable's queries are removed in one storage call. The removed assignments then get
    // the same follow-up as in remove_assignment and are also added to the changed list.
    for (auto const& variable : by_variable) {
        ASSIGNMENT_LIST removed;
        m_asgn_storage->remove_global_assignments(
            PREPARED(*this, queries, variable.first, variable.second), current_filter(), &removed);
        set_category_change_time_for_assignments_in_collection(&removed);
        remove_project_library_paths_in_collection_as_needed(&removed);
        add_assignments_to_changed_list(removed);
        // any is true when some individually handled query reported success or some group removed
        // at least one assignment.
        any = any || !removed.empty();
    }
    return any;
}
