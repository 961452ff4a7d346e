#include "sys/mdb/mdb_assignment_groups_settings.h"

#include "sys/mdb/mdb.h"

#include "acf_assignment.h"
#include "acf_manager.h"
#include "acf_mgr_input_parameters.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

// The member or exception assignments of one group as the settings hold them,
// in file order, for any variable, each then kept by its kind.
template <class VISIT>
void for_each_value(ACF_SECTION_ASSIGNMENTS const& found,
                    ACF_SECTION_ASSIGNMENTS::SECTION const& section, VISIT visit) {
    auto const begin = found.assignments.begin() + static_cast<ptrdiff_t>(section.first);
    for (auto asgn = begin; asgn != begin + static_cast<ptrdiff_t>(section.count); ++asgn) {
        char const* value = (*asgn)->get_value(false);
        ACF_VARIABLE_TYPE_ENUM const type = (*asgn)->get_type();
        if (value != nullptr && (type == ACF_VARIABLE_TYPE_TIMEGROUP_MEMBER ||
                                 type == ACF_VARIABLE_TYPE_TIMEGROUP_EXCEPTION)) {
            visit(type, value);
        }
    }
}

// Every group as the settings hold them; the caller holds a lock. The names,
// members and exceptions of every group come from one read of the revision.
// Reading the names apart, and each group's assignments into a list of its
// own, met as much fresh memory as the rest of the dialog.
std::vector<MDB_TIME_GROUP> read_groups(ACF_MANAGER* acf_mgr) {
    ACF_SECTION_ASSIGNMENTS found;
    acf_mgr->get_section_assignments(ACF_CATEGORY_SECTION_TYPE_ASSIGNMENT_GROUP, &found);
    std::vector<MDB_TIME_GROUP> groups(found.sections.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        MDB_TIME_GROUP& group = groups[i];
        group.name = found.sections[i].identifier;
        size_t members = 0;
        for_each_value(found, found.sections[i], [&](ACF_VARIABLE_TYPE_ENUM type, char const*) {
            members += type == ACF_VARIABLE_TYPE_TIMEGROUP_MEMBER;
        });
        group.members.reserve(members);
        for_each_value(found, found.sections[i],
                       [&](ACF_VARIABLE_TYPE_ENUM type, char const* value) {
                           (type == ACF_VARIABLE_TYPE_TIMEGROUP_MEMBER ? group.members
                                                                       : group.exceptions)
                               .emplace_back(value);
                       });
    }
    return groups;
}

// Whether the settings hold `groups` as read_groups gives them; the caller
// holds a lock. Compared where they stand: a copy of every group, to compare
// it once and throw it away, was a tenth of OK after deleting many groups.
bool holds_groups(ACF_MANAGER* acf_mgr, std::vector<MDB_TIME_GROUP> const& groups) {
    ACF_SECTION_ASSIGNMENTS found;
    acf_mgr->get_section_assignments(ACF_CATEGORY_SECTION_TYPE_ASSIGNMENT_GROUP, &found);
    if (found.sections.size() != groups.size()) {
        return false;
    }
    for (size_t i = 0; i < groups.size(); ++i) {
        MDB_TIME_GROUP const& group = groups[i];
        if (group.name != found.sections[i].identifier) {
            return false;
        }
        size_t members = 0;
        size_t exceptions = 0;
        bool same = true;
        for_each_value(found, found.sections[i],
                       [&](ACF_VARIABLE_TYPE_ENUM type, char const* value) {
                           std::vector<std::string> const& held =
                               type == ACF_VARIABLE_TYPE_TIMEGROUP_MEMBER ? group.members
                                                                          : group.exceptions;
                           size_t& at = type == ACF_VARIABLE_TYPE_TIMEGROUP_MEMBER ? members
                                                                                   : exceptions;
                           same = same && at < held.size() && held[at] == value;
                           ++at;
                       });
        if (!same || members != group.members.size() || exceptions != group.exceptions.size()) {
            return false;
        }
    }
    return true;
}

void fill_query(ACF_MGR_INPUT_PARAMETERS* query, std::string const& group,
                ACF_VARIABLE_TYPE_ENUM variable, std::string const& value) {
    query->reset();
    query->set_section_identifier(group.c_str());
    query->set_value_string(value.c_str());
    query->set_variable_type(variable);
}

// Groups named by address: the ones to write are chosen, not copied.
using GROUP_REFS = std::vector<MDB_TIME_GROUP const*>;

// Calls `act` for every assignment that `groups` make, members first in
// each group; stops at the first false.
template <class ACT> bool for_each_assignment(GROUP_REFS const& groups, ACT act) {
    for (MDB_TIME_GROUP const* group : groups) {
        for (std::string const& member : group->members) {
            if (!act(group->name, ACF_VARIABLE_TYPE_TIMEGROUP_MEMBER, member)) {
                return false;
            }
        }
        for (std::string const& exception : group->exceptions) {
            if (!act(group->name, ACF_VARIABLE_TYPE_TIMEGROUP_EXCEPTION, exception)) {
                return false;
            }
        }
    }
    return true;
}

// The groups of `these` that `those` do not hold as they are. Each group is
// looked for among those of its name only: a search of every group per group
// made OK on many groups quadratic.
GROUP_REFS groups_not_in(std::vector<MDB_TIME_GROUP> const& these,
                         std::vector<MDB_TIME_GROUP> const& those) {
    GROUP_REFS found;
    if (these.empty()) {
        return found;
    }
    std::unordered_multimap<std::string_view, MDB_TIME_GROUP const*> by_name;
    by_name.reserve(those.size());
    for (MDB_TIME_GROUP const& group : those) {
        by_name.emplace(group.name, &group);
    }
    for (MDB_TIME_GROUP const& group : these) {
        auto named = by_name.equal_range(group.name);
        if (std::none_of(named.first, named.second,
                         [&](auto const& entry) { return *entry.second == group; })) {
            found.push_back(&group);
        }
    }
    return found;
}

// The removal query of every assignment that `groups` make, members first
// in each group, filled as the removal asks for it. All of them are removed
// together: one removal per assignment walked every assignment of its kind,
// which made OK after deleting many groups quadratic. A record of every query
// at once, some 400 bytes each, made it fault in tens of fresh megabytes.
class REMOVALS final : public ACF_MGR_QUERY_SOURCE {
public:
    explicit REMOVALS(GROUP_REFS const& groups) {
        size_t count = 0;
        for (MDB_TIME_GROUP const* group : groups) {
            count += group->members.size() + group->exceptions.size();
        }
        m_lines.reserve(count);
        for_each_assignment(groups, [this](std::string const& group,
                                           ACF_VARIABLE_TYPE_ENUM variable,
                                           std::string const& value) {
            m_lines.push_back({&group, variable, &value});
            return true;
        });
    }
    size_t size() const override { return m_lines.size(); }
    void fill(size_t i, ACF_MGR_INPUT_PARAMETERS* query) const override {
        fill_query(query, *m_lines[i].group, m_lines[i].variable, *m_lines[i].value);
    }

private:
    struct LINE {
        std::string const* group;
        ACF_VARIABLE_TYPE_ENUM variable;
        std::string const* value;
    };
    std::vector<LINE> m_lines;
};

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
    GROUP_REFS const removed = groups_not_in(loaded, groups);
    GROUP_REFS const added = groups_not_in(groups, loaded);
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
    if (!holds_groups(acf_mgr, loaded)) {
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
    acf_mgr->remove_global_assignments(REMOVALS(removed));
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
