// Ready-made views of the collection for the settings-file writer: the lines
// of one settings file in file order, and the assignments, section identifiers
// and sections of one file category.
#include "records/acf_asgn_storage.h"

#include "acf_assignment.h"
#include "acf_internal_error.h"
#include "acf_mgr_input_parameters.h"
#include "acf_table.h"
#include "mem_manager.h"
#include "records/acf_open_table.h"

#include "suite/fileio/fio.h"
#include "suite/general/gen.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

MEM_UNIT_INITIALIZER(ACF);

namespace {

// Null counts as empty; two present texts compare as given.
bool optional_texts_equal(char const* a, char const* b, bool case_sensitive) {
    // For example, null and "" are equal, and null and "x" are not. Two present texts are compared
    // as the flag asks.
    if (a != nullptr && b != nullptr) {
        return case_sensitive ? std::strcmp(a, b) == 0 : gen_stricmp(a, b) == 0;
    }
    return gen_is_empty_string(a) && gen_is_empty_string(b);
}

// A text of blanks alone gives an empty string; "  ab \n" gives "ab".
std::string trimmed(std::string const& text) {
    char const* const blanks = " \t\r\n\f\v";
    size_t const first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

// Each entry's file name decides whether the entry belongs. An entry with no name belongs only to
// a revision file. The return tells whether any assignment counted for the file has changed; the
// visit gets what should be written.
bool ACF_ASGN_STORAGE::visit_entries_for_writing(
    char const* file_name, bool is_revision_file,
    std::function<void(ACF_ASGN_STORAGE_COMMENT_ASSIGNMENT const&)> const& visit) {
    // Entries carry interned file names (or the revision's path): each distinct
    // name is compared with the file once, and runs of one name are common.
    std::unordered_map<char const*, bool> belongs_by_name;
    // The cache is keyed by pointer, so equal names at different addresses are compared
    // separately, and both give the same answer. Leading entries with no name take
    // is_revision_file without a lookup.
    char const* last_file = nullptr;
    bool last_belongs = is_revision_file;
    bool file_changed = false;
    walk_file_order([&](ACF_ASGN_STORAGE_COMMENT_ASSIGNMENT const& entry) {
        char const* entry_file = entry.get_acf_file_name();
        if (entry_file != last_file) {
            last_file = entry_file;
            last_belongs = is_revision_file;
            if (entry_file != nullptr) {
                auto known = belongs_by_name.find(entry_file);
                if (known == belongs_by_name.end()) {
                    known = belongs_by_name
                                .emplace(entry_file,
                                         FIO_PATH::os_specific_comparison(file_name, entry_file))
                                .first;
                }
                last_belongs = known->second;
            }
        }
        if (!last_belongs) {
            return;
        }
        ACF_ASSIGNMENT* asgn = entry.get_assignment();
        // Comment lines have no assignment and are always written when their file belongs.
        if (asgn == nullptr) {
            visit(entry);
            return;
        }
        // Assignments with this trait are visited before the default and removed tests, and never
        // count as a change.
        if (asgn->test_trait_of(ACF_VARIABLE_TRAIT_TYPE_DONT_COPY_TO_NEW_FILE_FORMAT)) {
            visit(entry);
            return;
        }
        // This test comes before the change test, so a changed assignment that has gone back to
        // its default does not mark the file as changed.
        if (!asgn->test_trait_of(ACF_VARIABLE_TRAIT_TYPE_ALWAYS_WRITE_TO_FILE) &&
            asgn->is_default_value()) {
            return;
        }
        // A removed assignment still marks the file as changed, so the file is written again
        // without it.
        file_changed = file_changed || asgn->has_changed();
        if (!asgn->is_removed()) {
            visit(entry);
        }
    });
    return file_changed;
}

void ACF_ASGN_STORAGE::get_comment_assignment_coll_for_writing(
    ACF_ASGN_COMMENT_VECTOR* comment_asgn_list, char const* file_name, bool is_revision_file,
    bool force) {
    if (!ACF_REQUIRE(comment_asgn_list != NULL)) {
        return;
    }
    comment_asgn_list->clear();
    // m_entry_count bounds how many entries can be visited, so the list does not grow during the
    // walk.
    comment_asgn_list->reserve(m_entry_count);
    bool file_changed = visit_entries_for_writing(
        file_name, is_revision_file,
        [comment_asgn_list](ACF_ASGN_STORAGE_COMMENT_ASSIGNMENT const& entry) {
            comment_asgn_list->push_back(entry);
        });
    // An unchanged file gives an empty list unless force is set.
    if (!file_changed && !force) {
        comment_asgn_list->clear();
    }
}

bool ACF_ASGN_STORAGE::get_assignments_for_file_category_section_id_entity(
    ACF_ASSIGNMENT_LIST* coll, ACF_FILE_CATEGORY_ENUM category,
    ACF_CATEGORY_SECTION_TYPE_ENUM section_type, char const* section_identifier,
    char const* entity_name) {
    if (!ACF_REQUIRE(coll != NULL)) {
        return false;
    }
    coll->clear();
    // A default filter gives the values that stand for "any" section type and category.
    ACF_ASGN_SEARCH_FILTER const any;
    walk_file_order([&](ACF_ASGN_STORAGE_COMMENT_ASSIGNMENT const& entry) {
        ACF_ASSIGNMENT* asgn = entry.get_assignment();
        if (asgn == nullptr) {
            return;
        }
        if (!asgn->test_trait_of(ACF_VARIABLE_TRAIT_TYPE_ALWAYS_WRITE_TO_FILE) &&
            (asgn->is_default_value() || asgn->is_removed())) {
            return;
        }
        // The section identifier is compared ignoring case and the entity name with case, and for
        // both a null text equals an empty one.
        if (asgn->get_file_category() != category ||
            (section_type != any.section_type && !asgn->test_section_type_of(section_type)) ||
            !optional_texts_equal(asgn->get_section_identifier(), section_identifier, false) ||
            !optional_texts_equal(asgn->get_entity_name(), entity_name, true)) {
            return;
        }
        coll->push_back(asgn);
    });
    return !coll->empty();
}

void ACF_ASGN_STORAGE::get_list_of_section_identifiers(
    ACF_CATEGORY_SECTION_TYPE_ENUM section_type, ACF_FILE_CATEGORY_ENUM category,
    std::list<std::string>* section_identifiers_list,
    std::map<std::string, int>* duplicate_section_identifiers_map, std::string const& entity_name) {
    if (!ACF_REQUIRE(section_identifiers_list != NULL) ||
        !ACF_REQUIRE(duplicate_section_identifiers_map != NULL)) {
        return;
    }
    // An entity name that is empty after trimming means any entity.
    std::string const entity = trimmed(entity_name);
    ACF_ASGN_SEARCH_FILTER const any;
    // The identifiers met so far, as their assignments hold them: entering
    // one met again in the map built a string for each of its assignments
    // (every member of an assignment group after the first).
    std::unordered_set<std::string_view> met;
    walk_keys(whole_key_index(), [&](ACF_ASSIGNMENT const* asgn) {
        char const* section_id = asgn->get_section_identifier();
        if (asgn->is_removed() || gen_is_empty_string(section_id) ||
            (section_type != any.section_type && !asgn->test_section_type_of(section_type)) ||
            (category != any.file_category && asgn->get_file_category() != category)) {
            return true;
        }
        if (!entity.empty() &&
            (gen_is_empty_string(asgn->get_entity_name()) || entity != asgn->get_entity_name())) {
            return true;
        }
        // The set holds views into the assignments' own texts, so no string is built for a repeat.
        // An identifier already in the caller's map gets no count of 1 and is not listed again, so
        // the list keeps first-met order in key order.
        if (met.insert(section_id).second &&
            duplicate_section_identifiers_map->emplace(section_id, 1).second) {
            section_identifiers_list->push_back(section_id);
        }
        return true;
    });
}

void ACF_ASGN_STORAGE::get_section_assignments(ACF_CATEGORY_SECTION_TYPE_ENUM section_type,
                                               ACF_FILE_CATEGORY_ENUM category,
                                               ACF_ASGN_SEARCH_FILTER const& filter,
                                               bool allow_ignored, ACF_SECTION_ASSIGNMENTS* found) {
    if (!ACF_REQUIRE(found != NULL)) {
        return;
    }
    *found = ACF_SECTION_ASSIGNMENTS();
    // Without manager storage the result stays empty.
    if (!have_manager_storage()) {
        return;
    }
    ACF_MGR_INPUT_PARAMETERS const any_variable;
    // m_working_parameters is reused for each assignment, and only its section identifier is set
    // before each match.
    init_and_clean_local_parameters_from(&any_variable, true, false);
    ACF_MGR_INPUT_PARAMETERS& params = *m_working_parameters;
    ACF_ASGN_SEARCH_FILTER const any;
    // The identifiers that fold alike form a class, found by the folded hash
    // through an open-addressing table; a class links the identifiers listed
    // in it (the same text in other cases). Arrays, not a node per
    // identifier or assignment: on many sections, memory met for the first
    // time was most of the read.
    struct CLASS {
        char const* text;
        uint32_t hash;
        uint32_t listed = NONE;
        uint32_t count = 0;
    };
    struct LISTED {
        uint32_t in_class;
        uint32_t next = NONE;
    };
    struct MATCH {
        uint32_t in_class;
        uint32_t order;
        ACF_ASSIGNMENT* asgn;
    };
    std::vector<CLASS> classes;
    std::vector<uint32_t> cells(acf_open_table_size(0, 0), NONE);
    std::vector<LISTED> listed;
    std::vector<MATCH> matches;
    auto class_of = [&](char const* text) {
        // The hash is taken on the folded text, so identifiers differing only in case probe the
        // same cells.
        uint32_t const hash = static_cast<uint32_t>(gen_hash(text, true));
        auto empty = [&](size_t cell) { return cells[cell] == NONE; };
        size_t const cell = acf_open_table_find(hash, cells.size(), empty, [&](size_t at) {
            CLASS const& held = classes[cells[at]];
            return held.hash == hash && gen_stricmp(held.text, text) == 0;
        });
        if (cells[cell] != NONE) {
            return cells[cell];
        }
        uint32_t const made = static_cast<uint32_t>(classes.size());
        classes.push_back(CLASS{text, hash});
        cells[cell] = made;
        // The new class has already been stored. A growth rebuilds the table from every class, and
        // no two classes are equal, so the probe only looks for an empty cell.
        if (acf_open_table_size(cells.size(), classes.size()) != cells.size()) {
            cells.assign(acf_open_table_size(cells.size(), classes.size()), NONE);
            for (uint32_t i = 0; i < classes.size(); ++i) {
                cells[acf_open_table_find(classes[i].hash, cells.size(), empty,
                                          [](size_t) { return false; })] = i;
            }
        }
        return made;
    };
    walk_keys(whole_key_index(), [&](ACF_ASSIGNMENT* asgn) {
        char const* section_id = asgn->get_section_identifier();
        if (gen_is_empty_string(section_id)) {
            return true;
        }
        bool const lists =
            !asgn->is_removed() &&
            (section_type == any.section_type || asgn->test_section_type_of(section_type)) &&
            (category == any.file_category || asgn->get_file_category() == category);
        // Its own identifier in the query: the match compares them ignoring
        // case, which is what puts it in its class.
        params.set_section_identifier(section_id);
        SLOT const& held = m_slots[slot_of(asgn)];
        // Only an assignment that has an entry can count as a match.
        bool const matches_query =
            held.has_entry &&
            does_assignment_match(asgn, &params, filter, allow_ignored, false, true, false);
        if (!lists && !matches_query) {
            return true;
        }
        uint32_t const in_class = class_of(section_id);
        if (matches_query) {
            matches.push_back(MATCH{in_class, held.order, asgn});
            ++classes[in_class].count;
        }
        if (lists) {
            uint32_t* link = &classes[in_class].listed;
            // Within a class, each exact spelling is listed once. listed and found->sections grow
            // together, so their indexes agree.
            while (*link != NONE &&
                   std::strcmp(found->sections[*link].identifier, section_id) != 0) {
                link = &listed[*link].next;
            }
            if (*link == NONE) {
                *link = static_cast<uint32_t>(listed.size());
                listed.push_back(LISTED{in_class});
                found->sections.push_back({section_id, 0, 0});
            }
        }
        return true;
    });
    // Each class's matches together, in file order.
    std::vector<size_t> first(classes.size() + 1, 0);
    for (size_t i = 0; i < classes.size(); ++i) {
        first[i + 1] = first[i] + classes[i].count;
    }
    std::vector<MATCH> placed(matches.size());
    std::vector<size_t> next(first.begin(), first.end() - 1);
    for (MATCH const& match : matches) {
        placed[next[match.in_class]++] = match;
    }
    found->assignments.reserve(placed.size());
    for (size_t i = 0; i < classes.size(); ++i) {
        auto begin = placed.begin() + static_cast<ptrdiff_t>(first[i]);
        auto end = placed.begin() + static_cast<ptrdiff_t>(first[i + 1]);
        // Within a class, matches go in file order; classes go in the order they were first met in
        // key order.
        std::sort(begin, end, [](MATCH const& a, MATCH const& b) { return a.order < b.order; });
        for (auto match = begin; match != end; ++match) {
            found->assignments.push_back(match->asgn);
        }
    }
    for (size_t i = 0; i < listed.size(); ++i) {
        uint32_t const in_class = listed[i].in_class;
        // Every spelling in a class points at the same block of the class's matches.
        found->sections[i].first = first[in_class];
        found->sections[i].count = classes[in_class].count;
    }
}

bool ACF_ASGN_STORAGE::internal_check_if_assignments_exist_for_section(
    ACF_CATEGORY_SECTION_TYPE_ENUM section_type, ACF_FILE_CATEGORY_ENUM category,
    char const* section_identifier, ACF_ASSIGNMENT* asgn) {
    if (asgn == nullptr) {
        return false;
    }
    ACF_ASGN_SEARCH_FILTER const any;
    char const* asgn_section_id = asgn->get_section_identifier();
    return (section_type == any.section_type || asgn->test_section_type_of(section_type)) &&
           !asgn->is_removed() &&
           (category == any.file_category || asgn->get_file_category() == category) &&
           !gen_is_empty_string(asgn_section_id) &&
           (gen_is_empty_string(section_identifier) ||
            gen_stricmp(section_identifier, asgn_section_id) == 0);
}

bool ACF_ASGN_STORAGE::check_if_assignments_exist_for_section(
    ACF_CATEGORY_SECTION_TYPE_ENUM section_type, ACF_FILE_CATEGORY_ENUM category,
    char const* section_identifier) {
    for (ENTRY entry = m_first_entry; entry != NONE; entry = next_of(entry)) {
        // Only even entries name a slot, as entry >> 1; odd entries are skipped. The walk stops at
        // the first assignment that qualifies.
        if ((entry & 1) == 0 &&
            internal_check_if_assignments_exist_for_section(
                section_type, category, section_identifier, m_slots[entry >> 1].asgn)) {
            return true;
        }
    }
    return false;
}
