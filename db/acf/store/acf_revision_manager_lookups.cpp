// The revision manager's lookups: which kind of assignment a record names,
// single assignments and collections.
#include "acf_revision_manager.h"

#include "acf_internal_error.h"
#include "acf_mgr_input_parameters.h"
#include "mem_manager.h"
#include "records/acf_manager_storage.h"
#include "suite/general/gen.h"

MEM_UNIT_INITIALIZER(ACF);

// A record naming its variable only by name gets the variable's type; false
// when the record names no catalogue variable.
bool ACF_REVISION_MANAGER::resolve_variable_type(ACF_MGR_INPUT_PARAMETERS* input_parameters) {
    // The name is read before the type check, so a record that has a type keeps it and its name is
    // never looked up.
    char const* name = input_parameters->get_variable_string();
    if (input_parameters->get_variable_type() == ACF_VARIABLE_TYPE_NONE && name != nullptr) {
        // The record itself is changed, so later calls with the same record find the type already
        // set. If the lookup gives NONE, the record stays NONE and the function returns false.
        input_parameters->set_variable_type(acf_user_name_to_variable_type_enum(name));
    }
    return input_parameters->get_variable_type() != ACF_VARIABLE_TYPE_NONE;
}

// A record whose name resolves to no variable is freeform; otherwise an empty
// or absent target means global and a target means instance.
ACF_REVISION_MANAGER::ASSIGNMENT_KIND
ACF_REVISION_MANAGER::kind_of(ACF_MGR_INPUT_PARAMETERS* input_parameters) {
    // The resolution happens here, so the record passed in may come back with a type filled in.
    if (!resolve_variable_type(input_parameters)) {
        return KIND_FREEFORM;
    }
    return gen_is_empty_string(input_parameters->get_to()) ? KIND_GLOBAL : KIND_INSTANCE;
}

// An explicit global or instance request whose name resolves to no variable gets null rather than
// falling back to a freeform lookup.
ACF_ASSIGNMENT* ACF_REVISION_MANAGER::get_ptr_of_kind(ACF_MGR_INPUT_PARAMETERS* input_parameters,
                                                      ASSIGNMENT_KIND kind) {
    if (!ACF_REQUIRE(input_parameters != NULL)) {
        return nullptr;
    }
    // kind_of only ever answers global, instance or freeform, so after this step the
    // KIND_BY_RECORD case below is never reached.
    if (kind == KIND_BY_RECORD) {
        kind = kind_of(input_parameters);
    }
    switch (kind) {
    case KIND_GLOBAL:
    case KIND_INSTANCE:
        // When kind_of already chose this kind, the type is set, so this returns true at once
        // without a second lookup.
        if (!resolve_variable_type(input_parameters)) {
            return nullptr;
        }
        // The first flag is true only for a global request; a global and an instance request
        // differ in nothing else here.
        return m_storage->get_assignment(input_parameters, kind == KIND_GLOBAL, false, true);
    case KIND_FREEFORM:
    case KIND_BY_RECORD:
        break;
    }
    // A freeform lookup goes by name alone, so a null or empty name yields null.
    if (gen_is_empty_string(input_parameters->get_variable_string())) {
        return nullptr;
    }
    // The scope object lives until the return, so it spans the lookup on the next line.
    FILE_CATEGORY_SCOPE category_of_record(m_storage, input_parameters);
    return m_storage->get_assignment(input_parameters, false, true, true);
}

// Each of these getters only fixes the kind; get_assignment_ptr alone lets the record decide it.
ACF_ASSIGNMENT*
ACF_REVISION_MANAGER::get_global_assignment_ptr(ACF_MGR_INPUT_PARAMETERS* input_parameters) {
    return get_ptr_of_kind(input_parameters, KIND_GLOBAL);
}

ACF_ASSIGNMENT*
ACF_REVISION_MANAGER::get_instance_assignment_ptr(ACF_MGR_INPUT_PARAMETERS* input_parameters) {
    return get_ptr_of_kind(input_parameters, KIND_INSTANCE);
}

ACF_ASSIGNMENT*
ACF_REVISION_MANAGER::get_freeform_assignment_ptr(ACF_MGR_INPUT_PARAMETERS* input_parameters) {
    return get_ptr_of_kind(input_parameters, KIND_FREEFORM);
}

ACF_ASSIGNMENT*
ACF_REVISION_MANAGER::get_assignment_ptr(ACF_MGR_INPUT_PARAMETERS* input_parameters) {
    return get_ptr_of_kind(input_parameters, KIND_BY_RECORD);
}

// The global or the instance assignments a record asks for; without a record,
// every one of the kind.
void ACF_REVISION_MANAGER::get_coll_of_kind(ACF_MGR_INPUT_PARAMETERS* input_parameters,
                                            ASSIGNMENT_LIST* coll, bool is_global,
                                            bool use_defaults) {
    if (!ACF_REQUIRE(coll != NULL)) {
        return;
    }
    // Without a record, the kind is given by the flag pair: for a global list, is_global is true
    // and !is_global is false, and the other way round for an instance list.
    if (input_parameters == nullptr) {
        m_storage->get_all_assignments(coll, false, is_global, !is_global, false);
        return;
    }
    // A record with neither type nor name asks for every assignment of the kind.
    if (input_parameters->get_variable_string() != nullptr &&
        !resolve_variable_type(input_parameters)) {
        // A name matching no variable adds nothing, and coll keeps whatever it already held.
        return;
    }
    m_storage->get_assignment_coll(input_parameters, is_global, false, coll, use_defaults);
}

void ACF_REVISION_MANAGER::get_global_assignment_coll(ACF_MGR_INPUT_PARAMETERS* input_parameters,
                                                      ASSIGNMENT_LIST* coll, bool use_defaults) {
    get_coll_of_kind(input_parameters, coll, true, use_defaults);
}

void ACF_REVISION_MANAGER::get_global_assignment_colls(ACF_MGR_INPUT_PARAMETERS* input_parameters,
                                                       std::vector<std::string> const& section_ids,
                                                       std::vector<ASSIGNMENT_LIST>* colls) {
    if (!ACF_REQUIRE(input_parameters != NULL) || !ACF_REQUIRE(colls != NULL)) {
        return;
    }
    // Sized to one empty list per section id before any early return, so colls[i] always belongs
    // to section_ids[i]. Earlier contents are dropped.
    colls->assign(section_ids.size(), ASSIGNMENT_LIST());
    if (input_parameters->get_variable_string() != nullptr &&
        !resolve_variable_type(input_parameters)) {
        return;
    }
    m_storage->get_global_assignment_colls(input_parameters, section_ids, colls);
}

void ACF_REVISION_MANAGER::get_instance_assignment_coll(ACF_MGR_INPUT_PARAMETERS* input_parameters,
                                                        ASSIGNMENT_LIST* coll) {
    // Instance lists are always asked for with use_defaults set to true.
    get_coll_of_kind(input_parameters, coll, false, true);
}

void ACF_REVISION_MANAGER::get_freeform_assignment_coll(ASSIGNMENT_LIST* coll, char const* entity) {
    if (!ACF_REQUIRE(coll != NULL)) {
        return;
    }
    // A fresh query carrying only the entity name, so no variable or target narrows the freeform
    // list.
    ACF_MGR_INPUT_PARAMETERS freeform_query;
    freeform_query.set_entity_name(entity);
    m_storage->get_assignment_coll(&freeform_query, false, true, coll, true);
}

void ACF_REVISION_MANAGER::get_assignment_coll(ACF_MGR_INPUT_PARAMETERS* input_parameters,
                                               ASSIGNMENT_LIST* coll, bool use_defaults) {
    if (!ACF_REQUIRE(coll != NULL)) {
        return;
    }
    if (input_parameters == nullptr) {
        // Three calls append to the same coll in turn, one per flag position: global, then
        // instance, then freeform.
        m_storage->get_all_assignments(coll, false, true, false, false);
        m_storage->get_all_assignments(coll, false, false, true, false);
        m_storage->get_all_assignments(coll, false, false, false, true);
        return;
    }
    // A record classed as freeform passes on only its entity name; its variable name plays no part
    // in the lookup.
    switch (kind_of(input_parameters)) {
    case KIND_GLOBAL:
        get_global_assignment_coll(input_parameters, coll, use_defaults);
        break;
    case KIND_INSTANCE:
        get_instance_assignment_coll(input_parameters, coll);
        break;
    case KIND_FREEFORM:
    case KIND_BY_RECORD:
        get_freeform_assignment_coll(coll, input_parameters->get_entity_name());
        break;
    }
}
