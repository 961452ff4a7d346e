// The revision manager's removals. Every removed assignment joins the store's
// changed list, from which the next commit writes.
#include "acf_revision_manager.h"

#include "mem_manager.h"
#include "records/acf_manager_storage.h"

// Revision-manager removals, each handed to the storage behind m_storage. The single-assignment
// and query forms return the storage's bool as it is. The bulk forms have the storage fill a local
// list with what it removed, pass that list to count_and_record_removed and return how many it
// held. A none type or category value 0 returns 0 without asking the storage.
MEM_UNIT_INITIALIZER(ACF);

bool ACF_REVISION_MANAGER::remove_global_assignment(ACF_MGR_INPUT_PARAMETERS* input_parameters) {
    return m_storage->remove_global_assignment(input_parameters);
}

bool ACF_REVISION_MANAGER::remove_global_assignments(
    std::vector<ACF_MGR_INPUT_PARAMETERS> const& queries) {
    return m_storage->remove_global_assignments(queries);
}

bool ACF_REVISION_MANAGER::remove_global_assignments(ACF_MGR_QUERY_SOURCE const& queries) {
    return m_storage->remove_global_assignments(queries);
}

bool ACF_REVISION_MANAGER::remove_instance_assignment(ACF_MGR_INPUT_PARAMETERS* input_parameters) {
    return m_storage->remove_instance_assignment(input_parameters);
}

bool ACF_REVISION_MANAGER::remove_assignment(ACF_MGR_INPUT_PARAMETERS* input_parameters) {
    return m_storage->remove_assignment(input_parameters);
}

bool ACF_REVISION_MANAGER::remove_freeform_assignment(ACF_MGR_INPUT_PARAMETERS* input_parameters) {
    return m_storage->remove_freeform_assignment(input_parameters);
}

// The removed records are handed to the storage before the count is taken. The result is the
// list's size, so it is 0 when the storage removed nothing.
int ACF_REVISION_MANAGER::count_and_record_removed(ASSIGNMENT_LIST const& removed) {
    m_storage->add_assignments_to_changed_list(removed);
    return static_cast<int>(removed.size());
}

int ACF_REVISION_MANAGER::remove_all_global_assignments_of_type(ACF_VARIABLE_TYPE_ENUM type) {
    // ACF_VARIABLE_TYPE_NONE is turned away here, so the storage is never asked to remove it.
    if (type == ACF_VARIABLE_TYPE_NONE) {
        return 0;
    }
    ASSIGNMENT_LIST removed;
    // Only the two flags differ among the three typed removals: (true, false) here, (false, true)
    // for instance and (true, true) for all.
    m_storage->remove_all_assignments_of_type(type, &removed, true, false);
    return count_and_record_removed(removed);
}

int ACF_REVISION_MANAGER::remove_all_instance_assignments_of_type(ACF_VARIABLE_TYPE_ENUM type) {
    if (type == ACF_VARIABLE_TYPE_NONE) {
        return 0;
    }
    ASSIGNMENT_LIST removed;
    m_storage->remove_all_assignments_of_type(type, &removed, false, true);
    return count_and_record_removed(removed);
}

int ACF_REVISION_MANAGER::remove_all_assignments_of_type(ACF_VARIABLE_TYPE_ENUM type) {
    if (type == ACF_VARIABLE_TYPE_NONE) {
        return 0;
    }
    ASSIGNMENT_LIST removed;
    m_storage->remove_all_assignments_of_type(type, &removed, true, true);
    return count_and_record_removed(removed);
}

int ACF_REVISION_MANAGER::remove_instance_assignments(char const* to, char const* from) {
    ASSIGNMENT_LIST removed;
    // Unlike the other bulk removals, nothing is screened first; to and from go to the storage as
    // given.
    m_storage->remove_instance_assignments(to, from, &removed);
    return count_and_record_removed(removed);
}

int ACF_REVISION_MANAGER::remove_all_assignments_of_ase_category(ASE_CATEGORY_ENUM category) {
    // Category value 0 is refused as the none type is, returning 0.
    if (category == ASE_CATEGORY_ENUM(0)) {
        return 0;
    }
    ASSIGNMENT_LIST removed;
    m_storage->remove_all_assignments_of_ase_category(category, &removed);
    return count_and_record_removed(removed);
}
