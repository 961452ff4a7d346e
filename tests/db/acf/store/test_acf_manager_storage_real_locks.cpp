/*
 * Tests how ACF_MANAGER_STORAGE_REAL handles locks and files: which read and write locks it grants
 * or refuses, how long query filters last, which error status a call without the right lock
 * leaves, and how the settings file on disk is read again when a lock is taken. Each test builds
 * an ACF_STORAGE_TEST_PROJECT from settings text, takes its storage, and pairs every lock it takes
 * with an unlock. The later tests read files of other kinds by extension (older sectioned files,
 * CSV) and check the status and the posted messages that a refused, unreadable, read-only or
 * missing file gives.
 */
#include "acf_storage_test_project.h"

#include "acf_msgs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Two global settings whose values (SMART_RECOMPILE ON, REVISION_TYPE BASE) the sync tests expect
// back after a read.
char const* const two_settings = "set_global_assignment -name SMART_RECOMPILE ON\n"
                                 "set_global_assignment -name REVISION_TYPE BASE\n";

// Read locks nest and are counted, and write_lock refuses while any read lock is held. Once
// granted, the write lock reports as both read and write locked and refuses any further read or
// write lock.
TEST(RevisionStoreLocks, ReadLocksNestAndKeepTheWriteLockOut) {
    ACF_STORAGE_TEST_PROJECT project(two_settings);
    ACF_MANAGER_STORAGE_REAL& storage = project.storage();

    // The bool is the posting choice: the next test shows get_post_messages reporting it even when
    // the lock is refused.
    ASSERT_TRUE(storage.read_lock(true));
    ASSERT_TRUE(storage.read_lock(true));
    EXPECT_EQ(storage.get_lock_count(), 2u);
    // With a count of 2, the write lock is refused. The count must drop to zero before a write
    // lock can be granted.
    EXPECT_FALSE(storage.write_lock(true));
    storage.read_unlock();
    EXPECT_FALSE(storage.write_lock(true)) << "one read lock is still held";
    storage.read_unlock();
    EXPECT_FALSE(storage.is_read_locked());

    ASSERT_TRUE(storage.write_lock(true));
    EXPECT_TRUE(storage.is_read_locked()) << "the write lock counts as a lock";
    EXPECT_TRUE(storage.is_write_locked());
    EXPECT_FALSE(storage.read_lock(true));
    EXPECT_FALSE(storage.write_lock(true)) << "the write lock does not nest";
    // read_unlock has no effect while the write lock is held, so write_unlock is the only release
    // for it.
    storage.read_unlock(); // changes nothing under the write lock
    EXPECT_TRUE(storage.is_write_locked());
    storage.write_unlock();
    // After write_unlock the count is back to 0, which shows the write lock counted as one lock.
    EXPECT_EQ(storage.get_lock_count(), 0u);
}

// write_lock(false) is refused because a read lock is held, yet get_post_messages returns false
// afterwards, so the posting choice is stored before the refusal.
TEST(RevisionStoreLocks, RefusedWriteLockStillRecordsThePostingChoice) {
    ACF_STORAGE_TEST_PROJECT project(two_settings);
    ACF_MANAGER_STORAGE_REAL& storage = project.storage();
    ASSERT_TRUE(storage.read_lock(true));
    EXPECT_FALSE(storage.write_lock(false));
    EXPECT_FALSE(storage.get_post_messages());
    storage.read_unlock();
}

// Each filter setter returns false and does nothing when no lock is held. A filter set under a
// lock stays in force only until the next lock operation, which here is a nested read lock.
TEST(RevisionStoreLocks, FiltersNeedALockAndLastUntilTheNextLockOperation) {
    ACF_STORAGE_TEST_PROJECT project(two_settings);
    ACF_MANAGER_STORAGE_REAL& storage = project.storage();
    // No lock is held yet, so all four calls are refused.
    EXPECT_FALSE(storage.set_file_category_filter(ACF_FILE_CATEGORY_NONE));
    EXPECT_FALSE(storage.set_family_filter(DEV_FAMILY_GENERIC));
    EXPECT_FALSE(storage.set_allow_ignored_assignments_filter(true));
    EXPECT_FALSE(storage.reset_filters());

    ASSERT_TRUE(storage.read_lock(true));
    ASSERT_TRUE(storage.set_allow_ignored_assignments_filter(true));
    // Both filters are set before the nested lock, so the checks after it show whether they
    // survived it.
    ASSERT_TRUE(storage.set_file_category_filter(static_cast<ACF_FILE_CATEGORY_ENUM>(3)));
    EXPECT_TRUE(storage.get_allow_ignored_assignments());
    // The nested read lock counts as a lock operation: the allow-ignored filter goes back to false
    // and the file category goes back to ACF_FILE_CATEGORY_NONE.
    ASSERT_TRUE(storage.read_lock(true));
    EXPECT_FALSE(storage.get_allow_ignored_assignments());
    EXPECT_EQ(storage.get_file_category_enum(), ACF_FILE_CATEGORY_NONE);
    storage.read_unlock();
    storage.read_unlock();
    // Both locks are released, and the test expects 0 from this query with no lock held.
    EXPECT_EQ(storage.get_latest_change_time_of_feature(static_cast<ACF_FEATURE_TYPE_ENUM>(10)), 0);
}

// Without any lock, queries return nothing and leave NOT_LOCKED. A change leaves NOT_WRITE_LOCKED
// instead, so it names the write lock even when no read lock is held either.
TEST(RevisionStoreLocks, QueriesWithoutALockAreRefused) {
    ACF_STORAGE_TEST_PROJECT project(two_settings);
    ACF_MANAGER_STORAGE_REAL& storage = project.storage();
    ACF_MGR_INPUT_PARAMETERS query;
    query.set_variable_type(ACF_VARIABLE_TYPE_SMART_RECOMPILE);
    std::list<ACF_ASSIGNMENT*> found;
    // The output list stays empty when the query is refused.
    storage.get_assignment_coll(&query, true, false, &found, false);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(storage.get_last_error_status(), ACF_REVISION_MANAGER::NOT_LOCKED);
    EXPECT_EQ(storage.get_assignment(&query, true, false, false), nullptr);
    EXPECT_EQ(storage.set_assignment(&query, false, true, false, true, nullptr, true, false, false,
                                     false),
              nullptr);
    // The status reflects only the latest refused call: NOT_WRITE_LOCKED here replaces the
    // NOT_LOCKED left by the query before it.
    EXPECT_EQ(storage.get_last_error_status(), ACF_REVISION_MANAGER::NOT_WRITE_LOCKED);
}

// Each query refuses without a lock and each change refuses under a read lock
// alone, and says which lock was missing.
TEST(RevisionStoreLocks, EveryQueryAndChangeSaysWhichLockItLacks) {
    using ASSIGNMENT_LIST = ACF_MANAGER_STORAGE_REAL::ASSIGNMENT_LIST;
    using STRING_LIST = ACF_MANAGER_STORAGE_REAL::STRING_LIST;
    // One case per storage call: its name for the failure trace, whether a read lock is taken
    // first, the call itself, and the status it must leave.
    struct CASE {
        char const* call;
        bool read_locked;
        void (*run)(ACF_MANAGER_STORAGE_REAL&);
        int status;
    };
    // static so that the captureless lambdas can reach it; a lambda that captured a local could
    // not convert to the function pointer in CASE::run.
    static ACF_MGR_INPUT_PARAMETERS query;
    query.set_variable_type(ACF_VARIABLE_TYPE_SMART_RECOMPILE);
    // Queries run with no lock and must leave NOT_LOCKED. Changes run under a read lock and must
    // leave NOT_WRITE_LOCKED.
    CASE const cases[] = {
        {"get_list_of_current_entities", false,
         [](ACF_MANAGER_STORAGE_REAL& s) {
             STRING_LIST entities;
             s.get_list_of_current_entities(&entities);
         },
         ACF_REVISION_MANAGER::NOT_LOCKED},
        {"check_if_assignments_exist_for_section", false,
         [](ACF_MANAGER_STORAGE_REAL& s) {
             // A refused check reports false, the same answer as a section that has no
             // assignments.
             EXPECT_FALSE(s.check_if_assignments_exist_for_section(
                 static_cast<ACF_CATEGORY_SECTION_TYPE_ENUM>(1), "x"));
         },
         ACF_REVISION_MANAGER::NOT_LOCKED},
        {"get_all_assignments", false,
         [](ACF_MANAGER_STORAGE_REAL& s) {
             ASSIGNMENT_LIST found;
             s.get_all_assignments(&found, false, true, true, true);
             EXPECT_TRUE(found.empty());
         },
         ACF_REVISION_MANAGER::NOT_LOCKED},
        {"get_assignment", false,
         [](ACF_MANAGER_STORAGE_REAL& s) {
             EXPECT_EQ(s.get_assignment(&query, true, false, false), nullptr);
         },
         ACF_REVISION_MANAGER::NOT_LOCKED},
        {"get_global_assignment_colls", false,
         [](ACF_MANAGER_STORAGE_REAL& s) {
             std::vector<ASSIGNMENT_LIST> colls;
             s.get_global_assignment_colls(&query, {"a"}, &colls);
         },
         ACF_REVISION_MANAGER::NOT_LOCKED},
        {"get_section_assignments", false,
         [](ACF_MANAGER_STORAGE_REAL& s) {
             ACF_SECTION_ASSIGNMENTS found;
             s.get_section_assignments(static_cast<ACF_CATEGORY_SECTION_TYPE_ENUM>(1), &found);
         },
         ACF_REVISION_MANAGER::NOT_LOCKED},
        {"set_top_level_entity_assignment", true,
         [](ACF_MANAGER_STORAGE_REAL& s) {
             EXPECT_EQ(s.set_top_level_entity_assignment("top"), nullptr);
         },
         ACF_REVISION_MANAGER::NOT_WRITE_LOCKED},
        {"remove_all_assignments_of_type", true,
         [](ACF_MANAGER_STORAGE_REAL& s) {
             ASSIGNMENT_LIST removed;
             s.remove_all_assignments_of_type(ACF_VARIABLE_TYPE_SMART_RECOMPILE, &removed, true,
                                              true);
         },
         ACF_REVISION_MANAGER::NOT_WRITE_LOCKED},
        {"remove_all_assignments_of_ase_category", true,
         [](ACF_MANAGER_STORAGE_REAL& s) {
             ASSIGNMENT_LIST removed;
             s.remove_all_assignments_of_ase_category(static_cast<ASE_CATEGORY_ENUM>(1), &removed);
         },
         ACF_REVISION_MANAGER::NOT_WRITE_LOCKED},
        {"remove_instance_assignments", true,
         [](ACF_MANAGER_STORAGE_REAL& s) {
             ASSIGNMENT_LIST removed;
             s.remove_instance_assignments("to", "from", &removed);
         },
         ACF_REVISION_MANAGER::NOT_WRITE_LOCKED},
        {"remove_assignment", true,
         [](ACF_MANAGER_STORAGE_REAL& s) {
             ASSIGNMENT_LIST removed;
             s.remove_assignment(&query, true, false, &removed);
             EXPECT_TRUE(removed.empty());
         },
         ACF_REVISION_MANAGER::NOT_WRITE_LOCKED},
        {"remove_global_assignments", true,
         [](ACF_MANAGER_STORAGE_REAL& s) { EXPECT_FALSE(s.remove_global_assignments({query})); },
         ACF_REVISION_MANAGER::NOT_WRITE_LOCKED},
    };
    // Each case gets a fresh project, so a status left by an earlier case cannot satisfy this
    // case's check.
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.call);
        ACF_STORAGE_TEST_PROJECT project(two_settings);
        ACF_MANAGER_STORAGE_REAL& storage = project.storage();
        if (c.read_locked) {
            ASSERT_TRUE(storage.read_lock(true));
        }
        // The expected status must not already be set before the call, so the check after the call
        // proves that this call set it.
        ASSERT_NE(storage.get_last_error_status(), c.status);
        c.run(storage);
        EXPECT_EQ(storage.get_last_error_status(), c.status);
        if (c.read_locked) {
            // The read lock is released before the project goes out of scope.
            storage.read_unlock();
        }
    }
}

// The first read_global takes a lock and reads the file. A rewrite made outside the store is
// picked up at the next lock, and the test expects this even when the edit falls in the same
// second as the first read.
TEST(RevisionStoreSync, FirstLockReadsTheFileAndAnExternalEditIsReadAtTheNextLock) {
    ACF_STORAGE_TEST_PROJECT project(two_settings);
    EXPECT_EQ(project.read_global("SMART_RECOMPILE"), "ON");
    EXPECT_EQ(project.read_global("REVISION_TYPE"), "BASE");

    // Edited outside, at once (within the same second as the first read).
    acf_test_write(project.tsf(), "set_global_assignment -name SMART_RECOMPILE OFF\n");
    EXPECT_EQ(project.read_global("SMART_RECOMPILE"), "OFF");
    EXPECT_EQ(project.read_global("REVISION_TYPE"), "<none>");
}

// A second lock on a file that has not changed keeps the assignment objects from the first read.
// The test tells this by comparing the pointer from each lock.
TEST(RevisionStoreSync, AnUnchangedFileIsNotReadAgain) {
    ACF_STORAGE_TEST_PROJECT project(two_settings);
    ACF_REVISION_MANAGER& manager = project.manager();
    ASSERT_TRUE(manager.read_lock());
    ACF_MGR_INPUT_PARAMETERS query;
    query.set_variable_string("SMART_RECOMPILE");
    ACF_ASSIGNMENT* first = manager.get_global_assignment_ptr(&query);
    manager.read_unlock();
    ASSERT_TRUE(manager.read_lock());
    EXPECT_EQ(manager.get_global_assignment_ptr(&query), first);
    manager.read_unlock();
}

// A file that fails to parse leaves the in-memory values as they were. Its text is copied to the
// settings file name plus ".rejected", and a depth-1 message names that copy.
TEST(RevisionStoreSync, AnEditWithASyntaxErrorIsKeptBesideTheFileAndTheMemoryStays) {
    ACF_STORAGE_TEST_PROJECT project(two_settings);
    EXPECT_EQ(project.read_global("SMART_RECOMPILE"), "ON");

    std::string broken = "set_global_assignment -name SMART_RECOMPILE OFF\n"
                         "set_global_assignment -name \"unterminated\n";
    acf_test_write(project.tsf(), broken);
    // The log is cleared so that the scan below only sees messages from this re-read.
    msg_log_clear();
    EXPECT_EQ(project.read_global("SMART_RECOMPILE"), "ON");
    EXPECT_EQ(project.read_global("REVISION_TYPE"), "BASE");

    std::string rejected = project.tsf() + ".rejected";
    EXPECT_EQ(acf_test_read(rejected), broken);
    bool told = false;
    for (MSG_LOG_ENTRY const& entry : msg_log_entries()) {
        // The loop keeps scanning after a match, but told stays true once any depth-1 entry
        // mentions the copy's path.
        told = told || (entry.depth == 1 && entry.text.find(rejected) != std::string::npos);
    }
    EXPECT_TRUE(told) << "the message names the kept copy";

    // A second rejected edit does not overwrite the first copy.
    acf_test_write(project.tsf(), broken + "# again\n");
    // The lock taken by read_global triggers the re-read of the second broken edit.
    project.read_global("SMART_RECOMPILE");
    EXPECT_EQ(acf_test_read(rejected), broken);
    // An existing ".rejected" copy is kept, and the next copy takes the ".2" suffix.
    EXPECT_EQ(acf_test_read(rejected + ".2"), broken + "# again\n");
}

// Once the settings file has mode 0444, is_read_only(true) returns true and posts a message whose
// first entry has id 125000 and names the file. The mode is set back to 0644 at the end.
TEST(RevisionStoreFiles, ReadOnlySettingsFileIsReported) {
    ACF_STORAGE_TEST_PROJECT project(two_settings);
    ACF_MANAGER_STORAGE_REAL& storage = project.storage();
    // The file is read once before the checks, so is_read_only has a known file to test.
    project.read_global("SMART_RECOMPILE");
    EXPECT_FALSE(storage.is_read_only(true));
    chmod(project.tsf().c_str(), 0444);
    msg_log_clear();
    EXPECT_TRUE(storage.is_read_only(true));
    std::vector<MSG_LOG_ENTRY> log = msg_log_entries();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].id, 125000u);
    EXPECT_NE(log[0].text.find(project.tsf()), std::string::npos);
    chmod(project.tsf().c_str(), 0644);
}

// The extension decides how a file is read. ".tws" and ".txt" are both refused with
// UNKNOWN_FILE_EXTENSION and, with post set, a message. A missing ".tsf" fails with message id
// 125001.
TEST(RevisionStoreFiles, ExtensionsChooseTheReader) {
    ACF_STORAGE_TEST_PROJECT project(two_settings);
    ACF_MANAGER_STORAGE_REAL& storage = project.storage();
    ASSERT_TRUE(storage.write_lock(true));
    struct CASE {
        char const* name;
        int status;
    } const cases[] = {
        {"old.tws", ACF_REVISION_MANAGER::UNKNOWN_FILE_EXTENSION},
        {"notes.txt", ACF_REVISION_MANAGER::UNKNOWN_FILE_EXTENSION},
    };
    for (CASE const& c : cases) {
        // The file is written first, so the refusal comes from its extension and not from its
        // absence.
        acf_test_write(project.file(c.name), "x\n");
        ACF_READ_FILE_OPTIONS options;
        options.post = true;
        msg_log_clear();
        EXPECT_FALSE(storage.read_file_from_disk(project.file(c.name).c_str(), true, options))
            << c.name;
        EXPECT_EQ(storage.get_last_error_status(), c.status) << c.name;
        EXPECT_FALSE(msg_log_entries().empty()) << c.name;
    }
    ACF_READ_FILE_OPTIONS options;
    options.post = true;
    msg_log_clear();
    // Unlike the cases above, "missing.tsf" is never written, so this read fails on a file that
    // does not exist.
    EXPECT_FALSE(storage.read_file_from_disk(project.file("missing.tsf").c_str(), true, options));
    ASSERT_FALSE(msg_log_entries().empty());
    EXPECT_EQ(msg_log_entries()[0].id, 125001u);
    storage.write_unlock();
}

// An older sectioned file read by its extension: merged into the revision, or
// read as free-standing assignments in the order a revision takes them (the
// device-options section last, without section identifier).
TEST(RevisionStoreFiles, OlderSectionedFilesAreReadIntoTheRevision) {
    // In the older format, named sections hold "NAME = value;" lines in braces. A line starting
    // with "--" is read as a disabled assignment, and the text after "%" becomes its comment.
    ACF_STORAGE_TEST_PROJECT project(two_settings);
    ACF_MANAGER_STORAGE_REAL& storage = project.storage();
    acf_test_write(project.file("old.csf"),
                   "DEFAULT_DEVICE_OPTIONS\n"
                   "{\n"
                   "    RESERVE_ALL_UNUSED_PINS = \"As input tri-stated\";\n"
                   "}\n"
                   "COMPILER_SETTINGS\n"
                   "{\n"
                   "    SYNTHESIS_SEED = 7;\n"
                   "    -- HDL_MESSAGE_ON = 10005; % not now\n"
                   "}\n");
    ASSERT_TRUE(storage.write_lock(true));
    std::list<ACF_ASSIGNMENT*> read;
    ACF_READ_FILE_OPTIONS loose;
    // record_file_names stamps each assignment with the path it came from, which the loop checks.
    loose.record_file_names = true;
    // With a list given, the read assignments are handed to the caller instead of the revision.
    // The caller owns them, so the loop deletes each one.
    loose.assignments = &read;
    ASSERT_TRUE(storage.read_file_from_disk(project.file("old.csf").c_str(), true, loose));
    std::vector<std::string> lines;
    for (ACF_ASSIGNMENT* asgn : read) {
        std::string command;
        asgn->get_variable_tcl_set_command(&command, "");
        lines.push_back(command);
        EXPECT_EQ(asgn->get_section_identifier(), nullptr) << command;
        EXPECT_STREQ(asgn->get_acf_file_name(), project.file("old.csf").c_str()) << command;
        delete asgn;
    }
    // COMPILER_SETTINGS comes before the device options even though the file lists them in the
    // other order, and the quoted value comes back in upper case.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "set_global_assignment -name SYNTHESIS_SEED 7",
                         "set_global_assignment -name HDL_MESSAGE_ON 10005 -disable -comment "
                         "\"not now\"",
                         "set_global_assignment -name RESERVE_ALL_UNUSED_PINS \"AS INPUT "
                         "TRI-STATED\"",
                     }));

    // With merge set, the same file goes into the revision, where global_value finds
    // SYNTHESIS_SEED.
    ACF_READ_FILE_OPTIONS merge;
    merge.merge = true;
    EXPECT_TRUE(storage.read_file_from_disk(project.file("old.csf").c_str(), true, merge));
    EXPECT_STREQ(project.global_value("SYNTHESIS_SEED"), "7");
    storage.write_unlock();
}

// A file that exists but cannot be opened is a failed read, not an empty file.
TEST(RevisionStoreFiles, UnreadableOlderFileFailsTheRead) {
    // The superuser can open a file with mode 0, so for root the read would not fail as this test
    // needs.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads any file";
    }
    ACF_STORAGE_TEST_PROJECT project(two_settings);
    ACF_MANAGER_STORAGE_REAL& storage = project.storage();
    acf_test_write(project.file("old.csf"), "COMPILER_SETTINGS { SYNTHESIS_SEED = 7; }\n");
    // Mode 0 keeps the file present but unopenable, so the failure must come from opening and not
    // from a missing file.
    chmod(project.file("old.csf").c_str(), 0);
    ASSERT_TRUE(storage.write_lock(true));
    ACF_READ_FILE_OPTIONS options;
    options.merge = true;
    options.post = true;
    msg_log_clear();
    EXPECT_FALSE(storage.read_file_from_disk(project.file("old.csf").c_str(), true, options));
    EXPECT_EQ(storage.get_last_error_status(), ACF_REVISION_MANAGER::FILE_CANNOT_BE_OPENED);
    EXPECT_FALSE(msg_log_entries().empty());
    storage.write_unlock();
}

// A CSV file's header row names its columns. A "To" column and a "Location" column turn the row
// into a location assignment to led9. A header that names no variable fails with UNKNOWN_ERROR.
TEST(RevisionStoreFiles, CsvFilesAreImportedIntoTheRevision) {
    ACF_STORAGE_TEST_PROJECT project(two_settings);
    ACF_MANAGER_STORAGE_REAL& storage = project.storage();
    acf_test_write(project.file("pins.csv"), "To,Location\nled9,PIN_C7\n");
    ASSERT_TRUE(storage.write_lock(true));
    ACF_READ_FILE_OPTIONS options;
    options.merge = true;
    EXPECT_TRUE(storage.read_file_from_disk(project.file("pins.csv").c_str(), true, options));
    std::list<ACF_ASSIGNMENT*> all;
    storage.get_all_assignments(&all, false, true, true, true);
    bool found = false;
    // The imported assignment may sit among others in the revision, so the loop looks for its
    // command line anywhere in the list.
    for (ACF_ASSIGNMENT* asgn : all) {
        std::string command;
        asgn->get_variable_tcl_set_command(&command, nullptr);
        found = found || command == "set_location_assignment PIN_C7 -to led9";
    }
    EXPECT_TRUE(found);

    // A file without a header naming a variable imports nothing and fails.
    acf_test_write(project.file("bad.csv"), "Nothing,Here\n1,2\n");
    ACF_READ_FILE_OPTIONS plain;
    // The read is refused without merge or post set, so its status alone shows the failure.
    EXPECT_FALSE(storage.read_file_from_disk(project.file("bad.csv").c_str(), true, plain));
    EXPECT_EQ(storage.get_last_error_status(), ACF_REVISION_MANAGER::UNKNOWN_ERROR);
    storage.write_unlock();
}

} // namespace
