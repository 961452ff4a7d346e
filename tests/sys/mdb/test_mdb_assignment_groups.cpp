// The Assignment Groups dialog with its group-name and add-names dialogs on a
// copy of the generator fixture: loading, the editing commands, the node
// finder, and what OK writes.
#include "sys/mdb/mdb_assignment_groups_add_member_dlg.h"
#include "sys/mdb/mdb_assignment_groups_create_dlg.h"
#include "sys/mdb/mdb_assignment_groups_dlg.h"
#include "sys/mdb/mdb_assignment_groups_settings.h"

#include "acf_assignment.h"
#include "acf_mgr_input_parameters.h"

#include "tests/sys/mdb/mdb_gtf_test_project.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <cstring>
#include <functional>

#include <sys/stat.h>

namespace {

// Fixture over the opened generator project: its helpers find the dialogs' widgets by object name
// and read the groups back through mdb_time_groups_read, so each test can compare what a dialog
// shows with what the settings hold.
class MdbTimeGroups : public MdbOpenGtfProject {
protected:
    // findChild returns null when no child has that object name, and none of the helpers check for
    // null, so each one relies on the dialog having built a widget under the exact name it asks
    // for.
    static QComboBox* combo(QDialog* dialog) {
        return dialog->findChild<QComboBox*>("name_combo_box");
    }
    // Reads the combo's item texts in index order; the tests compare them with sorted lists such
    // as {"G", "g0", "g1"}, where the uppercase name comes first.
    static QStringList names(QDialog* dialog) {
        QStringList texts;
        for (int i = 0; i < combo(dialog)->count(); ++i) {
            texts << combo(dialog)->itemText(i);
        }
        return texts;
    }
    // Reads column 0 of every row through the view's model, so it also sees edits made straight on
    // a model item rather than through the view.
    static QStringList rows(QDialog* dialog, char const* view) {
        QStringList texts;
        QAbstractItemModel* model = dialog->findChild<QTableView*>(view)->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            texts << model->index(row, 0).data().toString();
        }
        return texts;
    }
    // Members and exceptions are two table views, told apart only by object name.
    static QStringList members(QDialog* dialog) { return rows(dialog, "member_table_view"); }
    static QStringList exceptions(QDialog* dialog) { return rows(dialog, "exception_table_view"); }
    // The tests set item texts through these models to stand in for in-place cell editing, without
    // driving the view.
    static QStandardItemModel* model(QDialog* dialog, char const* name) {
        return dialog->findChild<QStandardItemModel*>(name);
    }
    // QWidget::isEnabled is also false when a parent is disabled, so this reports whether the
    // control can actually be used.
    static bool enabled(QDialog* dialog, char const* name) {
        return dialog->findChild<QWidget*>(name)->isEnabled();
    }
    // Clears the selection first, then selects the column-0 index of each listed row, so the
    // selection holds exactly these rows and nothing left from an earlier call.
    static void select_rows(QDialog* dialog, char const* view, std::vector<int> const& rows) {
        QTableView* table = dialog->findChild<QTableView*>(view);
        table->clearSelection();
        for (int row : rows) {
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select);
        }
    }
    // Types `text` into the next group-name or add-names dialog and presses OK.
    static void answer_with(QString const& text, char const* edit = "name_text") {
        // Each test calls this before the command that opens the dialog, because the callback has
        // to be registered by the time that dialog is shown; the callback fills the line edit and
        // clicks OK, which closes the modal dialog without a user.
        when_shown([text, edit](QDialog* dialog) {
            // `edit` defaults to name_text, the edit that both the group-name and the add-names
            // dialog use in these tests.
            dialog->findChild<QLineEdit*>(edit)->setText(text);
            // OK is clicked through the button box, as a user would click it, rather than by
            // calling accept directly.
            dialog->findChild<QDialogButtonBox*>("button_box")
                ->button(QDialogButtonBox::Ok)
                ->click();
        });
    }
    // The project opened again on the fixture's settings file followed by
    // `added`.
    void reopen_with_added(std::string const& added) {
        // The original text is saved only on the first call, so each later call appends to the
        // fixture's own text and not to lines an earlier case added; reopen_with_added("")
        // therefore restores the fixture exactly.
        if (m_original.empty()) {
            m_original = test_read_file(file("gtf.tsf"));
        }
        // The project is closed before its settings file is rewritten and opened again afterwards,
        // so the new open reads the new text.
        ACF_MANAGER::get_acf_manager()->close_project(false);
        test_write_file(file("gtf.tsf"), m_original + added);
        open_project();
    }
    // Stays empty until the first call to reopen_with_added.
    std::string m_original;
    // The groups as the settings hold them.
    static std::vector<MDB_TIME_GROUP> stored() {
        std::vector<MDB_TIME_GROUP> groups;
        EXPECT_TRUE(mdb_time_groups_read(&groups));
        return groups;
    }
    // Picks the first group whose name matches exactly, case included, and returns an empty list
    // when none does, so a deleted group and a group without members compare the same.
    static std::vector<std::string> stored_members(std::string const& name) {
        for (MDB_TIME_GROUP const& group : stored()) {
            if (group.name == name) {
                return group.members;
            }
        }
        return {};
    }
    // Sorted so comparisons don't depend on the read order; std::sort compares bytes, which puts
    // "G1" before "g0".
    static std::vector<std::string> stored_names() {
        std::vector<std::string> texts;
        for (MDB_TIME_GROUP const& group : stored()) {
            texts.push_back(group.name);
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    // The -from and -to texts of the revision's timing requirements.
    static std::vector<std::string> timing_ends() {
        ACF_MANAGER* manager = ACF_MANAGER::get_acf_manager();
        EXPECT_TRUE(manager->read_lock());
        ACF_MGR_INPUT_PARAMETERS query;
        query.set_variable_type(ACF_VARIABLE_TYPE_TPD_REQUIREMENT);
        ACF_REVISION_MANAGER::ASSIGNMENT_LIST found;
        // The query is filtered only by the TPD_REQUIREMENT variable type, so every timing
        // requirement in the revision is collected.
        manager->get_instance_assignment_coll(&query, &found);
        std::vector<std::string> ends;
        for (ACF_ASSIGNMENT* asgn : found) {
            ends.push_back(std::string(asgn->get_source()) + ">" + asgn->get_target());
        }
        manager->read_unlock();
        return ends;
    }
};

// Three dialogs: one opened with no name, one opened on an existing group, and one opened on a
// name that does not exist yet.
TEST_F(MdbTimeGroups, LoadsTheGroupsSortedWithTheFirstOrTheNamedOneCurrent) {
    MDB_TIME_GROUPS_DLG first(nullptr, nullptr);
    EXPECT_EQ(first.windowTitle(), "Assignment Groups");
    EXPECT_EQ(names(&first), (QStringList{"g0", "g1"}));
    // The first group read (the settings list g1 first) is current.
    EXPECT_EQ(combo(&first)->currentText(), "g1");
    EXPECT_EQ(members(&first), (QStringList{"a|b*", "c"}));

    // The combo item's data holds the group as [name, members, exceptions]; the later tests read
    // it to see whether edits reach the group.
    MDB_TIME_GROUPS_DLG named(nullptr, "g1");
    EXPECT_EQ(combo(&named)->currentText(), "g1");
    EXPECT_EQ(members(&named), (QStringList{"a|b*", "c"}));
    EXPECT_EQ(exceptions(&named), QStringList{"a|b2"});
    EXPECT_EQ(combo(&named)->currentData().toList(),
              (QVariantList{"g1", QStringList{"a|b*", "c"}, QStringList{"a|b2"}}));

    // The unknown name "G" is added as a new empty group, sorted in ahead of g0 and made current.
    MDB_TIME_GROUPS_DLG added(nullptr, "G");
    EXPECT_EQ(names(&added), (QStringList{"G", "g0", "g1"}));
    EXPECT_EQ(combo(&added)->currentText(), "G");
    EXPECT_TRUE(members(&added).isEmpty());
    // Delete all stays enabled even though the current group is empty.
    EXPECT_TRUE(enabled(&added, "delete_all_button"));
    // Buttons that need a selected row wait for one.
    EXPECT_FALSE(enabled(&added, "delete_member_button") || enabled(&added, "edit_member_button"));
}

// First empties the revision through the dialog. Two answers are queued because delete-all asks
// two questions: YES confirms the delete, NO declines the question that follows it.
TEST_F(MdbTimeGroups, ARevisionWithoutGroupsOffersOnlyCreate) {
    MDB_TIME_GROUPS_DLG emptied(nullptr, nullptr);
    msg_queue_answer(MSG_ANSWER_YES);
    msg_queue_answer(MSG_ANSWER_NO);
    emptied.on_click_delete_all();
    emptied.on_ok();
    // ASSERT so the loop below never runs against a revision that still has groups.
    ASSERT_TRUE(stored().empty());
    // Unlike the unknown "G" in the loading test, a name given to a dialog on a revision with no
    // groups adds nothing, so the count stays 0 for both the null name and "g1".
    for (char const* name : {static_cast<char const*>(nullptr), "g1"}) {
        MDB_TIME_GROUPS_DLG dialog(nullptr, name);
        EXPECT_EQ(combo(&dialog)->count(), 0);
        EXPECT_TRUE(enabled(&dialog, "create_button"));
        for (char const* control : {"name_combo_box", "member_table_view", "delete_button",
                                    "rename_button", "delete_all_button", "add_member_button",
                                    "add_exception_button", "edit_exception_button"}) {
            // The control's name is streamed into the message so a failure shows which widget was
            // enabled.
            EXPECT_FALSE(enabled(&dialog, control)) << control;
        }
    }
}

// OK writes nothing when nothing was edited; each kind of edit alone, made
// after opening, is written, in a revision with groups and in one without.
// Each case opens the dialog on what the case before it left.
TEST_F(MdbTimeGroups, EveryKindOfEditAloneIsWrittenByOk) {
    // Each case gives the edit, then the sorted stored names and g1's members expected after OK.
    // In "member edited" the dialog opens with g1 current, so row 1 of member_model is "c", and
    // setting it to "k" gives {"a|b*", "k"}.
    struct CASE {
        char const* name;
        std::function<void(MDB_TIME_GROUPS_DLG*)> edit;
        std::vector<std::string> names;
        std::vector<std::string> g1_members;
    } const cases[] = {
        {"none", [](MDB_TIME_GROUPS_DLG*) {}, {"g0", "g1"}, {"a|b*", "c"}},
        {"member edited",
         [](MDB_TIME_GROUPS_DLG* dialog) { model(dialog, "member_model")->item(1)->setText("k"); },
         {"g0", "g1"},
         {"a|b*", "k"}},
        {"renamed",
         [](MDB_TIME_GROUPS_DLG* dialog) {
             // Rename acts on the current group, so g0 is made current first; after renaming it to
             // "h" the names sort to {"g1", "h"}, and g1 keeps the "k" written by the case before.
             combo(dialog)->setCurrentText("g0");
             answer_with("h");
             dialog->on_click_rename();
         },
         {"g1", "h"},
         {"a|b*", "k"}},
        {"deleted",
         [](MDB_TIME_GROUPS_DLG* dialog) {
             // After "renamed" the stored names are g1 and h; deleting g1 leaves {"h"}, and
             // stored_members("g1") is then empty.
             combo(dialog)->setCurrentText("g1");
             msg_queue_answer(MSG_ANSWER_YES);
             msg_queue_answer(MSG_ANSWER_NO);
             dialog->on_click_delete();
         },
         {"h"},
         {}},
        {"all deleted",
         [](MDB_TIME_GROUPS_DLG* dialog) {
             // The YES and NO answer the same two questions as for a single delete; this empties
             // the revision for the last case.
             msg_queue_answer(MSG_ANSWER_YES);
             msg_queue_answer(MSG_ANSWER_NO);
             dialog->on_click_delete_all();
         },
         {},
         {}},
        {"created with a member",
         [](MDB_TIME_GROUPS_DLG* dialog) {
             // In the now empty revision, "g1" is created and becomes current, so the member "m"
             // added next goes to it.
             answer_with("g1");
             dialog->on_click_create();
             answer_with("m");
             dialog->on_click_members_add();
         },
         {"g1"},
         {"m"}},
    };
    // The cases depend on each other: each dialog opens on what the previous OK stored, so
    // changing the order of the array changes the expectations.
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.name);
        MDB_TIME_GROUPS_DLG dialog(nullptr, nullptr);
        c.edit(&dialog);
        dialog.on_ok();
        // OK accepts the dialog even in the "none" case, where there was nothing to write.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(stored_names(), c.names);
        EXPECT_EQ(stored_members("g1"), c.g1_members);
    }
}

// The duplicate check is exact: "g1" is refused, while "G1", which differs only in case, is
// created and sorted in first.
TEST_F(MdbTimeGroups, CreateRefusesAnExistingNameExactlyAndSortsTheNewGroupIn) {
    MDB_TIME_GROUPS_DLG dialog(nullptr, nullptr);
    answer_with("g1");
    dialog.on_click_create();
    EXPECT_EQ(names(&dialog), (QStringList{"g0", "g1"}));
    // The refusal is logged once under 296054, and the text names the duplicate.
    ASSERT_EQ(logged(296054).size(), 1u);
    EXPECT_EQ(logged(296054).front().text, "Assignment group named g1 already exists.");

    answer_with("G1");
    dialog.on_click_create();
    EXPECT_EQ(names(&dialog), (QStringList{"G1", "g0", "g1"}));
    EXPECT_EQ(combo(&dialog)->currentText(), "G1");
    EXPECT_TRUE(members(&dialog).isEmpty());
}

// OK is disabled while the name is empty; two spaces are enough to enable it, and they are kept in
// m_name without trimming.
TEST_F(MdbTimeGroups, TheGroupNameDialogWantsANameAndKeepsBlanks) {
    MDB_CREATE_TIME_GROUP_DLG dialog(nullptr);
    dialog.m_title = "Rename Assignment Group";
    // m_title is set before on_init_dialog, which is where the title is applied; the second
    // dialog, left without m_title, gets the default title.
    dialog.on_init_dialog();
    QPushButton* ok =
        dialog.findChild<QDialogButtonBox*>("button_box")->button(QDialogButtonBox::Ok);
    EXPECT_EQ(dialog.windowTitle(), "Rename Assignment Group");
    EXPECT_FALSE(ok->isEnabled());
    dialog.findChild<QLineEdit*>("name_text")->setText("  ");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(dialog.m_name, "  ");
    MDB_CREATE_TIME_GROUP_DLG plain(nullptr);
    plain.on_init_dialog();
    EXPECT_EQ(plain.windowTitle(), "Create Assignment Group");
}

// A rename to another group's name is refused and logged; a rename to a free name keeps the
// members and exceptions under the new name.
TEST_F(MdbTimeGroups, RenameKeepsTheListsAndRefusesAnotherGroupsName) {
    MDB_TIME_GROUPS_DLG dialog(nullptr, "g1");
    answer_with("g0");
    dialog.on_click_rename();
    EXPECT_EQ(names(&dialog), (QStringList{"g0", "g1"}));
    EXPECT_EQ(logged(296054).size(), 1u);

    answer_with("h");
    dialog.on_click_rename();
    EXPECT_EQ(names(&dialog), (QStringList{"g0", "h"}));
    EXPECT_EQ(combo(&dialog)->currentData().toList(),
              (QVariantList{"h", QStringList{"a|b*", "c"}, QStringList{"a|b2"}}));
    // A rename is not recorded as deleting the old name.
    EXPECT_TRUE(dialog.deleted_groups().isEmpty());
}

// Delete asks a first question and, after a YES, a second one. The three rounds check NO, then
// YES/NO, then YES/YES.
TEST_F(MdbTimeGroups, DeleteAsksTwiceAndMovesToTheNextGroup) {
    MDB_TIME_GROUPS_DLG dialog(nullptr, "g0");
    msg_queue_answer(MSG_ANSWER_NO);
    // Only one answer is queued here, because a NO to the first question ends the delete.
    dialog.on_click_delete();
    EXPECT_EQ(names(&dialog), (QStringList{"g0", "g1"}));

    msg_queue_answer(MSG_ANSWER_YES);
    msg_queue_answer(MSG_ANSWER_NO); // keep the timing assignments that name it
    dialog.on_click_delete();
    EXPECT_EQ(names(&dialog), QStringList{"g1"});
    EXPECT_EQ(combo(&dialog)->currentText(), "g1");
    EXPECT_EQ(members(&dialog), (QStringList{"a|b*", "c"}));
    // After a NO to the second question the removed group is not listed in deleted_groups.
    EXPECT_TRUE(dialog.deleted_groups().isEmpty());

    msg_queue_answer(MSG_ANSWER_YES);
    msg_queue_answer(MSG_ANSWER_YES);
    dialog.on_click_delete();
    EXPECT_EQ(combo(&dialog)->count(), 0);
    // A YES to both questions lists the group in deleted_groups; with no group left, the delete
    // button is disabled and the member table is empty.
    EXPECT_EQ(dialog.deleted_groups(), QStringList{"g1"});
    EXPECT_FALSE(enabled(&dialog, "delete_button"));
    EXPECT_TRUE(members(&dialog).isEmpty());
}

// A single NO leaves both groups. YES/YES clears them and lists both names in combo order, and the
// combo is disabled once it is empty.
TEST_F(MdbTimeGroups, DeleteAllNeedsAYes) {
    MDB_TIME_GROUPS_DLG dialog(nullptr, nullptr);
    msg_queue_answer(MSG_ANSWER_NO);
    dialog.on_click_delete_all();
    EXPECT_EQ(combo(&dialog)->count(), 2);
    msg_queue_answer(MSG_ANSWER_YES);
    msg_queue_answer(MSG_ANSWER_YES);
    dialog.on_click_delete_all();
    EXPECT_EQ(combo(&dialog)->count(), 0);
    EXPECT_EQ(dialog.deleted_groups(), (QStringList{"g0", "g1"}));
    EXPECT_FALSE(enabled(&dialog, "name_combo_box"));
}

TEST_F(MdbTimeGroups, AddedNamesSplitAtBlanksOnly) {
    // Splitting happens at spaces only: runs of spaces give no empty names, a tab stays inside a
    // name ("x\ty"), duplicates are kept, and input of blanks only gives an empty list.
    EXPECT_EQ(mdb_tg_split_names("  a  b c "), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(mdb_tg_split_names("x\ty z z"), (QStringList{"x\ty", "z", "z"}));
    EXPECT_TRUE(mdb_tg_split_names(" \t ").isEmpty());

    MDB_TIME_GROUPS_DLG dialog(nullptr, "g1");
    // "e  f" adds two members, appended after the existing ones rather than sorted in.
    answer_with("e  f");
    dialog.on_click_members_add();
    EXPECT_EQ(members(&dialog), (QStringList{"a|b*", "c", "e", "f"}));
    // A custom callback here also checks the title and label that the add dialog shows when it is
    // used for exceptions.
    when_shown([](QDialog* add) {
        EXPECT_EQ(add->windowTitle(), "Add Exceptions");
        EXPECT_TRUE(add->findChild<QLabel*>("description_label")
                        ->text()
                        .contains("to the exceptions of the assignment group.  Multiple"));
        add->findChild<QLineEdit*>("name_text")->setText("x\ty");
        add->findChild<QDialogButtonBox*>("button_box")->button(QDialogButtonBox::Ok)->click();
    });
    dialog.on_click_exceptions_add();
    EXPECT_EQ(exceptions(&dialog), (QStringList{"a|b2", "x\ty"}));
    // Input of blanks only adds nothing, so the four members stay.
    answer_with("   ");
    dialog.on_click_members_add();
    EXPECT_EQ(members(&dialog).size(), 4);
}

TEST_F(MdbTimeGroups, DeletingAndEditingRows) {
    MDB_TIME_GROUPS_DLG dialog(nullptr, "g1");
    answer_with("e f");
    dialog.on_click_members_add();
    // After "e f" is appended the rows are a|b*, c, e, f; rows 0 and 2 are a|b* and e. With two
    // rows selected, delete is enabled and edit is not.
    select_rows(&dialog, "member_table_view", {0, 2});
    EXPECT_TRUE(enabled(&dialog, "delete_member_button"));
    EXPECT_FALSE(enabled(&dialog, "edit_member_button"));
    // Deleting leaves c and f, and index 1 of the combo data, the members, changes along with the
    // table.
    dialog.on_click_members_delete();
    EXPECT_EQ(members(&dialog), (QStringList{"c", "f"}));
    EXPECT_EQ(combo(&dialog)->currentData().toList().value(1).toStringList(),
              (QStringList{"c", "f"}));

    QStandardItemModel* rows = model(&dialog, "member_model");
    // An edit made through the model reaches the combo data at once, without OK.
    rows->item(1)->setText("g|h");
    EXPECT_EQ(combo(&dialog)->currentData().toList().value(1).toStringList(),
              (QStringList{"c", "g|h"}));
    rows->item(0)->setText(""); // an emptied cell reverts
    // The emptied cell gets back its previous text "c", and the data still holds "c".
    EXPECT_EQ(rows->item(0)->text(), "c");
    EXPECT_EQ(combo(&dialog)->currentData().toList().value(1).toStringList(),
              (QStringList{"c", "g|h"}));
    // Edits to exception_model go to index 2 of the data.
    model(&dialog, "exception_model")->item(0)->setText("z");
    EXPECT_EQ(combo(&dialog)->currentData().toList().value(2).toStringList(), QStringList{"z"});
}

// Steps: add exception e to g1, make g0 current, delete it with YES to both questions, create an
// empty group n, then press OK.
TEST_F(MdbTimeGroups, OkWritesEveryGroupAndRemovesWhatNamesDeletedGroups) {
    MDB_TIME_GROUPS_DLG dialog(nullptr, "g1");
    answer_with("e");
    dialog.on_click_exceptions_add();
    // findText gives g0's index; this selects the group as setCurrentText does in other tests.
    combo(&dialog)->setCurrentIndex(combo(&dialog)->findText("g0"));
    msg_queue_answer(MSG_ANSWER_YES);
    msg_queue_answer(MSG_ANSWER_YES);
    dialog.on_click_delete();
    answer_with("n");
    dialog.on_click_create(); // empty: not written
    dialog.on_ok();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    std::vector<MDB_TIME_GROUP> groups = stored();
    // Only g1 is stored: g0 was deleted, and the empty n is not written, as the comment at its
    // creation says.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name, "g1");
    EXPECT_EQ(groups[0].members, (std::vector<std::string>{"a|b*", "c"}));
    EXPECT_EQ(groups[0].exceptions, (std::vector<std::string>{"a|b2", "e"}));
    // The timing requirements naming g0 went with it because of the second YES; the two naming g1
    // stay, in this order.
    EXPECT_EQ(timing_ends(), (std::vector<std::string>{"g1>q", "clk>g1"}));
    EXPECT_TRUE(logged(296044).empty());
}

// The host commits when OK releases the write lock: with no change nothing is
// written, and a change writes its group alone.
TEST_F(MdbTimeGroups, EnterWithNoChangeWritesNothingAndAChangeWritesOnlyItsGroup) {
    // Sets the variable for this test alone; the destructor unsets it even when an ASSERT returns
    // early. setenv's third argument 1 overwrites any value already set.
    struct COMMIT_ON_UNLOCK {
        COMMIT_ON_UNLOCK() { setenv("acf_commit_in_write_unlock", "ON", 1); }
        ~COMMIT_ON_UNLOCK() { unsetenv("acf_commit_in_write_unlock"); }
    } as_the_host;
    // The exact lines g1 has in the fixture, quotes included, which must stay unchanged after g0
    // is written.
    std::string const g1 = "set_global_assignment -name ASSIGNMENT_GROUP_MEMBER \"a|b*\" "
                           "-section_id g1\n"
                           "set_global_assignment -name ASSIGNMENT_GROUP_MEMBER c -section_id g1\n"
                           "set_global_assignment -name ASSIGNMENT_GROUP_EXCEPTION \"a|b2\" "
                           "-section_id g1\n";
    {
        // Taken before the dialog opens, so any write made by accepting with Return shows up as a
        // difference.
        SNAPSHOT before = snapshot();
        MDB_TIME_GROUPS_DLG dialog(nullptr, nullptr);
        dialog.show();
        // Return goes to whatever widget has focus, so the dialog is shown and made active first;
        // the Accepted result shows that Return reached OK.
        QApplication::setActiveWindow(&dialog);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(snapshot(), before);
    }
    // A member added to g0: g1's lines stay byte for byte, quotes and all.
    MDB_TIME_GROUPS_DLG dialog(nullptr, "g0");
    answer_with("e");
    dialog.on_click_members_add();
    dialog.on_ok();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // The file is read straight from disk, since the commit happens when OK releases the write
    // lock.
    std::string text = test_read_file(file("gtf.tsf"));
    EXPECT_NE(text.find(g1), std::string::npos) << text;
    EXPECT_NE(text.find("ASSIGNMENT_GROUP_MEMBER e -section_id g0"), std::string::npos) << text;
    EXPECT_EQ(stored_members("g0"), (std::vector<std::string>{"d", "e"}));
}

// Another program's commit or a hand edit of the settings file, made while
// the dialog is open and within the second it read the groups, is kept: OK
// shows the message and writes nothing. So is a change made in this process.
TEST_F(MdbTimeGroups, OkAfterAnOutsideChangeKeepsItAndWritesNothing) {
    // Each change is made after the dialog has read the groups and after its own edit, "e" added
    // to g1, and before OK.
    struct CASE {
        char const* name;
        std::function<void(std::string const& settings_file)> change;
        std::vector<std::string> g0_members;
    } const cases[] = {
        {"another program adds a member",
         [](std::string const& settings_file) {
             // Appends a line, so the file also grows in size.
             test_write_file(settings_file,
                             test_read_file(settings_file) +
                                 "set_global_assignment -name ASSIGNMENT_GROUP_MEMBER ext_added "
                                 "-section_id g0\n");
         },
         {"d", "ext_added"}},
        {"a hand edit of the same size renames a member",
         [](std::string const& settings_file) {
             // Replaces the "d" after "MEMBER " with "x", one byte for one byte, so the size stays
             // the same and the change can only be found in the content.
             std::string text = test_read_file(settings_file);
             size_t at = text.find("MEMBER d -section_id g0");
             ASSERT_NE(at, std::string::npos);
             // at + strlen("MEMBER ") is the index of the "d" in "MEMBER d".
             text[at + std::strlen("MEMBER ")] = 'x';
             test_write_file(settings_file, text);
         },
         {"x"}},
        {"this process adds a member",
         [](std::string const&) {
             // The change is made in this process through the manager, under its own write lock,
             // while the dialog is still open.
             ACF_MANAGER* manager = ACF_MANAGER::get_acf_manager();
             ASSERT_TRUE(manager->write_lock(false));
             ACF_MGR_INPUT_PARAMETERS params;
             params.set_variable_type(ACF_VARIABLE_TYPE_TIMEGROUP_MEMBER);
             params.set_section_identifier("g0");
             params.set_value_string("outside");
             ASSERT_NE(manager->set_global_assignment(&params), nullptr);
             manager->write_unlock(false);
         },
         {"d", "outside"}},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restores the fixture and clears the log, so the count of 296044 belongs to
        // this case alone.
        reopen_with_added("");
        msg_log_clear();
        MDB_TIME_GROUPS_DLG dialog(nullptr, "g1");
        answer_with("e");
        dialog.on_click_members_add();
        c.change(file("gtf.tsf"));

        dialog.on_ok();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // One message under 296044; the stored groups show the outside change and do not show the
        // "e" the dialog added to g1.
        EXPECT_EQ(logged(296044).size(), 1u);
        std::vector<MDB_TIME_GROUP> groups = stored();
        ASSERT_EQ(groups.size(), 2u);
        std::vector<std::string> const g1_members = {"a|b*", "c"};
        for (MDB_TIME_GROUP const& group : groups) {
            EXPECT_EQ(group.members, group.name == "g0" ? c.g0_members : g1_members) << group.name;
        }
    }
}

// Any change of the groups since they were read, in whatever part of them,
// stops the write: nothing is written and the change stays as it was made.
TEST_F(MdbTimeGroups, WritingRefusesGroupsChangedInAnyWaySinceTheyWereRead) {
    std::string const line = "set_global_assignment -name ASSIGNMENT_GROUP_";
    struct CASE {
        char const* name;
        std::string from; // a text of the settings file
        std::string to;   // what replaces it
    } const cases[] = {
        {"a member gone", line + "MEMBER c -section_id g1\n", ""},
        {"an exception changed", "\"a|b2\"", "\"a|b3\""},
        {"an exception added", "MEMBER d -section_id g0\n",
         "MEMBER d -section_id g0\n" + line + "EXCEPTION x -section_id g0\n"},
        {"a member made an exception", "MEMBER d -section_id g0", "EXCEPTION d -section_id g0"},
        {"a group added", "MEMBER d -section_id g0\n",
         "MEMBER d -section_id g0\n" + line + "MEMBER y -section_id g2\n"},
        {"a group gone", line + "MEMBER d -section_id g0\n", ""},
        {"a group renamed", "-section_id g0", "-section_id g5"},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.name);
        reopen_with_added("");
        // What was read before the change; edited adds "e" to the first group, as an edit in the
        // dialog would.
        std::vector<MDB_TIME_GROUP> const loaded = stored();
        ASSERT_FALSE(loaded.empty());
        std::vector<MDB_TIME_GROUP> edited = loaded;
        edited.front().members.push_back("e");
        std::string text = test_read_file(file("gtf.tsf"));
        size_t const at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        // Only the first match is replaced: in "a group renamed", g0's single line moves to g5,
        // and g1 keeps its lines.
        text.replace(at, c.from.size(), c.to);
        test_write_file(file("gtf.tsf"), text);
        std::string illegal;
        // loaded is what was read, edited what is to be written, with no deleted groups; each
        // change must give CHANGED_OUTSIDE and leave the file exactly as the change left it.
        EXPECT_EQ(mdb_time_groups_write(loaded, edited, {}, &illegal),
                  MDB_TIME_GROUPS_CHANGED_OUTSIDE);
        EXPECT_EQ(test_read_file(file("gtf.tsf")), text);
    }
}

TEST_F(MdbTimeGroups, LockedSettingsLoseNothing) {
    ACF_MANAGER* manager = ACF_MANAGER::get_acf_manager();
    {
        // The read lock refused on opening: no group shown, and OK erases none.
        ASSERT_TRUE(manager->write_lock(false));
        MDB_TIME_GROUPS_DLG dialog(nullptr, nullptr);
        manager->write_unlock(false);
        EXPECT_EQ(combo(&dialog)->count(), 0);
        dialog.on_ok();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(stored_names(), (std::vector<std::string>{"g0", "g1"}));
    }
    {
        // The write lock refused on OK: a message, and the dialog stays open
        // with its edits.
        MDB_TIME_GROUPS_DLG dialog(nullptr, "g1");
        answer_with("e");
        dialog.on_click_members_add();
        // The read lock held across OK makes the dialog's write lock fail: the dialog stays open
        // with its edits, and one message is logged under 296051.
        ASSERT_TRUE(manager->read_lock());
        dialog.on_ok();
        manager->read_unlock();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(logged(296051).size(), 1u);
        EXPECT_EQ(members(&dialog), (QStringList{"a|b*", "c", "e"}));
        EXPECT_EQ(stored_members("g1"), (std::vector<std::string>{"a|b*", "c"}));
        // After the read lock is released, the same dialog's OK writes the kept edit.
        dialog.on_ok();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(stored_members("g1"), (std::vector<std::string>{"a|b*", "c", "e"}));
    }
}

// A commit that fails (here the settings file is read-only) is said, by the
// file's name, and writes nothing; the dialog stays open with the edits, so
// OK can try again once the file can be written.
TEST_F(MdbTimeGroups, AFailedCommitIsSaidAndTheDialogKeepsTheEdits) {
    // Commit on unlock, as in the test above, so the read-only file makes OK's commit itself fail.
    struct COMMIT_ON_UNLOCK {
        COMMIT_ON_UNLOCK() { setenv("acf_commit_in_write_unlock", "ON", 1); }
        ~COMMIT_ON_UNLOCK() { unsetenv("acf_commit_in_write_unlock"); }
    } as_the_host;
    std::string const before = test_read_file(file("gtf.tsf"));
    MDB_TIME_GROUPS_DLG dialog(nullptr, "g0");
    msg_queue_answer(MSG_ANSWER_YES);
    msg_queue_answer(MSG_ANSWER_YES);
    dialog.on_click_delete();
    // The file is read-only only during the first OK and is made writable again before any check,
    // so a failing EXPECT can't leave it read-only.
    ASSERT_EQ(chmod(file("gtf.tsf").c_str(), 0444), 0);
    dialog.on_ok();
    ASSERT_EQ(chmod(file("gtf.tsf").c_str(), 0644), 0);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    std::vector<MSG_LOG_ENTRY> said = logged(296069);
    ASSERT_EQ(said.size(), 1u);
    // The message names the settings file by its path.
    EXPECT_NE(said[0].text.find(file("gtf.tsf")), std::string::npos) << said[0].text;
    // The file is byte for byte what it was, and the groups read back still include g0.
    EXPECT_EQ(test_read_file(file("gtf.tsf")), before);
    EXPECT_EQ(stored_names(), (std::vector<std::string>{"g0", "g1"}));
    // The dialog still shows the deletion, ready for another OK.
    EXPECT_EQ(names(&dialog), QStringList{"g1"});

    // The retry with the file writable succeeds; because of the second YES, the timing
    // requirements naming g0 are gone as well.
    dialog.on_ok();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(stored_names(), std::vector<std::string>{"g1"});
    EXPECT_EQ(timing_ends(), (std::vector<std::string>{"g1>q", "clk>g1"}));
}

// OK removes the lines of changed and deleted groups together; together they
// remove what removing them one by one does: every copy of a value, values
// and groups matched as the settings compare them, nothing for a value or a
// group not held, a line named twice once, and a whole group for no value.
TEST_F(MdbTimeGroups, RemovingMembersTogetherRemovesWhatRemovingThemOneByOneDoes) {
    using LINE = std::pair<char const*, char const*>; // group, member
    // The held lines include a duplicate (x, m), a value that differs only in case (x, M), and a
    // group X that differs only in case from x.
    std::vector<LINE> const held = {{"x", "m"}, {"x", "m"}, {"x", "M"}, {"X", "n"},
                                    {"y", "m"}, {"y", "o"}, {"z", "p"}, {"z", "q"}};
    // The removals cover a single line, a line named twice, absent values and groups, case
    // variants (x, n) and (Y, o), an empty value that removes the whole group z, and a removal of
    // nothing held.
    std::vector<std::vector<LINE>> const removals = {
        {{"x", "m"}},
        {{"x", "m"}, {"x", "m"}, {"y", "m"}},
        {{"x", "M"}, {"y", "absent"}, {"absent", "m"}},
        {{"x", "n"}, {"Y", "o"}},
        {{"z", ""}, {"x", "m"}},
        {{"absent", "absent"}},
    };
    ACF_MANAGER* manager = ACF_MANAGER::get_acf_manager();
    ACF_MGR_INPUT_PARAMETERS query;
    // Resets the shared query before each fill, so no field set for an earlier line carries over.
    auto fill = [&](LINE const& line) {
        query.reset();
        query.set_variable_type(ACF_VARIABLE_TYPE_TIMEGROUP_MEMBER);
        query.set_section_identifier(line.first);
        query.set_value_string(line.second);
    };
    // The groups left after the removal, and whether it said it removed any.
    auto after = [&](std::vector<LINE> const& removal, bool together) {
        EXPECT_TRUE(manager->write_lock(true));
        query.reset();
        query.set_variable_type(ACF_VARIABLE_TYPE_TIMEGROUP_MEMBER);
        // With only the type set, the query removes every group member, so each run starts from
        // exactly the held lines.
        manager->remove_global_assignment(&query);
        for (LINE const& line : held) {
            fill(line);
            manager->set_global_assignment(&query);
        }
        bool removed = false;
        if (together) {
            std::vector<ACF_MGR_INPUT_PARAMETERS> queries;
            for (LINE const& line : removal) {
                fill(line);
                queries.push_back(query);
            }
            removed = manager->remove_global_assignments(queries);
        } else {
            for (LINE const& line : removal) {
                fill(line);
                // The call comes before the ||, so every removal runs; with the operands swapped,
                // short-circuiting would skip the rest once one had succeeded.
                removed = manager->remove_global_assignment(&query) || removed;
            }
        }
        manager->write_unlock(true);
        return std::make_pair(stored(), removed);
    };
    // The baseline: the held lines with nothing removed.
    std::vector<MDB_TIME_GROUP> const all = after({}, false).first;
    for (std::vector<LINE> const& removal : removals) {
        auto one_by_one = after(removal, false);
        // Both the groups left and the removed flag must match. The message gives the first group
        // and the size of the removal, to identify the case.
        EXPECT_EQ(after(removal, true), one_by_one) << removal.front().first << removal.size();
        // The flag must be true exactly when the groups differ from the baseline.
        EXPECT_EQ(one_by_one.first != all, one_by_one.second) << removal.size();
    }
}

// A group deleted whole leaves the settings file as removing its members and
// exceptions one by one did: a disabled member stays, and a group whose name
// differs only in case, read together with it, loses the lines it shares.
TEST_F(MdbTimeGroups, DeletingAGroupWritesTheLinesItAlwaysWrote) {
    // Each case adds lines, deletes one group through the dialog, and lists the group lines left
    // in the file.
    struct CASE {
        char const* name;
        char const* added;             // lines added to the settings file
        char const* deleted;           // the group deleted
        std::vector<std::string> kept; // the group lines left, in file order
    } const cases[] = {
        {"members and an exception", "", "g1", {"MEMBER d -section_id g0"}},
        {"a disabled member",
         "set_global_assignment -name ASSIGNMENT_GROUP_MEMBER e -section_id g0 -disable\n",
         "g0",
         {"MEMBER \"a|b*\" -section_id g1", "MEMBER c -section_id g1",
          "EXCEPTION \"a|b2\" -section_id g1", "MEMBER e -section_id g0 -disable"}},
        {"a group of the same name but for case",
         "set_global_assignment -name ASSIGNMENT_GROUP_MEMBER f -section_id G0\n",
         "g0",
         {"MEMBER \"a|b*\" -section_id g1", "MEMBER c -section_id g1",
          "EXCEPTION \"a|b2\" -section_id g1"}},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.name);
        reopen_with_added(c.added);
        {
            MDB_TIME_GROUPS_DLG dialog(nullptr, c.deleted);
            msg_queue_answer(MSG_ANSWER_YES);
            // NO keeps the timing requirements; only the group lines are checked here.
            msg_queue_answer(MSG_ANSWER_NO);
            dialog.on_click_delete();
            dialog.on_ok();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
        // The commit on unlock is not enabled in this test, so the file is written to disk
        // explicitly before it is read.
        ASSERT_TRUE(ACF_MANAGER::get_acf_manager()->write_lock(false));
        ACF_MANAGER::get_acf_manager()->commit_files_to_disk(false, true);
        ACF_MANAGER::get_acf_manager()->write_unlock(false);
        std::vector<std::string> kept;
        std::string const prefix = "set_global_assignment -name ASSIGNMENT_GROUP_";
        std::string const text = test_read_file(file("gtf.tsf"));
        // Moving at past the prefix makes the next find start after this line. Each entry is the
        // text from the prefix to the end of its line, in file order.
        for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
            at += prefix.size();
            kept.push_back(text.substr(at, text.find('\n', at) - at));
        }
        EXPECT_EQ(kept, c.kept) << text;
    }
}

// The groups as read: in the order of their names' keys, each with the
// members and exceptions whose section identifier is its name but for case,
// in file order, and no assignment of another kind under that name.
TEST_F(MdbTimeGroups, ReadingGivesEachGroupItsOwnKindsInFileOrder) {
    // Builds one settings line for an assignment of kind `name` with `value` under section
    // `group`.
    auto const line = [](char const* name, char const* value, char const* group) {
        return std::string("set_global_assignment -name ") + name + " " + value + " -section_id " +
               group + "\n";
    };
    struct CASE {
        char const* name;
        std::string added; // lines added to the settings file
        std::vector<MDB_TIME_GROUP> groups;
    } const cases[] = {
        {"as the fixture holds them", "", {{"g1", {"a|b*", "c"}, {"a|b2"}}, {"g0", {"d"}, {}}}},
        {"kinds interleaved, and another kind under a group's name",
         line("ASSIGNMENT_GROUP_EXCEPTION", "x1", "g2") +
             line("ASSIGNMENT_GROUP_MEMBER", "m1", "g2") +
             line("EDA_TEST_BENCH_FILE", "tb.v", "g2") +
             line("ASSIGNMENT_GROUP_EXCEPTION", "x0", "g0") +
             line("ASSIGNMENT_GROUP_MEMBER", "m0", "g2"),
         {{"g1", {"a|b*", "c"}, {"a|b2"}}, {"g2", {"m1", "m0"}, {"x1"}}, {"g0", {"d"}, {"x0"}}}},
        {"a name written in two cases",
         line("ASSIGNMENT_GROUP_MEMBER", "m2", "G0") + line("ASSIGNMENT_GROUP_MEMBER", "m3", "g0"),
         {{"g1", {"a|b*", "c"}, {"a|b2"}},
          {"g0", {"d", "m2", "m3"}, {}},
          {"G0", {"d", "m2", "m3"}, {}}}},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is read from the fixture plus its own lines only.
        reopen_with_added(c.added);
        EXPECT_EQ(stored(), c.groups);
    }
}

TEST_F(MdbTimeGroups, AnIllegalMemberIsNamedAndNothingChanges) {
    MDB_TIME_GROUPS_DLG dialog(nullptr, "g1");
    // Sets the member list in the combo data directly, which bypasses the revert that the table
    // applies to an emptied cell.
    QVariantList data = combo(&dialog)->currentData().toList();
    data[1] = QStringList{"a|b*", ""};
    combo(&dialog)->setItemData(combo(&dialog)->currentIndex(), data);
    dialog.on_ok();
    // OK refuses: the dialog stays open, the message names the empty member and g1, and the stored
    // groups are unchanged.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_FALSE(msg_log_entries().empty());
    EXPECT_EQ(msg_log_entries().back().text,
              "Can't set the member \"\" of assignment group \"g1\" -- no assignment group was "
              "changed");
    EXPECT_EQ(stored_names(), (std::vector<std::string>{"g0", "g1"}));
    EXPECT_EQ(stored_members("g1"), (std::vector<std::string>{"a|b*", "c"}));
}

TEST_F(MdbTimeGroups, TheNodeFinderAddsChosenInstancesWithoutTheRoot) {
    // The cut removes the root whether or not the path starts with a bar and whatever its case; a
    // bare "top" with nothing after it, an empty prefix and another root leave the path unchanged.
    EXPECT_EQ(mdb_tg_root_prefix(), "|top|");
    EXPECT_EQ(mdb_tg_cut_root_prefix("|top|", "top|a|b"), "a|b");
    EXPECT_EQ(mdb_tg_cut_root_prefix("|top|", "|TOP|a"), "a");
    EXPECT_EQ(mdb_tg_cut_root_prefix("|top|", "top"), "top");
    EXPECT_EQ(mdb_tg_cut_root_prefix("", "top|a|b"), "top|a|b");
    EXPECT_EQ(mdb_tg_cut_root_prefix("|top|", "other|a"), "other|a");

    MDB_TIME_GROUP_ADD_DLG add(nullptr);
    // Text typed into the field does not appear in the result after the finder is used.
    add.findChild<QLineEdit*>("name_text")->setText("typed");
    // Each pick checks the five instances the finder lists, then selects the given rows and clicks
    // OK.
    auto pick = [](std::vector<int> rows) {
        when_shown([rows](QDialog* finder) {
            auto* list = finder->findChild<QListWidget*>("instance_list");
            QStringList all;
            for (int row = 0; row < list->count(); ++row) {
                all << list->item(row)->text();
            }
            EXPECT_EQ(all, (QStringList{"top", "top|a", "top|a|b", "top|a|c", "top|led0"}));
            for (int row : rows) {
                list->item(row)->setSelected(true);
            }
            finder->findChild<QDialogButtonBox*>("button_box")
                ->button(QDialogButtonBox::Ok)
                ->click();
        });
    };
    // Rows 2 and 4 are top|a|b and top|led0; with the root cut, they become "a|b led0".
    pick({2, 4});
    add.on_click_node_finder();
    EXPECT_EQ(add.findChild<QLineEdit*>("name_text")->text(), "a|b led0");
    // A rejected finder leaves m_text as the last pick left it.
    when_shown([](QDialog* finder) { finder->reject(); });
    add.on_click_node_finder();
    EXPECT_EQ(add.m_text, "a|b led0");

    // Each later pick is a name of its own, not glued to the last one.
    MDB_TIME_GROUP_ADD_DLG twice(nullptr);
    pick({2});
    twice.on_click_node_finder();
    pick({4});
    twice.on_click_node_finder();
    EXPECT_EQ(twice.findChild<QLineEdit*>("name_text")->text(), "a|b led0");
    twice.on_ok();
    // Splitting m_text at blanks gives back the two picked instances as separate names.
    EXPECT_EQ(mdb_tg_split_names(twice.m_text), (QStringList{"a|b", "led0"}));
}

} // namespace
