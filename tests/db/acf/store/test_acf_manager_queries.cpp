// The project manager's guarded queries, reading other settings files, the
// change detection of the settings file, and the bulk removals, over real
// projects in a temporary directory.
#include "acf_manager_test_project.h"

#include "acf_assignment.h"
#include "acf_revision_manager_test_support.h"

#include "suite/general/gen.h"

#include <algorithm>
#include <functional>

namespace {

using NAMES = ACF_MANAGER::STRING_LIST;

// CURRENT is the version line that every revision text here starts with. A settings file holding
// exactly CURRENT on disk is a revision with no assignments written.
std::string const CURRENT = acf_test_current_version_line();

using ManagerQueries = AcfManagerProject;

// Lists that a lock guards: nothing without a lock, the store's answer under a
// read or the write lock.
TEST_F(ManagerQueries, ListsNeedAReadOrWriteLock) {
    // The Tcl file is pulled in by a source line, so the include-files query has one known entry:
    // the full path dir.file gives.
    acf_test_write(dir.file("extra.tcl"), "set_global_assignment -name SMART_RECOMPILE On\n");
    // The revision holds one rough region, region1, and one instance assignment under entity sub.
    // That gives each list query in the table exactly one expected answer.
    write_project("chip",
                  {{"chip", CURRENT + "source " + dir.file("extra.tcl") +
                                "\n"
                                "set_global_assignment -name XR_ROUGH On -section_id region1 "
                                "-width 10 -height 5\n"
                                "set_instance_assignment -name IO_STANDARD \"2.5 V\" -to "
                                "led0 -entity sub\n"}});
    ASSERT_EQ(open("chip"), 0);

    // Each case has a name for failure messages and a query that fills the list it is given and
    // returns whether it answered. An empty expected list skips the content check.
    struct CASE {
        char const* name;
        std::function<bool(NAMES*)> query;
        NAMES expected;
    };
    std::vector<CASE> const cases = {
        {"entities",
         [&](NAMES* out) { return manager->get_list_of_current_entities(out); },
         {"sub"}},
        {"include files",
         [&](NAMES* out) { return manager->get_list_of_include_files(out); },
         {dir.file("extra.tcl")}},
        {"section identifiers",
         [&](NAMES* out) {
             return manager->get_list_of_section_identifiers(
                 ACF_CATEGORY_SECTION_TYPE_BRACKFIELD_REGION, out, "");
         },
         {"region1"}},
        {"section existence",
         [&](NAMES*) {
             // This query takes no list and writes nothing. It stays in the table so its lock rule
             // is checked, and its empty expected list skips the content comparison.
             return manager->check_if_assignments_exist_for_section(
                 ACF_CATEGORY_SECTION_TYPE_BRACKFIELD_REGION, "region1");
         },
         {}},
    };
    // Each query runs three times on one list: without a lock, under a read lock, then under the
    // write lock.
    for (CASE const& c : cases) {
        NAMES out;
        EXPECT_FALSE(c.query(&out)) << c.name << " without a lock";
        // The list is checked empty after the refusal, so a refused query is shown to write
        // nothing into it.
        EXPECT_TRUE(out.empty()) << c.name;
        ASSERT_TRUE(manager->read_lock());
        EXPECT_TRUE(c.query(&out)) << c.name << " under a read lock";
        manager->read_unlock();
        // Only the read-locked answer is compared with the expected list. The write-locked call is
        // checked for its return value alone.
        if (!c.expected.empty()) {
            EXPECT_EQ(out, c.expected) << c.name;
        }
        // Cleared so the write-locked call does not add to the answer the read-locked call left.
        out.clear();
        ASSERT_TRUE(manager->write_lock(false));
        EXPECT_TRUE(c.query(&out)) << c.name << " under the write lock";
        manager->write_unlock(false);
    }
}

// The sections read at once are the identifiers listed and, for each, its
// global assignments of any variable in file order, as the two reads give
// them: identifiers that differ in case share their assignments; removed and
// disabled ones, instance ones and those of another section
// type under the same identifier are where those reads put them, and a
// member removed and set again is where the file order holds it.
TEST_F(ManagerQueries, SectionAssignmentsAreTheListedIdentifiersWithTheirCollections) {
    // Builds one global assignment line from a name and its arguments, so the revision below reads
    // as a plain list of settings.
    auto const line = [](std::string const& rest) {
        return "set_global_assignment -name " + rest + "\n";
    };
    // Groups g1, G1 and g2 differ only in case. There is a disabled member c, a rough region under
    // g2 and another under region1, an instance member under g3, and g2 members f and h on either
    // side of it.
    write_project(
        "chip",
        {{"chip",
          CURRENT + line("TOP_LEVEL_ENTITY top") +
              line("ASSIGNMENT_GROUP_MEMBER a -section_id g1") +
              line("ASSIGNMENT_GROUP_EXCEPTION x -section_id g2") +
              line("ASSIGNMENT_GROUP_EXCEPTION y -section_id g1") +
              line("ASSIGNMENT_GROUP_MEMBER b -section_id G1") +
              line("ASSIGNMENT_GROUP_MEMBER c -section_id g1 -disable") +
              line("XR_ROUGH On -section_id g2 -width 10 -height 5") +
              line("XR_ROUGH On -section_id region1 -width 10 -height 5") +
              line("ASSIGNMENT_GROUP_MEMBER f -section_id g2") +
              "set_instance_assignment -name ASSIGNMENT_GROUP_MEMBER g -to n -section_id g3\n" +
              line("ASSIGNMENT_GROUP_MEMBER h -section_id g2")}});
    ASSERT_EQ(open("chip"), 0);
    ACF_SECTION_ASSIGNMENTS found;
    // Without a lock the single read refuses and leaves found empty.
    EXPECT_FALSE(
        manager->get_section_assignments(ACF_CATEGORY_SECTION_TYPE_ASSIGNMENT_GROUP, &found))
        << "without a lock";
    EXPECT_TRUE(found.sections.empty());

    // The removals and sets below need the write lock, and they make the store differ from the
    // file before the two reads are compared.
    ASSERT_TRUE(manager->write_lock(false));
    // Builds the input record for one group member: its variable, value and section identifier.
    auto const member = [](char const* value, char const* group) {
        ACF_MGR_INPUT_PARAMETERS params;
        params.set_variable_string("ASSIGNMENT_GROUP_MEMBER");
        params.set_value_string(value);
        params.set_section_identifier(group);
        return params;
    };
    // f leaves g2, so it must show up in neither read.
    ACF_MGR_INPUT_PARAMETERS removed = member("f", "g2");
    EXPECT_TRUE(manager->remove_global_assignment(&removed));
    // a is removed from g1 and then set again with the same record.
    ACF_MGR_INPUT_PARAMETERS again = member("a", "g1");
    EXPECT_TRUE(manager->remove_global_assignment(&again));
    EXPECT_NE(manager->set_global_assignment(&again), nullptr);
    // i opens a new section, g4, that exists only in memory.
    ACF_MGR_INPUT_PARAMETERS added = member("i", "g4");
    EXPECT_NE(manager->set_global_assignment(&added), nullptr);

    // For both section types, the single call must match the two separate reads: first the
    // identifier list, then the global assignment collections for those names.
    for (ACF_CATEGORY_SECTION_TYPE_ENUM section : {ACF_CATEGORY_SECTION_TYPE_ASSIGNMENT_GROUP,
                                                   ACF_CATEGORY_SECTION_TYPE_BRACKFIELD_REGION}) {
        SCOPED_TRACE(section);
        NAMES listed;
        manager->get_list_of_section_identifiers(section, &listed, "");
        std::vector<std::string> const names(listed.begin(), listed.end());
        // A record with no variable set, so each collection takes the global assignments of every
        // variable in its section.
        ACF_MGR_INPUT_PARAMETERS any_variable;
        std::vector<ACF_REVISION_MANAGER::ASSIGNMENT_LIST> colls;
        manager->get_global_assignment_colls(&any_variable, names, &colls);
        // found is reused across both section types. The size check would fail if a call added to
        // the earlier result instead of refilling it.
        ASSERT_TRUE(manager->get_section_assignments(section, &found));
        ASSERT_EQ(found.sections.size(), names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            ACF_SECTION_ASSIGNMENTS::SECTION const& got = found.sections[i];
            EXPECT_EQ(got.identifier, names[i]);
            // Each section is a slice of the one flat assignments vector. For example, first 3
            // with count 3 covers elements 3, 4 and 5.
            auto const first = found.assignments.begin() + static_cast<ptrdiff_t>(got.first);
            // The slice is compared pointer by pointer with the collection, so both hold the same
            // records in the same order.
            EXPECT_EQ(
                std::vector<ACF_ASSIGNMENT*>(first, first + static_cast<ptrdiff_t>(got.count)),
                std::vector<ACF_ASSIGNMENT*>(colls[i].begin(), colls[i].end()))
                << names[i];
        }
    }
    // The case the groups dialog reads: what the two reads give, spelled out.
    ASSERT_TRUE(
        manager->get_section_assignments(ACF_CATEGORY_SECTION_TYPE_ASSIGNMENT_GROUP, &found));
    // Spells each section out as "identifier: value value ...", using get_value(false) on each
    // record in its slice.
    std::vector<std::string> read;
    for (ACF_SECTION_ASSIGNMENTS::SECTION const& section : found.sections) {
        std::string text = std::string(section.identifier) + ":";
        for (size_t i = section.first; i < section.first + section.count; ++i) {
            text += std::string(" ") + found.assignments[i]->get_value(false);
        }
        read.push_back(text);
    }
    // g2 holds x, the rough region's On and h, but not the removed f. g1 and G1 both give a y b,
    // without the disabled c. g4 holds the new i. g3, named only by an instance assignment, gives
    // nothing.
    EXPECT_EQ(read,
              (std::vector<std::string>{"g2: x On h", "g1: a y b", "G1: a y b", "g4: i", "g3:"}));
    manager->write_unlock(false);
}

// A null list or record is the caller's broken invariant: it is reported and
// the query answers nothing.
TEST_F(ManagerQueries, NullArgumentsAreInternalErrors) {
    // An empty revision is enough, because each query fails on its null argument whatever the
    // content.
    write_project("chip", {{"chip", CURRENT}});
    ASSERT_EQ(open("chip"), 0);
    ASSERT_TRUE(manager->read_lock());
    // condition is the exact text of the failed check that the internal error reports.
    struct CASE {
        char const* condition;
        std::function<bool()> query;
    };
    // The settings-file read returns a pointer; comparing it with nullptr turns it into the bool
    // the table needs.
    std::vector<CASE> const cases = {
        {"input_parameters != NULL", [&] { return manager->is_legal_assignment(nullptr); }},
        {"entity_list != NULL", [&] { return manager->get_list_of_current_entities(nullptr); }},
        {"include_files != NULL", [&] { return manager->get_list_of_include_files(nullptr); }},
        {"section_identifiers_list != NULL",
         [&] {
             return manager->get_list_of_section_identifiers(
                 ACF_CATEGORY_SECTION_TYPE_BRACKFIELD_REGION, nullptr, "");
         }},
        {"file_name != NULL",
         [&] { return manager->read_assignment_setting_file(nullptr, nullptr, true) != nullptr; }},
    };
    for (CASE const& c : cases) {
        // INTERNAL_ERRORS gathers the conditions reported while it lives, so each case sees only
        // its own single report.
        INTERNAL_ERRORS errors;
        EXPECT_FALSE(c.query()) << c.condition;
        EXPECT_EQ(errors.conditions, std::vector<std::string>{c.condition});
    }
    manager->read_unlock();
}

// The kind of legality asked follows the record: freeform for variable type 0,
// global without a target, instance with one.
TEST_F(ManagerQueries, LegalityFollowsTheKindOfTheRecord) {
    write_project("chip", {{"chip", CURRENT}});
    ASSERT_EQ(open("chip"), 0);
    ASSERT_TRUE(manager->write_lock(false));
    // Each case gives a variable name, a target (null for none) and whether the record must be
    // legal.
    struct CASE {
        char const* variable;
        char const* to;
        bool legal;
    } const cases[] = {
        {"SMART_RECOMPILE", nullptr, true}, {"SMART_RECOMPILE", "led0", false},
        {"IO_STANDARD", "led0", true},      {"IO_STANDARD", nullptr, false},
        {"MY_OWN_SETTING", nullptr, true}, // freeform
    };
    for (CASE const& c : cases) {
        ACF_MGR_INPUT_PARAMETERS params;
        // The type taken from the name decides which legality check applies. Per the test's
        // comment, MY_OWN_SETTING takes the freeform path and passes without a target.
        params.set_variable_type(acf_user_name_to_variable_type_enum(c.variable));
        params.set_variable_string(c.variable);
        params.set_value_string("On");
        params.set_to(c.to);
        // The last error status is printed only on a mismatch, to show why the check answered as
        // it did.
        EXPECT_EQ(manager->is_legal_assignment(&params), c.legal)
            << c.variable << " to " << (c.to ? c.to : "none") << " status "
            << manager->get_last_error_status();
    }
    manager->write_unlock(false);
}

// Info 0 must give display_text and info 1 second_display_text from the catalogue. Info 2 or -1,
// category NONE, anything beyond it, or a negative category must give null.
TEST(ManagerFileCategoryInfo, DisplayTextsOfTheCatalogue) {
    struct CASE {
        int category;
        int info;
        char const* expected;
    } const cases[] = {
        {0, 0, acf_file_category_semantics[0].display_text},
        {0, 1, acf_file_category_semantics[0].second_display_text},
        {20, 0, acf_file_category_semantics[20].display_text},
        {0, 2, nullptr},
        {0, -1, nullptr},
        {ACF_FILE_CATEGORY_NONE, 0, nullptr},
        {ACF_FILE_CATEGORY_NONE + 1, 0, nullptr},
        {-1, 0, nullptr},
    };
    for (CASE const& c : cases) {
        // Out-of-range ints are cast into the enums so the bounds checks are reached.
        auto category = static_cast<ACF_FILE_CATEGORY_ENUM>(c.category);
        auto info = static_cast<FILE_CATEGORY_INFO>(c.info);
        EXPECT_STREQ(ACF_MANAGER::get_file_category_info(category, info), c.expected)
            << c.category << "/" << c.info;
        // The free function must give the same answer as the member function for every pair.
        EXPECT_STREQ(acf_get_file_category_info(category, info), c.expected);
    }
    EXPECT_STREQ(ACF_MANAGER::get_assignment_defaults_file_name(), "assignment_defaults.tdf");
}

// The category traits of what changed since the last commit.
TEST_F(ManagerQueries, CategoryTraitOfChangedAssignments) {
    write_project("chip", {{"chip", CURRENT}});
    ASSERT_EQ(open("chip"), 0);
    ASSERT_TRUE(manager->write_lock(false));
    // With the write lock just taken and nothing set, no trait is reported as changed.
    EXPECT_FALSE(manager->test_category_trait_on_changed_assignments(
        ACF_CATEGORY_TRAIT_TYPE_COMPILER_SETTINGS_FILE));
    ACF_MGR_INPUT_PARAMETERS params;
    params.set_variable_string("SMART_RECOMPILE");
    params.set_value_string("On");
    ACF_ASSIGNMENT* set = manager->set_global_assignment(&params);
    ASSERT_NE(set, nullptr);
    // Every trait from GENERIC up to, but not including, MAX must be reported exactly when the one
    // changed assignment has it.
    for (int trait = ACF_CATEGORY_TRAIT_TYPE_GENERIC; trait < ACF_CATEGORY_TRAIT_TYPE_MAX;
         ++trait) {
        auto category_trait = static_cast<ACF_CATEGORY_TRAIT_TYPE_ENUM>(trait);
        EXPECT_EQ(manager->test_category_trait_on_changed_assignments(category_trait),
                  set->test_category_trait_of(category_trait))
            << trait;
    }
    manager->write_unlock(true); // the broadcast empties the changed list
    // A fresh write lock after the broadcast sees no changed assignments, so every trait answers
    // false.
    ASSERT_TRUE(manager->write_lock(false));
    for (int trait = ACF_CATEGORY_TRAIT_TYPE_GENERIC; trait < ACF_CATEGORY_TRAIT_TYPE_MAX;
         ++trait) {
        EXPECT_FALSE(manager->test_category_trait_on_changed_assignments(
            static_cast<ACF_CATEGORY_TRAIT_TYPE_ENUM>(trait)));
    }
    manager->write_unlock(false);
}

// ---------------------------------------------------------------------------
// Bulk removals
// ---------------------------------------------------------------------------

std::string const REMOVAL_REVISION =
    CURRENT + "set_global_assignment -name VHDL_FILE a.vhd -library work\n"
              "set_global_assignment -name VHDL_FILE b.vhd -library Work\n"
              "set_global_assignment -name VHDL_FILE c.vhd\n"
              "set_global_assignment -name VHDL_FILE d.vhd -hdl_version VHDL_2008\n"
              "set_global_assignment -name XR_ROUGH On -section_id region1 -width 10 -height 5\n"
              "set_global_assignment -name XR_ROUGH Off -section_id Region2 -width 12 -height 5\n"
              "set_instance_assignment -name XR_MEMBER_OF On -to led0 -section_id Region1 "
              "-entity sub\n"
              "set_instance_assignment -name XR_MEMBER_OF On -to led1 -section_id region1 "
              "-entity other\n";

// Each case rewrites and reopens the revision, removes under a read lock and then under the write
// lock, and checks the file on disk. The section cases ignore the section's case: REGION1 takes
// region1's rough region and both instance members. The entity matches case-sensitively: sub keeps
// only led0, and Sub takes nothing.
TEST_F(ManagerQueries, RemovalsByArgumentAndBySection) {
    struct CASE {
        char const* name;
        std::function<int()> remove;
        // Entries are matched as substrings. A section name is followed by " -width" so that only
        // the rough region line matches, not the instance lines of the same section.
        std::vector<char const*> gone; // values or sections whose lines are removed
    };
    std::vector<CASE> const cases = {
        {"library work, case-sensitive",
         [&] {
             // b.vhd's library is Work, so the case-sensitive match takes only a.vhd's line.
             return manager->remove_all_assignments_with_argument(ACF_ARGUMENT_TYPE_LIBRARY,
                                                                  "work");
         },
         {"a.vhd"}},
        {"library, any value (empty)",
         [&] {
             // An empty value matches any library value, so a.vhd and b.vhd go, and c.vhd, which
             // has no -library, stays.
             return manager->remove_all_assignments_with_argument(ACF_ARGUMENT_TYPE_LIBRARY, "");
         },
         {"a.vhd", "b.vhd"}},
        {"library, any value (null)",
         [&] {
             // A null value behaves as the empty one.
             return manager->remove_all_assignments_with_argument(ACF_ARGUMENT_TYPE_LIBRARY,
                                                                  nullptr);
         },
         {"a.vhd", "b.vhd"}},
        {"hdl version of another case",
         [&] {
             // d.vhd's version is VHDL_2008, so the lowercase value matches nothing and the count
             // is 0.
             return manager->remove_all_assignments_with_argument(ACF_ARGUMENT_TYPE_HDL_VERSION,
                                                                  "vhdl_2008");
         },
         {}},
        {"height 5",
         [&] {
             // Both rough regions have height 5, whatever the case of their section. The instance
             // members carry no height and stay.
             return manager->remove_all_assignments_with_argument(ACF_ARGUMENT_TYPE_HEIGHT, "5");
         },
         {"region1 -width", "Region2 -width"}},
        {"no argument",
         [&] { return manager->remove_all_assignments_with_argument(ACF_ARGUMENT_TYPE_NONE, ""); },
         {}},
        {"section region1, ignoring case",
         [&] { return manager->remove_all_assignments_in_section("REGION1", nullptr); },
         {"region1 -width", "led0", "led1"}},
        {"section region1 of entity sub",
         [&] { return manager->remove_all_assignments_in_section("region1", "sub"); },
         {"led0"}},
        {"section region1 of entity Sub (case-sensitive)",
         [&] { return manager->remove_all_assignments_in_section("region1", "Sub"); },
         {}},
        {"empty section",
         [&] { return manager->remove_all_assignments_in_section("", nullptr); },
         {}},
    };
    for (CASE const& c : cases) {
        // Every case starts from the full revision, unaffected by the removals of the cases before
        // it.
        write_project("chip", {{"chip", REMOVAL_REVISION}});
        ASSERT_EQ(open("chip"), 0) << c.name;
        // Nothing is removed without the write lock.
        ASSERT_TRUE(manager->read_lock());
        // Under a read lock the removal returns 0. The later disk check then shows that only the
        // write-locked call removed anything.
        EXPECT_EQ(c.remove(), 0) << c.name;
        manager->read_unlock();

        ASSERT_TRUE(manager->write_lock(false));
        EXPECT_EQ(c.remove(), static_cast<int>(c.gone.size())) << c.name;
        // The manager counts as modified exactly when some line was removed.
        EXPECT_EQ(manager->is_modified(), !c.gone.empty()) << c.name;
        EXPECT_TRUE(manager->commit_files_to_disk(false, true));
        manager->write_unlock(false);

        std::string text = acf_test_read(dir.file("chip.tsf"));
        // Each gone entry names exactly one removed line, so the expected count is the revision's
        // lines minus the entries. For example, height 5 leaves two lines fewer.
        size_t lines = std::count(REMOVAL_REVISION.begin(), REMOVAL_REVISION.end(), '\n');
        EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')),
                  lines - c.gone.size())
            << c.name << "\n"
            << text;
        for (char const* gone : c.gone) {
            EXPECT_EQ(text.find(gone), std::string::npos) << c.name << ": " << gone;
        }
        // Closing the project and freeing the cache lets the next case open the file it has just
        // written.
        manager->close_project(false);
        manager->free_cached_storage();
    }
}

// ---------------------------------------------------------------------------
// Other settings files and the revision's own file on disk
// ---------------------------------------------------------------------------

TEST_F(ManagerQueries, ReadingAnotherSettingsFile) {
    write_project("chip", {{"chip", CURRENT}});
    acf_test_write(dir.file("other.tsf"), "set_global_assignment -name SMART_RECOMPILE On\n"
                                          "set_global_assignment -name VHDL_FILE a.vhd\n"
                                          "set_global_assignment -name VHDL_FILE b.vhd\n");
    ASSERT_EQ(open("chip"), 0);

    // Both reads return null here; no lock is held yet, and the second names a file that does not
    // exist.
    EXPECT_EQ(manager->read_assignment_setting_file("other.tsf", nullptr, true), nullptr);
    EXPECT_EQ(manager->read_assignment_setting_file(dir.file("missing.tsf").c_str(), nullptr, true),
              nullptr);

    // The file is read under the write lock.
    ASSERT_TRUE(manager->read_lock());
    // A read lock alone is not enough; the read still returns null.
    EXPECT_EQ(manager->read_assignment_setting_file(dir.file("other.tsf").c_str(), nullptr, true),
              nullptr);
    manager->read_unlock();
    ASSERT_TRUE(manager->write_lock(false));
    // The filter keeps only VHDL_FILE assignments, so the file's SMART_RECOMPILE line is left out.
    std::list<ACF_VARIABLE_TYPE_ENUM> only_files = {
        acf_user_name_to_variable_type_enum("VHDL_FILE")};
    ACF_MANAGER::ASSIGNMENT_LIST* read =
        manager->read_assignment_setting_file(dir.file("other.tsf").c_str(), &only_files, true);
    ASSERT_NE(read, nullptr);
    std::vector<std::string> values;
    // The actual values come back in file order: a.vhd, then b.vhd.
    for (ACF_ASSIGNMENT* asgn : *read) {
        values.push_back(asgn->get_actual_value());
    }
    EXPECT_EQ(values, (std::vector<std::string>{"a.vhd", "b.vhd"}));

    // The revision itself did not take them.
    ACF_MGR_INPUT_PARAMETERS params;
    params.set_variable_string("VHDL_FILE");
    // The assignments read stay apart from the revision's store, so it has no VHDL_FILE global
    // assignment.
    EXPECT_EQ(manager->get_global_assignment_ptr(&params), nullptr);

    // Clearing empties the very list the read returned, as the next check shows through the same
    // pointer.
    manager->clear_read_assignment_collection();
    EXPECT_TRUE(read->empty());
    EXPECT_TRUE(manager->commit_files_to_disk(false, true));
    manager->write_unlock(false);
    // The commit leaves chip.tsf holding only the version line, so nothing from other.tsf reached
    // it.
    EXPECT_EQ(acf_test_read(dir.file("chip.tsf")), CURRENT);
}

TEST_F(ManagerQueries, SettingsFileChangedOnDiskIsNoticedInAUserInterfaceProcess) {
    write_project("chip", {{"chip", CURRENT}});
    // The flag is set only while ui_manager is built and is reset at once, so the fixture's
    // manager is not a user-interface one.
    gen_set_is_ui_process(true);
    ACF_MANAGER ui_manager;
    gen_set_is_ui_process(false);
    ASSERT_EQ(
        ui_manager.open_project(dir.path().c_str(), "chip", "", false, false, false, false, false),
        0);
    ASSERT_EQ(open("chip"), 0);

    EXPECT_FALSE(ui_manager.has_any_settings_file_changed_since_last_read(true, true));
    int edits = 0;
    // Each edit moves the file's time 5, then 10, then more seconds ahead of now, so every edit is
    // newer than anything read before it.
    auto edit_on_disk = [&](std::string const& text) {
        acf_test_write(dir.file("chip.tsf"), text);
        // A later modification time than the one read, whatever the clock's grain.
        std::filesystem::last_write_time(dir.file("chip.tsf"),
                                         std::filesystem::file_time_type::clock::now() +
                                             std::chrono::seconds(5 * ++edits));
    };
    edit_on_disk(CURRENT + "set_global_assignment -name SMART_RECOMPILE On\n");
    // Only a user-interface process without a lock held asks.
    EXPECT_FALSE(manager->has_any_settings_file_changed_since_last_read(true, true));
    // Taking the read lock reads the first edit. The second edit is then made while ui_manager
    // still holds that lock, so it does not ask.
    ASSERT_TRUE(ui_manager.read_lock_and_post_no_messages()); // reads the edit
    edit_on_disk(CURRENT + "set_global_assignment -name SMART_RECOMPILE Off\n");
    EXPECT_FALSE(ui_manager.has_any_settings_file_changed_since_last_read(true, true));
    ui_manager.read_unlock();

    // Without reloading, the change is told again.
    msg_log_clear();
    // With the first argument true one message is posted, id 125082. With the second false the
    // file is not reread, so the next call still sees the change.
    EXPECT_TRUE(ui_manager.has_any_settings_file_changed_since_last_read(true, false));
    ASSERT_EQ(msg_log_entries().size(), 1u);
    EXPECT_EQ(msg_log_entries()[0].id, 125082u);
    msg_log_clear();
    // With the first argument false no message is posted. With the second true the new file is
    // read, so the call after it finds nothing changed.
    EXPECT_TRUE(ui_manager.has_any_settings_file_changed_since_last_read(false, true));
    EXPECT_TRUE(msg_log_entries().empty());
    // The reload read the new content.
    EXPECT_FALSE(ui_manager.has_any_settings_file_changed_since_last_read(true, true));
    ASSERT_TRUE(ui_manager.read_lock());
    ACF_MGR_INPUT_PARAMETERS params;
    params.set_variable_string("SMART_RECOMPILE");
    // The reloaded Off value is read back uppercased.
    EXPECT_STREQ(ui_manager.get_global_assignment(&params), "OFF");
    ui_manager.read_unlock();
    ui_manager.close_project(false);
}

TEST_F(ManagerQueries, WritingByFileCategory) {
    write_project("chip", {{"chip", CURRENT + "set_global_assignment -name SMART_RECOMPILE On\n"
                                              "set_instance_assignment -name IO_STANDARD \"2.5 "
                                              "V\" -to led0\n"}});
    // Called before any project is open, it refuses.
    EXPECT_FALSE(manager->write_revision_file_using_file_category_model()); // no project
    ASSERT_EQ(open("chip"), 0);
    ASSERT_TRUE(manager->read_lock());
    // While this manager holds a read lock, or the write lock below, the write is refused.
    EXPECT_FALSE(manager->write_revision_file_using_file_category_model());
    manager->read_unlock();
    ASSERT_TRUE(manager->write_lock(false));
    EXPECT_FALSE(manager->write_revision_file_using_file_category_model());
    manager->write_unlock(false);

    // With no lock held the write succeeds, and the manager is not left write-locked afterwards.
    EXPECT_TRUE(manager->write_revision_file_using_file_category_model());
    EXPECT_FALSE(manager->is_write_locked());
    std::string text = acf_test_read(dir.file("chip.tsf"));
    // The file must have a "# " header line with the display text of IO_STANDARD's file category.
    EXPECT_NE(
        text.find(std::string("# ") +
                  ACF_MANAGER::get_file_category_info(
                      acf_get_file_category(acf_user_name_to_variable_type_enum("IO_STANDARD")),
                      FILE_CATEGORY_INFO_DISPLAY_TEXT)),
        std::string::npos)
        << text;
    // The global value is written back uppercased as ON.
    EXPECT_NE(text.find("set_global_assignment -name SMART_RECOMPILE ON"), std::string::npos);
}

} // namespace
