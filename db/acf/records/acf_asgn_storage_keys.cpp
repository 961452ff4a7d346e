// The key index: the assignments held under each key, found through an
// open-addressing table of the keys, and the keys grouped by the variable whose
// user name they begin with, so that a search of one variable visits that
// variable's keys alone. Key order, in which every lookup chooses its first
// match and every listing and removal goes, is key text ascending, then the
// order in which the assignments came under the key.
#include "records/acf_asgn_storage.h"

#include "acf_assignment.h"
#include "acf_table.h"
#include "records/acf_open_table.h"

#include <algorithm>
#include <functional>

namespace {

// Every key begins with the user name of its variable, "#N" for freeform ones.
std::string key_prefix(ACF_VARIABLE_TYPE_ENUM type) {
    return type == ACF_VARIABLE_TYPE_NONE ? "#N" : acf_get_variable_user_name(type);
}

} // namespace

// The view points into the key's kept text, so it is valid only until drop_key gives that text
// back; a view taken before a drop must not be used after it.
std::string_view ACF_ASGN_STORAGE::key_text(uint32_t key) const {
    return std::string_view(m_keys[key].text, m_keys[key].length);
}

// Returns the cell holding the key, or the empty cell where the probe stopped, which is where the
// key would go. The stored hash is compared first, so texts are compared only on equal hashes. The
// table must not be empty.
size_t ACF_ASGN_STORAGE::key_cell(std::string_view key, uint32_t hash) const {
    return acf_open_table_find(
        hash, m_key_cells.size(), [this](size_t cell) { return m_key_cells[cell] == NONE; },
        [&](size_t cell) {
            uint32_t const held = m_key_cells[cell];
            return m_keys[held].hash == hash && key_text(held) == key;
        });
}

// Before any key is filed the table is empty, so NONE comes from the empty check. Otherwise the
// cell found holds NONE when the probe ended at an empty cell.
uint32_t ACF_ASGN_STORAGE::find_key(std::string_view key) const {
    return m_key_cells.empty() ? NONE : m_key_cells[key_cell(key, acf_open_table_hash(key))];
}

// Every held key is put back using its stored hash, so no text is hashed again. Freed keys are
// skipped by their null text, which drop_key leaves behind by resetting the KEY.
void ACF_ASGN_STORAGE::grow_key_cells(size_t keys) {
    size_t const size = acf_open_table_size(m_key_cells.size(), keys);
    if (size == m_key_cells.size()) {
        return;
    }
    m_key_cells.assign(size, NONE);
    for (uint32_t key = 0; key < m_keys.size(); ++key) {
        if (m_keys[key].text != nullptr) {
            m_key_cells[key_cell(key_text(key), m_keys[key].hash)] = key;
        }
    }
}

// The group is created the first time its prefix is asked for, and its number is its place in
// m_groups. variable_key_range only looks the prefix up, so a query never creates a group.
uint32_t ACF_ASGN_STORAGE::group_of(ACF_VARIABLE_TYPE_ENUM type) {
    auto found = m_group_of_prefix.try_emplace(key_prefix(type), 0);
    if (found.second) {
        found.first->second = static_cast<uint32_t>(m_groups.size());
        m_groups.emplace_back();
    }
    return found.first->second;
}

void ACF_ASGN_STORAGE::file_under_key(uint32_t slot, std::string_view text,
                                      ACF_VARIABLE_TYPE_ENUM type) {
    // The table grows before the cell is found; growing between the find and the store would leave
    // the found cell pointing into a rebuilt table.
    grow_key_cells(m_key_count + 1);
    uint32_t const hash = acf_open_table_hash(text);
    size_t const cell = key_cell(text, hash);
    uint32_t key = m_key_cells[cell];
    if (key == NONE) {
        key = m_free_key;
        if (key != NONE) {
            // Freed key numbers are chained through the first field of each freed KEY, which
            // drop_key sets.
            m_free_key = m_keys[key].first;
        } else {
            key = static_cast<uint32_t>(m_keys.size());
            m_keys.emplace_back();
        }
        KEY& added = m_keys[key];
        added = KEY();
        added.text = keep_text(text);
        added.length = static_cast<uint32_t>(text.size());
        added.hash = hash;
        added.group = group_of(type);
        // This is the index that the push_back in add_to_group gives the key.
        added.group_place = static_cast<uint32_t>(m_groups[added.group].keys.size());
        add_to_group(added.group, key);
        m_key_cells[cell] = key;
        ++m_key_count;
    } else if (uint32_t const group = group_of(type); group != m_keys[key].group) {
        // Another variable's name and target spell the key.
        auto others = m_other_groups.equal_range(key);
        // Each other group is recorded once per key, so a group lists a key at most once however
        // many of its slots spell it.
        if (std::none_of(others.first, others.second,
                         [group](auto const& other) { return other.second == group; })) {
            m_other_groups.emplace(key, group);
            add_to_group(group, key);
        }
    }
    KEY& held = m_keys[key];
    SLOT& filed = m_slots[slot];
    filed.key = key;
    // The slot goes at the tail, which keeps the slots under a key in the order they arrived, the
    // second part of key order. The slot must not already be linked under a key, because its links
    // are overwritten.
    filed.key_prev = held.last;
    filed.key_next = NONE;
    (held.last != NONE ? m_slots[held.last].key_next : held.first) = slot;
    held.last = slot;
}

void ACF_ASGN_STORAGE::take_from_key(uint32_t slot) {
    SLOT& taken = m_slots[slot];
    KEY& key = m_keys[taken.key];
    (taken.key_prev != NONE ? m_slots[taken.key_prev].key_next : key.first) = taken.key_next;
    (taken.key_next != NONE ? m_slots[taken.key_next].key_prev : key.last) = taken.key_prev;
    // The key number is taken before taken.key is cleared, because drop_key needs it.
    uint32_t const emptied = key.first == NONE ? taken.key : NONE;
    taken.key = NONE;
    taken.key_prev = NONE;
    taken.key_next = NONE;
    if (emptied != NONE) {
        drop_key(emptied);
    }
}

void ACF_ASGN_STORAGE::drop_key(uint32_t key) {
    KEY& dropped = m_keys[key];
    size_t const size = m_key_cells.size();
    // This runs before the text is dropped, because key_cell compares the text. Later cells of the
    // probe run are shifted back into the gap, so no tombstone is left in the table.
    size_t const gap = acf_open_table_close_gap(
        key_cell(key_text(key), dropped.hash), size,
        [this](size_t at) { return m_key_cells[at] != NONE; },
        [this, size](size_t at) { return acf_open_table_home(m_keys[m_key_cells[at]].hash, size); },
        [this](size_t from, size_t to) { m_key_cells[to] = m_key_cells[from]; });
    m_key_cells[gap] = NONE;
    --m_key_count;

    // A group entry is only marked NONE, and the group is compacted once more than 64 are marked
    // and they are over half the group. For example, a group of 100 entries is compacted at its
    // 65th drop (130 > 100), and a group of 200 entries at its 101st drop.
    auto leave = [this](uint32_t group, size_t place) {
        m_groups[group].keys[place] = NONE;
        if (++m_groups[group].dropped > 64 &&
            m_groups[group].dropped * 2 > m_groups[group].keys.size()) {
            sort_group(group);
        }
    };
    auto others = m_other_groups.equal_range(key);
    for (auto other = others.first; other != others.second; ++other) {
        std::vector<uint32_t> const& keys = m_groups[other->second].keys;
        // Only the key's own group stores its place, so in other groups the place is searched for.
        leave(other->second, std::find(keys.begin(), keys.end(), key) - keys.begin());
    }
    m_other_groups.erase(key);
    leave(dropped.group, dropped.group_place);
    drop_text(dropped.text, dropped.length);
    dropped = KEY();
    dropped.first = m_free_key;
    m_free_key = key;
}

void ACF_ASGN_STORAGE::add_to_group(uint32_t group, uint32_t key) {
    std::vector<uint32_t>& keys = m_groups[group].keys;
    // A key that follows the last one of a sorted group keeps it sorted.
    bool const extends_sorted =
        m_groups[group].sorted == keys.size() &&
        (keys.empty() || (keys.back() != NONE && key_text(keys.back()) < key_text(key)));
    keys.push_back(key);
    if (extends_sorted) {
        m_groups[group].sorted = keys.size();
    }
}

void ACF_ASGN_STORAGE::sort_group(uint32_t index) {
    KEY_GROUP& group = m_groups[index];
    if (group.sorted == group.keys.size() && group.dropped == 0) {
        return;
    }
    // Entries marked NONE are squeezed out while counting how many of the sorted prefix survive.
    // When sorted is 0, the whole group is sorted.
    size_t kept = 0;
    size_t sorted = 0;
    for (size_t i = 0; i < group.keys.size(); ++i) {
        if (group.keys[i] != NONE) {
            group.keys[kept++] = group.keys[i];
        }
        if (i + 1 == group.sorted) {
            sorted = kept;
        }
    }
    group.keys.resize(kept);
    auto by_text = [this](uint32_t a, uint32_t b) { return key_text(a) < key_text(b); };
    std::sort(group.keys.begin() + sorted, group.keys.end(), by_text);
    std::inplace_merge(group.keys.begin(), group.keys.begin() + sorted, group.keys.end(), by_text);
    group.sorted = kept;
    group.dropped = 0;
    // Places are stored only for a key's own group, so entries that are there through
    // m_other_groups keep none.
    for (size_t i = 0; i < kept; ++i) {
        if (m_keys[group.keys[i]].group == index) {
            m_keys[group.keys[i]].group_place = static_cast<uint32_t>(i);
        }
    }
}

// Every held key is collected and sorted by text on each call, which costs n log n.
ACF_ASGN_STORAGE::KEY_RANGE ACF_ASGN_STORAGE::whole_key_index() const {
    KEY_RANGE range;
    range.reserve(m_key_count);
    for (uint32_t key = 0; key < m_keys.size(); ++key) {
        if (m_keys[key].text != nullptr) {
            range.push_back(key);
        }
    }
    std::sort(range.begin(), range.end(),
              [this](uint32_t a, uint32_t b) { return key_text(a) < key_text(b); });
    return range;
}

ACF_ASGN_STORAGE::KEY_RANGE ACF_ASGN_STORAGE::equal_key_range(std::string_view key) const {
    uint32_t const found = find_key(key);
    // A key text names at most one key, so the range holds zero or one key.
    return found == NONE ? KEY_RANGE() : KEY_RANGE{found};
}

ACF_ASGN_STORAGE::KEY_RANGE ACF_ASGN_STORAGE::variable_key_range(ACF_VARIABLE_TYPE_ENUM type,
                                                                 bool freeform) {
    // NONE without freeform means every key; with freeform it means the "#N" group. The group is
    // compacted and sorted first, so the copy returned has no NONE entries.
    if (type == ACF_VARIABLE_TYPE_NONE && !freeform) {
        return whole_key_index();
    }
    auto found = m_group_of_prefix.find(key_prefix(type));
    if (found == m_group_of_prefix.end()) {
        return KEY_RANGE();
    }
    sort_group(found->second);
    return m_groups[found->second].keys;
}
