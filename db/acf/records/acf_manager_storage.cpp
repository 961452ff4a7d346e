/*
 * Gives the settings store its two shared, non-abstract members. One copies each query of a query
 * source into a vector of records and hands that vector to the record overload of
 * remove_global_assignments. The other resolves a settings file name against the project folder.
 */
#include "records/acf_manager_storage.h"

#include "acf_mgr_input_parameters.h"
#include "mem_manager.h"
#include "suite/fileio/fio.h"

MEM_UNIT_INITIALIZER(ACF);

ACF_MANAGER_STORAGE::~ACF_MANAGER_STORAGE() = default;

bool ACF_MANAGER_STORAGE::remove_global_assignments(ACF_MGR_QUERY_SOURCE const& queries) {
    // One default-built record per query; fill then overwrites record i from query i, so the
    // vector keeps the source's order.
    std::vector<ACF_MGR_INPUT_PARAMETERS> records(queries.size());
    for (size_t i = 0; i < records.size(); ++i) {
        queries.fill(i, &records[i]);
    }
    return remove_global_assignments(records);
}

std::string ACF_MANAGER_STORAGE::in_project_folder(char const* name) const {
    if (name == nullptr || name[0] == '\0') {
        return "";
    }
    char const* folder = get_project_path();
    // An absolute name, or a store with no project path (as on the null store), gives the name
    // back unchanged.
    if (name[0] == '/' || folder == nullptr) {
        return name;
    }
    return FIO_PATH(folder, name).path();
}
