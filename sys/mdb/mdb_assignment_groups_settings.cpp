#include "sys/mdb/mdb_assignment_groups_settings.h"

#include "sys/mdb/mdb.h"

#include "acf_assignment.h"
#include "acf_manager.h"
#include "acf_mgr_input_parameters.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Every group as the settings hold it; the caller holds a lock. The names,
// members and exceptions of every group come from one read of the revision,
// the members and exceptions in file order, for any variable, each then kept
// by its kind. Reading the names apart, and each group's assignments into a
// list of its own, met as much fresh memory as the rest of the dialog.
std::vector<MDB_TIME_GROUP> read_groups(ACF_MANAGER* acf_mgr) {
    ACF_SECTION_ASSIGNMENTS found;
    acf_mgr->get_section_assignments(ACF_CATEGORY_SECTION_TYPE_ASSIGNMENT_GROUP, &found);
    std::vector<MDB_TIME_GROUP> groups(found.sections.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        ACF_SECTION_ASSIGNMENTS::SECTION const& section = found.sections[i];
        auto const begin = found.assignments.begin() + static_cast<ptrdiff_t>(section.first);
        auto const end = begin + static_cast<ptrdiff_t>(section.count);
        auto is_member = [](ACF_ASSIGNMENT const* asgn) {
            return asgn->get_type() == ACF_VARIABLE_TYPE_TIMEGROUP_MEMBER &&
                   asgn->get_value(false) != nullptr;
        };
        MDB_TIME_GROUP& group = groups[i];
        group.name = section.identifier;
        group.members.reserve(static_cast<size_t>(std::count_if(begin, end, is_member)));
        for (auto asgn = begin; asgn != end; ++asgn) {
            char const* value = (*asgn)->get_value(false);
            if (value == nullptr) {
                continue;
            }
            if ((*asgn)->get_type() == ACF_VARIABLE_TYPE_TIMEGROUP_MEMBER) {
                group.members.emplace_back(value);
            } else if ((*asgn)->get_type() == ACF_VARIABLE_TYPE_TIMEGROUP_EXCEPTION) {
                group.exceptions.emplace_back(value);
            }
        }
    }
    return groups;
}

void fill_query(ACF_MGR_INPUT_PARAMETERS* query, std::string const& group,
                ACF_VARIABLE_TYPE_ENUM variable, std::string const& value) {
    query->reset();
    query->set_section_identifier(group.c_str());
    query->set_value_string(value.c_str());
    query->set_variable_type(variable);
}

// Calls `act` for every assignment that `groups` make, members first in
// each group; stops at the first false.
template <class ACT> bool for_each_assignment(std::vector<MDB_TIME_GROUP> const& groups, ACT act) {
    for (MDB_TIME_GROUP const& group : groups) {
        for (std::string const& member : group.members) {
            if (!act(group.name, ACF_VARIABLE_TYPE_TIMEGROUP_MEMBER, member)) {
                return false;
            }
        }
        for (std::string const& exception : group.exceptions) {
            if (!act(group.name, ACF_VARIABLE_TYPE_TIMEGROUP_EXCEPTION, exception)) {
                return false;
            }
        }
    }
    return true;
}

// How many assignments `groups` make.
size_t assignment_count(std::vector<MDB_TIME_GROUP> const& groups) {
    size_t count = 0;
    for (MDB_TIME_GROUP const& group : groups) {
        count += group.members.size() + group.exceptions.size();
    }
    return count;
}

// The groups of `these` that `those` do not hold as they are. Each group is
// looked for among those of its name only: a search of every group per group
// made OK on many groups quadratic.
std::vector<MDB_TIME_GROUP> groups_not_in(std::vector<MDB_TIME_GROUP> const& these,
                                          std::vector<MDB_TIME_GROUP> const& those) {
    std::unordered_multimap<std::string, MDB_TIME_GROUP const*> by_name;
    by_name.reserve(those.size());
    for (MDB_TIME_GROUP const& group : those) {
        by_name.emplace(group.name, &group);
    }
    std::vector<MDB_TIME_GROUP> found;
    for (MDB_TIME_GROUP const& group : these) {
        auto named = by_name.equal_range(group.name);
        if (std::none_of(named.first, named.second,
                         [&](auto const& entry) { return *entry.second == group; })) {
            found.push_back(group);
        }
    }
    return found;
}

// Removes every assignment that `groups` make, together: one removal per
// assignment walked every assignment of its kind, which made OK after
// deleting many groups quadratic. Each query is filled where it stays (a
// growing list copied every query it held at each step, into ever larger
// fresh memory), and all are let go on return, before the removals and the
// write that follow need memory of their own.
void remove_assignments(ACF_MANAGER* acf_mgr, std::vector<MDB_TIME_GROUP> const& groups) {
    std::vector<ACF_MGR_INPUT_PARAMETERS> removals(assignment_count(groups));
    size_t filled = 0;
    for_each_assignment(groups, [&](std::string const& group, ACF_VARIABLE_TYPE_ENUM variable,
                                    std::string const& value) {
        fill_query(&removals[filled++], group, variable, value);
        return true;
    });
    acf_mgr->remove_global_assignments(removals);
}

} // namespace

bool mdb_time_groups_read(std::vector<MDB_TIME_GROUP>* groups) {
    ACF_MANAGER* acf_mgr = ACF_MANAGER::get_acf_manager();
    if (acf_mgr == nullptr) {
        MDB_INTERNAL_ERROR("acf_mgr != NULL");
        return false;
    }
    if (!acf_mgr->read_lock()) {
        return false;
    }
    *groups = read_groups(acf_mgr);
    acf_mgr->read_unlock();
    return true;
}

MDB_TIME_GROUPS_WRITE_RESULT mdb_time_groups_write(std::vector<MDB_TIME_GROUP> const& loaded,
                                                   std::vector<MDB_TIME_GROUP> const& groups,
                                                   std::vector<std::string> const& deleted,
                                                   std::string* illegal) {
    // Only the groups that differ from what was loaded are written: an
    // unchanged group keeps its lines as they stand, quotes and all.
    std::vector<MDB_TIME_GROUP> removed = groups_not_in(loaded, groups);
    std::vector<MDB_TIME_GROUP> added = groups_not_in(groups, loaded);
    if (removed.empty() && added.empty() && deleted.empty()) {
        return MDB_TIME_GROUPS_WRITTEN;
    }
    ACF_MANAGER* acf_mgr = ACF_MANAGER::get_acf_manager();
    if (acf_mgr == nullptr) {
        MDB_INTERNAL_ERROR("acf_mgr != NULL");
        return MDB_TIME_GROUPS_LOCKED;
    }
    // Taking the write lock reads the settings file again when it changed on
    // disk (by its nanosecond time, size and inode), so the groups read now
    // are those a write would replace.
    if (!acf_mgr->write_lock(true)) {
        return MDB_TIME_GROUPS_LOCKED;
    }
    if (read_groups(acf_mgr) != loaded) {
        acf_mgr->write_unlock(false);
        return MDB_TIME_GROUPS_CHANGED_OUTSIDE;
    }
    ACF_MGR_INPUT_PARAMETERS query;
    bool legal = for_each_assignment(added, [&](std::string const& group,
                                                ACF_VARIABLE_TYPE_ENUM variable,
                                                std::string const& value) {
        fill_query(&query, group, variable, value);
        // One already set is legal too: it is the one set again.
        if (acf_mgr->is_legal_global_assignment(&query) ||
            acf_mgr->get_last_error_status() == ACF_REVISION_MANAGER::DUPLICATE_FOUND) {
            return true;
        }
        *illegal = (variable == ACF_VARIABLE_TYPE_TIMEGROUP_MEMBER ? "member \"" : "exception \"") +
                   value + "\" of assignment group \"" + group + "\"";
        return false;
    });
    if (!legal) {
        acf_mgr->write_unlock(false);
        return MDB_TIME_GROUPS_ILLEGAL;
    }
    remove_assignments(acf_mgr, removed);
    for_each_assignment(added, [&](std::string const& group, ACF_VARIABLE_TYPE_ENUM variable,
                                   std::string const& value) {
        fill_query(&query, group, variable, value);
        acf_mgr->set_global_assignment(&query);
        return true;
    });
    for (std::string const& name : deleted) {
        acf_mgr->remove_instance_assignments(name.c_str(), nullptr);
        acf_mgr->remove_instance_assignments(nullptr, name.c_str());
    }
    if (!acf_mgr->commit_files_to_disk(true, true)) {
        acf_mgr->drop_uncommitted_changes();
        acf_mgr->write_unlock(false);
        return MDB_TIME_GROUPS_NOT_WRITTEN;
    }
    acf_mgr->write_unlock(true);
    return MDB_TIME_GROUPS_WRITTEN;
}
