// The IP upgrade dialog over copies of a fixture project opened through the
// project manager: alpha.v (a fifo of 12.1) and beta.v (a mult of 11.1 that the
// wizard refuses to upgrade) are standalone components, sys.psys a Plexa system;
// the project lists them as alpha, sys, beta.
#include "sys/mdb/mdb_ip_regen_dlg.h"
#include "sys/mdb/mdb_ip_regen_engine.h"

#include "acf_manager.h"
#include "ipman/ipman_ip_info.h"
#include "suite/fileio/fio.h"
#include "suite/gui/afcq.h"
#include "suite/messages/msg.h"
#include "suite/reportdb/rdb.h"
#include "suite/tclglue/atcl.h"

#include "tests/support/test_qt_application.h"
#include "tests/support/test_workspace.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMovie>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

// Each test copies this tree into its own workspace and works only on the copy. The pristine files
// stay readable here, so a test can compare a copied variation file against its original.
std::string const FIXTURE = TESSALY_TEST_DATA_DIR "/fixtures/ip_project";

using DLG = MDB_IP_REGEN_DLG;

// QIcon has no equality operator, so both icons are rendered at 16x16 and the images are compared.
// If either side is null, the result is true only when both are null. A row with no decoration
// therefore matches only an icon id for which afcq_get_icon gives a null icon.
bool same_icon(QVariant const& decoration, int icon) {
    QIcon expected = afcq_get_icon(icon);
    QIcon actual = decoration.value<QIcon>();
    if (expected.isNull() || actual.isNull()) {
        return expected.isNull() && actual.isNull();
    }
    return actual.pixmap(16, 16).toImage() == expected.pixmap(16, 16).toImage();
}

// When no ForegroundRole was set, this gives a default, invalid QColor. That compares unequal to
// both red and black, so an unset colour fails either expectation.
QColor foreground(QStandardItem const* item) {
    return item->data(Qt::ForegroundRole).value<QColor>();
}

// Every test starts from a fresh copy named chip with no project open. Any internal error reported
// through the hook during the test fails it in TearDown.
class IpRegenDialog : public testing::Test {
protected:
    // Runs once, before any test's SetUp, so the Qt application helper has been called before the
    // first dialog is built.
    static void SetUpTestSuite() { test_qt_application(); }

    void SetUp() override {
        // Cleared so that questions_asked and msg_log_entries().back() see only the messages of
        // the current test.
        msg_log_clear();
        // Only the condition text is kept. TearDown prints the first one if any were raised.
        MSG_INTERNAL_ERROR::set_hook([this](char const* condition, char const*, char const*, int) {
            m_internal_errors.push_back(condition);
        });
        // Saved because open_project changes into the project folder. TearDown returns here so the
        // next test does not start inside a deleted copy.
        m_old_dir = std::filesystem::current_path();
        // Made canonical so that strings built by file() can be compared character by character
        // with the paths the dialog shows, as the row-order checks do.
        m_project = std::filesystem::canonical(m_workspace.copy_fixture(FIXTURE, "chip"));
    }
    void TearDown() override {
        // Closing and freeing the cached storage makes the next test's open_project read its own
        // copy's settings again.
        ACF_MANAGER* manager = ACF_MANAGER::get_acf_manager();
        manager->close_project(false);
        manager->free_cached_storage();
        std::filesystem::current_path(m_old_dir);
        MSG_INTERNAL_ERROR::set_hook(nullptr);
        // Set only by the entry-point test. Removing it here keeps regression-test mode from
        // leaking into later tests.
        unsetenv("tst_regtest_mode");
        // Report rows outlive the project. Without this, a later test's report lookups would see
        // this test's runs.
        RDB_REPORT::forget_reports();
        // `info commands` returns an empty result when regenerate_ip was never loaded, so the
        // trace is removed only when the command exists. The trace text must match watch_flow's
        // exactly or nothing is removed.
        if (eval("info commands regenerate_ip") == TCL_OK &&
            *Tcl_GetStringResult(atcl_get_interpreter()) != 0) {
            eval("trace remove execution regenerate_ip enter {apply {{command op} "
                 "{dialog_during_flow $command}}}");
        }
        // The streamed message is evaluated only when the expectation fails, so front() is never
        // called on an empty vector.
        EXPECT_TRUE(m_internal_errors.empty()) << m_internal_errors.front();
    }

    // Opens the copy as the host does: from its own folder.
    void open_project() {
        // The working directory is changed first, because the project is opened from inside its
        // own folder.
        std::filesystem::current_path(m_project);
        ASSERT_EQ(ACF_MANAGER::get_acf_manager()->open_project(m_project.c_str(), "chip", "", false,
                                                               false, true, false, false),
                  ACF_REVISION_MANAGER::SUCCESS);
    }
    // Keeps only the listed IP files in the revision's settings.
    void list_ip_files(std::vector<std::string> const& tips) {
        // Rewrites chip.tsf from scratch, keeping the top-level entity and one TIP_FILE line per
        // entry, in the given order. An empty list leaves the project with no IP files at all.
        std::string settings = "set_global_assignment -name TOP_LEVEL_ENTITY chip\n";
        for (std::string const& tip : tips) {
            settings += "set_global_assignment -name TIP_FILE " + tip + "\n";
        }
        test_write_file(file("chip.tsf"), settings);
    }
    // Plain string concatenation with no normalization. It relies on m_project already being
    // canonical so the result matches the dialog's paths.
    std::string file(std::string const& name) const { return m_project + "/" + name; }
    // The dialog shown, settled, on the project holding only generated IP
    // components (see generate_ip_components).
    std::unique_ptr<DLG> show_dialog_on_generated(int count, int plexa_every, int failing_every) {
        // The order matters: components are written before the project is opened, because the
        // dialog reads them from the open project. The dialog is a QDialog and cannot be copied,
        // so it is returned owned by a unique_ptr.
        generate_ip_components(count, plexa_every, failing_every);
        open_project();
        auto dialog = std::make_unique<DLG>(nullptr);
        EXPECT_TRUE(dialog->need_show_dlg());
        dialog->show();
        settle();
        return dialog;
    }
    // Replaces the fixture's IP components by `count` generated ones of 12.1,
    // ip/c<i>/c<i>.tip with its variation file; every `plexa_every`-th one a
    // Plexa system, and every `failing_every`-th other one refused by the wizard.
    void generate_ip_components(int count, int plexa_every, int failing_every) {
        // Worked example with plexa_every 5: indices 4, 9, 14, … are Plexa systems, because i+1 is
        // divisible by 5.
        std::string settings = "set_global_assignment -name TOP_LEVEL_ENTITY chip\n";
        int standalone = 0;
        for (int i = 0; i < count; ++i) {
            std::string const name = "c" + std::to_string(i);
            std::string const stem = "ip/" + name + "/" + name;
            std::filesystem::create_directories(file("ip/" + name));
            // With plexa_every larger than count, no component is a Plexa system.
            bool const plexa = (i + 1) % plexa_every == 0;
            // The short-circuit means `standalone` counts only standalone components. With
            // failing_every 4, c3 is the fourth standalone and fails, then c7, c11 and so on. With
            // failing_every 1000 and a few hundred components, none fails.
            bool const failing = !plexa && ++standalone % failing_every == 0;
            if (plexa) {
                // A minimal system file: the rows only need the .psys extension and the tip's
                // plexa environment.
                test_write_file(file(stem + ".psys"), "<system name=\"" + name + "\"/>\n");
            } else {
                // The variation file carries the wizard header and a retrieval-info instance of
                // fifo 12.1. Only refused components get the upgrade="fail" marker, which the
                // cancel test later looks for in the saved text.
                test_write_file(file(stem + ".v"),
                                "// -- VestaWizard variation file\n// -- Retrieval info: "
                                "<instance entity-name=\"fifo\" version=\"12.1\"" +
                                    std::string(failing ? " upgrade=\"fail\"" : "") +
                                    " >\nmodule " + name + ";\nendmodule\n");
            }
            // The tip names its variation file relative to $::tessaly(tip_path). This lets the
            // file move with the copy. Its IP_TOOL_ENV and file kind decide whether the row is
            // standalone or Plexa.
            test_write_file(file(stem + ".tip"),
                            "set_global_assignment -name IP_TOOL_NAME \"fifo\"\n"
                            "set_global_assignment -name IP_TOOL_VERSION \"12.1\"\n"
                            "set_global_assignment -name IP_TOOL_ENV \"" +
                                std::string(plexa ? "plexa" : "vestawiz") +
                                "\"\nset_global_assignment -name " +
                                (plexa ? "MISC_FILE" : "VERILOG_FILE") +
                                " [file join $::tessaly(tip_path) \"" + name +
                                (plexa ? ".psys" : ".v") + "\"]\n");
            settings += "set_global_assignment -name TIP_FILE " + stem + ".tip\n";
        }
        // Written last, so chip.tsf lists every generated tip in creation order, c0 first.
        test_write_file(file("chip.tsf"), settings);
    }
    // Closes the project and opens a fresh copy of the fixture named `name`.
    void reopen_fresh_copy(std::string const& name) {
        // Same cleanup as TearDown. A case inside a loop then sees a new project, as a fresh test
        // would.
        ACF_MANAGER::get_acf_manager()->close_project(false);
        ACF_MANAGER::get_acf_manager()->free_cached_storage();
        RDB_REPORT::forget_reports();
        // The name may contain spaces and folders, as in EveryColumnCanBeRead. The caller creates
        // the parent folders first.
        m_workspace.copy_fixture(FIXTURE, name);
        m_project = std::filesystem::canonical(m_workspace.path(name));
        open_project();
    }
    // Replaces only the first occurrence of the quoted old version. ASSERT_NE returns only from
    // this helper, so the test goes on with the file unchanged if the old version was absent.
    void set_tip_version(std::string const& tip, std::string const& from, std::string const& to) {
        std::string text = test_read_file(file(tip));
        std::string old_assignment = "IP_TOOL_VERSION \"" + from + "\"";
        size_t at = text.find(old_assignment);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, old_assignment.size(), "IP_TOOL_VERSION \"" + to + "\"");
        test_write_file(file(tip), text);
    }

    // Calls m_during_flow with the command line whenever regenerate_ip starts.
    void watch_flow() {
        // `this` is passed as client data and no delete procedure is given, so the command keeps
        // pointing at this fixture instance.
        Tcl_Interp* interp = atcl_get_interpreter();
        Tcl_CreateObjCommand(interp, "dialog_during_flow", during_flow, this, nullptr);
        // The package is loaded first because the trace can only be added to an existing
        // regenerate_ip command.
        ASSERT_EQ(eval("package require ::tessaly::ipman"), TCL_OK);
        // An enter trace runs before the traced command's body and is handed the full command
        // line. The callback therefore sees the dialog in its state during the flow.
        ASSERT_EQ(eval("trace add execution regenerate_ip enter {apply {{command op} "
                       "{dialog_during_flow $command}}}"),
                  TCL_OK)
            << Tcl_GetStringResult(interp);
    }
    // Called as "dialog_during_flow $command", so objv[1] is the whole regenerate_ip command line.
    // Any other argument count, or no callback set, is ignored.
    static int during_flow(ClientData self, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
        auto* test = static_cast<IpRegenDialog*>(self);
        if (objc == 2 && test->m_during_flow) {
            test->m_during_flow(Tcl_GetString(objv[1]));
        }
        // Always TCL_OK, so the trace never stops the real regenerate_ip from running.
        return TCL_OK;
    }
    void replace_regenerate_ip(std::string const& body) {
        ASSERT_EQ(eval("package require ::tessaly::ipman"), TCL_OK);
        ASSERT_EQ(eval("rename regenerate_ip kept_regenerate_ip"), TCL_OK);
        ASSERT_EQ(eval("proc regenerate_ip args {" + body + "}"), TCL_OK);
    }
    void restore_regenerate_ip() {
        EXPECT_EQ(eval("rename regenerate_ip {}; rename kept_regenerate_ip regenerate_ip"), TCL_OK);
    }
    static int eval(std::string const& script) {
        // Runs at global level. A length of -1 means the script is read up to its NUL. The return
        // is the Tcl code, and the result text stays in the interpreter.
        return Tcl_EvalEx(atcl_get_interpreter(), script.c_str(), -1, TCL_EVAL_GLOBAL);
    }
    // Splits a Tcl list, so a command line can be compared word by word however its words were
    // quoted or braced. Text that is not a valid list gives an empty QStringList.
    static QStringList split_list(QString const& list) {
        Tcl_Interp* interp = atcl_get_interpreter();
        Tcl_Obj* obj = Tcl_NewStringObj(list.toStdString().c_str(), -1);
        // The reference taken here keeps the temporary object alive while its elements are read.
        // The matching decrement frees it.
        Tcl_IncrRefCount(obj);
        int count = 0;
        Tcl_Obj** words = nullptr;
        QStringList out;
        if (Tcl_ListObjGetElements(interp, obj, &count, &words) == TCL_OK) {
            for (int i = 0; i < count; ++i) {
                out << Tcl_GetString(words[i]);
            }
        }
        Tcl_DecrRefCount(obj);
        return out;
    }
    // A row turned into one upgraded by hand in the wizard's editor.
    void expect_manual_row(DLG& dialog, int row, char const* version) {
        // The row number appears in every failure message from this helper, so a failing row can
        // be told from the others.
        SCOPED_TRACE(row);
        EXPECT_EQ(model(dialog)->item(row, DLG::VERSION_COL)->text(), version);
        EXPECT_TRUE(same_icon(model(dialog)->item(row, DLG::STATUS_COL)->data(Qt::DecorationRole),
                              AFCQ_ICON_MANUAL));
        EXPECT_FALSE(entity(dialog, row)->data(DLG::ALREADY_UPGRADED_ROLE).toBool());
        EXPECT_FALSE(entity(dialog, row)->data(Qt::CheckStateRole).isValid());
        EXPECT_EQ(entity(dialog, row)->data(DLG::UPGRADE_KIND_ROLE).toString(), "Manual");
        // Returns from the helper if the row has no button, so the lines after it never
        // dereference null.
        ASSERT_NE(row_button(dialog, row), nullptr);
        EXPECT_EQ(row_button(dialog, row)->m_push_button->text(), "Open VestaWizard");
        // The Action column must fit the new "Open VestaWizard" text, not only the texts the row
        // had before.
        EXPECT_GE(view(dialog)->columnWidth(DLG::ACTION_COL),
                  row_button(dialog, row)->sizeHint().width());
        EXPECT_FALSE(row_button(dialog, row)->m_push_button->isHidden());
        EXPECT_TRUE(row_button(dialog, row)->isEnabled());
        EXPECT_EQ(description(dialog, row)->m_text_edit->toPlainText(),
                  "You must upgrade the IP component with the VestaWizard Plug-In Manager.");
        EXPECT_TRUE(description(dialog, row)->m_movie_label->isHidden());
        EXPECT_EQ(foreground(model(dialog)->item(row, DLG::FILE_COL)), QColor(Qt::red));
    }

    // Lets the delayed layouts of a shown dialog happen.
    static void settle() {
        // A fixed number of passes is used, because each pass can post further deferred layout
        // events that a single processEvents would leave pending.
        for (int round = 0; round < 20; ++round) {
            QApplication::processEvents();
        }
    }
    static QTreeView* view(DLG& dialog) {
        // Found by object name. A renamed widget makes this null, and the test then crashes on
        // first use rather than failing softly.
        return dialog.findChild<QTreeView*>("mdb_ip_regen_tree");
    }
    static QStandardItemModel* model(DLG& dialog) {
        // Null if the tree's model is not a QStandardItemModel.
        return qobject_cast<QStandardItemModel*>(view(dialog)->model());
    }
    static QPushButton* upgrade_button(DLG& dialog) {
        return dialog.findChild<QPushButton*>("m_upgrade_button");
    }
    static QPushButton* close_button(DLG& dialog) {
        return dialog.findChild<QPushButton*>("m_close_button");
    }
    static MDB_IP_REGEN_WIDGET_BUTTON* row_button(DLG& dialog, int row) {
        // Null when no widget was set on that cell, or when it is of another type. Tests assert
        // non-null before using it.
        return qobject_cast<MDB_IP_REGEN_WIDGET_BUTTON*>(
            view(dialog)->indexWidget(model(dialog)->index(row, DLG::ACTION_COL)));
    }
    static MDB_IP_REGEN_WIDGET_TEXT_EDIT* description(DLG& dialog, int row) {
        return qobject_cast<MDB_IP_REGEN_WIDGET_TEXT_EDIT*>(
            view(dialog)->indexWidget(model(dialog)->index(row, DLG::DESCRIPTION_COL)));
    }
    static QStandardItem* entity(DLG& dialog, int row) {
        return model(dialog)->item(row, DLG::ENTITY_COL);
    }
    static QString file_text(DLG& dialog, int row) {
        return model(dialog)->item(row, DLG::FILE_COL)->text();
    }
    // Joins FIO_PATH's base and extension for each row's file, giving bare names in row order,
    // such as beta.v.
    static QStringList files(DLG& dialog) {
        QStringList out;
        for (int row = 0; row < model(dialog)->rowCount(); ++row) {
            out << QString::fromStdString(
                FIO_PATH(file_text(dialog, row).toStdString()).base() +
                FIO_PATH(file_text(dialog, row).toStdString()).extension());
        }
        return out;
    }
    static void tick(DLG& dialog, int row, Qt::CheckState state) {
        // Setting the check state alone does not run the dialog's reaction. Invoking
        // on_clicked_item by name does, as a click on the check box would. The call is direct
        // because the dialog lives in this thread.
        entity(dialog, row)->setCheckState(state);
        QMetaObject::invokeMethod(&dialog, "on_clicked_item",
                                  Q_ARG(QModelIndex, model(dialog)->index(row, DLG::ENTITY_COL)));
    }
    // Counts question entries with that one id. The close tests expect the count to grow by one
    // with each close attempt made while rows are left.
    static size_t questions_asked() {
        size_t count = 0;
        for (MSG_LOG_ENTRY const& entry : msg_log_entries()) {
            count += entry.severity == 'Q' && entry.id == 11916;
        }
        return count;
    }

    // Holds the copies. Each reopen_fresh_copy adds one under a new name.
    TEST_WORKSPACE m_workspace;
    // Set by a test before watch_flow. During_flow calls it each time regenerate_ip starts.
    std::function<void(std::string const&)> m_during_flow;
    // Canonical path of the copy in use. reopen_fresh_copy replaces it, and file() builds every
    // path from it.
    std::string m_project;
    std::filesystem::path m_old_dir;
    std::vector<std::string> m_internal_errors;
};

// The rows come out in the order beta, alpha, sys, not in the project's own order. Standalone
// components come first, and among them the one listed last comes first.
TEST_F(IpRegenDialog, RowsOfTheProjectStandaloneFirstThenPlexa) {
    open_project();
    DLG dialog(nullptr);
    ASSERT_TRUE(dialog.need_show_dlg());

    EXPECT_EQ(files(dialog), QStringList({"beta.v", "alpha.v", "sys.psys"}));
    struct ROW {
        char const* name;
        char const* version;
        bool plexa;
    };
    // Indexed like the rows: beta's mult 11.1, alpha's fifo 12.1, then the system at 11.1.
    ROW const rows[] = {{"mult", "11.1", false}, {"fifo", "12.1", false}, {"fifo", "11.1", true}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        ROW const& want = rows[row];
        QStandardItem* item = entity(dialog, row);
        EXPECT_EQ(model(dialog)->item(row, DLG::IP_NAME_COL)->text(), want.name);
        EXPECT_EQ(model(dialog)->item(row, DLG::VERSION_COL)->text(), want.version);
        EXPECT_EQ(
            model(dialog)->item(row, DLG::FILE_COL)->data(Qt::ToolTipRole).toString(),
            QString::fromStdString(FIO_PATH(file_text(dialog, row).toStdString()).full_path()));
        // Every column up to File must be red while a row waits for its upgrade. This relies on
        // FILE_COL coming after the other text columns.
        for (int column = 0; column <= DLG::FILE_COL; ++column) {
            EXPECT_EQ(foreground(model(dialog)->item(row, column)), QColor(Qt::red));
        }
        EXPECT_TRUE(same_icon(item->data(Qt::DecorationRole),
                              want.plexa ? AFCQ_ICON_SYSTEM : AFCQ_ICON_IP_COMPONENT));
        EXPECT_TRUE(same_icon(model(dialog)->item(row, DLG::STATUS_COL)->data(Qt::DecorationRole),
                              AFCQ_ICON_PENDING));
        EXPECT_EQ(item->data(Qt::ToolTipRole).toString(),
                  want.plexa ? "This is Plexa system." : "This is standalone IP component.");
        EXPECT_EQ(item->data(DLG::GENERATED_BY_ROLE).toString(), want.plexa ? "plexa" : "vestawiz");
        EXPECT_FALSE(item->data(DLG::ALREADY_UPGRADED_ROLE).toBool());

        MDB_IP_REGEN_WIDGET_BUTTON* button = row_button(dialog, row);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(description(dialog, row), nullptr);
        // Its text on the dialog's background.
        EXPECT_EQ(description(dialog, row)->m_text_edit->palette().color(QPalette::Base),
                  dialog.palette().color(QPalette::Window));
        // A Plexa system cannot be ticked. Its only action is the visible Open Plexa button, and
        // its description holds the steps to follow there.
        if (want.plexa) {
            EXPECT_FALSE(item->data(Qt::CheckStateRole).isValid());
            EXPECT_FALSE(item->isCheckable());
            EXPECT_EQ(item->data(DLG::UPGRADE_KIND_ROLE).toString(), "Manual");
            EXPECT_EQ(button->m_push_button->text(), "Open Plexa");
            EXPECT_FALSE(button->m_push_button->isHidden());
            QString text = description(dialog, row)->m_text_edit->toPlainText();
            EXPECT_TRUE(text.startsWith("You must upgrade the IP component in Plexa.\n"));
            EXPECT_TRUE(text.contains("b. Click Replace with version 14.0. \n"));
        } else {
            EXPECT_EQ(item->checkState(), Qt::Checked);
            EXPECT_TRUE(item->isCheckable());
            EXPECT_EQ(item->data(DLG::UPGRADE_KIND_ROLE).toString(), "Upgrade");
            EXPECT_EQ(button->m_push_button->text(), "Upgrade");
            EXPECT_TRUE(button->m_push_button->isHidden());
            EXPECT_TRUE(description(dialog, row)->m_text_edit->toPlainText().isEmpty());
        }
    }
    // The Status column is moved to the front visually even though it is not model column 0.
    EXPECT_EQ(view(dialog)->header()->visualIndex(DLG::STATUS_COL), 0);
    EXPECT_TRUE(upgrade_button(dialog)->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), "Upgrade IP Components");
}

// Shown at its own size, the table needs no sideways scrolling: the File
// column elides long paths in the middle (whole in their tooltips), the Action
// column is as wide as its widest button, and Description takes the rest and
// wraps, each row as tall as its text.
TEST_F(IpRegenDialog, EveryColumnCanBeRead) {
    // The nested folder with spaces makes the File text long enough that it must be elided.
    std::filesystem::create_directories(m_workspace.path("designs of the board/revision b"));
    reopen_fresh_copy("designs of the board/revision b/chip");
    DLG dialog(nullptr);
    ASSERT_TRUE(dialog.need_show_dlg());
    dialog.show();
    settle();
    QTreeView* tree = view(dialog);
    QFontMetrics metrics(tree->font());
    // Row 2 is the Plexa system, whose description is the longest text in the table.
    int const plexa = 2;
    // The header fits in the viewport, so no horizontal scroll bar is needed.
    EXPECT_LE(tree->header()->length(), tree->viewport()->width());

    EXPECT_FALSE(tree->wordWrap());
    EXPECT_EQ(tree->textElideMode(), Qt::ElideMiddle);
    // The File column is narrower than the full path, so the elide mode must be shortening it.
    EXPECT_LT(tree->columnWidth(DLG::FILE_COL),
              metrics.horizontalAdvance(file_text(dialog, plexa)));

    EXPECT_GE(tree->columnWidth(DLG::ACTION_COL), row_button(dialog, plexa)->sizeHint().width());

    EXPECT_GE(tree->columnWidth(DLG::DESCRIPTION_COL), 30 * metrics.averageCharWidth());
    QTextEdit* text = description(dialog, plexa)->m_text_edit;
    // The description's whole document fits inside its own viewport, so it needs no inner
    // scrolling. The +1 allows for rounding of the document height.
    EXPECT_LE(text->document()->size().height(), text->viewport()->height() + 1);
    EXPECT_GT(tree->visualRect(model(dialog)->index(plexa, DLG::DESCRIPTION_COL)).height(),
              4 * metrics.height());
}

TEST_F(IpRegenDialog, SubComponentsHangUnderTheirTopLevelRowOnly) {
    // "N/A" as parent marks a top-level record. Only records that need an upgrade become top-level
    // rows.
    auto record = [](char const* entity, char const* parent, bool need, char const* by) {
        IPMAN_IP_INFO info;
        info.entity = entity;
        info.parent_entity = parent;
        info.need_regen = need;
        info.generated_by = by;
        info.var_file = std::string(entity) + ".v";
        info.file = std::string(entity) + ".tip";
        return info;
    };
    DLG dialog(nullptr);
    // Expected outcome: a gets two children, a_old in red (needs upgrade) and a_new in black. The
    // grandchild deep is not shown. orphan, whose parent is not in the list, is dropped.
    dialog.populate_ip_info_to_tree(
        {record("a", "N/A", true, "vestawiz"), record("p", "N/A", true, "plexa"),
         record("a_old", "a", true, "vestawiz"), record("a_new", "a", false, "vestawiz"),
         record("deep", "a_old", true, "vestawiz"), record("orphan", "nobody", true, "vestawiz"),
         record("b", "N/A", true, "vestawiz")});

    ASSERT_EQ(model(dialog)->rowCount(), 3);
    // As in the project table, b, the standalone listed last, comes before a, and the Plexa system
    // p comes last.
    EXPECT_EQ(entity(dialog, 0)->text(), "b");
    EXPECT_EQ(entity(dialog, 1)->text(), "a");
    EXPECT_EQ(entity(dialog, 2)->text(), "p");
    QStandardItem* a = entity(dialog, 1);
    ASSERT_EQ(a->rowCount(), 2);
    EXPECT_EQ(a->child(0)->text(), "a_old");
    EXPECT_EQ(foreground(a->child(0)), QColor(Qt::red));
    EXPECT_EQ(a->child(1)->text(), "a_new");
    EXPECT_EQ(foreground(a->child(1)), QColor(Qt::black));
    EXPECT_EQ(a->child(0)->rowCount(), 0);
    // Child rows carry no icon or tooltip. They still carry their tip path under IP_FILE_ROLE.
    EXPECT_TRUE(a->child(0)->data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_TRUE(a->child(0)->data(Qt::ToolTipRole).toString().isEmpty());
    EXPECT_EQ(a->child(0)->data(DLG::IP_FILE_ROLE).toString(), "a_old.tip");
    EXPECT_EQ(entity(dialog, 0)->rowCount() + entity(dialog, 2)->rowCount(), 0);
}

// Upgrade stays enabled while any standalone row is ticked. The Plexa row has no box, so unticking
// beta and alpha disables it.
TEST_F(IpRegenDialog, UpgradeButtonFollowsTheTicks) {
    open_project();
    DLG dialog(nullptr);
    ASSERT_TRUE(dialog.need_show_dlg());
    EXPECT_TRUE(upgrade_button(dialog)->isEnabled());
    tick(dialog, 0, Qt::Unchecked);
    EXPECT_TRUE(upgrade_button(dialog)->isEnabled());
    tick(dialog, 1, Qt::Unchecked);
    EXPECT_FALSE(upgrade_button(dialog)->isEnabled());
    tick(dialog, 1, Qt::Checked);
    EXPECT_TRUE(upgrade_button(dialog)->isEnabled());
}

// Keyboard navigation leaves the current cell in the first column shown
// (Status), not on the check box; Space must still tick the row as a click on
// its check box does, and leave rows without one alone.
TEST_F(IpRegenDialog, SpaceOnTheCurrentRowTicksItsCheckBoxAndTheUpgradeButtonFollows) {
    open_project();
    DLG dialog(nullptr);
    ASSERT_TRUE(dialog.need_show_dlg());
    dialog.show();
    settle();
    // beta (row 0) as if already upgraded: its check box is gone. alpha (row
    // 1) keeps its own, ticked; sys (row 2), a Plexa system, never had one.
    dialog.remove_check_box(file_text(dialog, 0));
    QTreeView* tree = view(dialog);
    tree->setFocus();

    // Marks a step after which the row must have no CheckStateRole data at all.
    int const no_box = -1;
    struct STEP {
        char const* what;
        int row;
        int key;
        int check; // Qt::CheckState after the key, or no_box
        bool upgrade_enabled;
    };
    STEP const steps[] = {
        {"Space unticks the only ticked row", 1, Qt::Key_Space, Qt::Unchecked, false},
        {"Space on a row whose check box was removed", 0, Qt::Key_Space, no_box, false},
        {"Space ticks it again", 1, Qt::Key_Space, Qt::Checked, true},
        {"Space on a row that never had a check box", 2, Qt::Key_Space, no_box, true},
        {"Select unticks", 1, Qt::Key_Select, Qt::Unchecked, false},
        {"Select ticks", 1, Qt::Key_Select, Qt::Checked, true},
    };
    for (STEP const& step : steps) {
        SCOPED_TRACE(step.what);
        // Down from no current row reaches the first, then the next ones.
        tree->setCurrentIndex(QModelIndex());
        // step.row + 1 presses of Down, starting from no current row, land on step.row.
        for (int row = 0; row <= step.row; ++row) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(tree, &down);
        }
        ASSERT_EQ(tree->currentIndex().row(), step.row);
        // Makes sure the key reaches a cell other than the check box's. That path is the one the
        // dialog itself must handle.
        EXPECT_NE(tree->currentIndex().column(), static_cast<int>(DLG::ENTITY_COL));

        // Space is sent with its text " ", as a real key press carries it. Select is sent with no
        // text.
        QKeyEvent key(QEvent::KeyPress, step.key, Qt::NoModifier,
                      step.key == Qt::Key_Space ? " " : "");
        QApplication::sendEvent(tree, &key);
        QVariant const check = entity(dialog, step.row)->data(Qt::CheckStateRole);
        if (step.check == no_box) {
            EXPECT_FALSE(check.isValid());
        } else {
            EXPECT_EQ(check.toInt(), step.check);
        }
        EXPECT_EQ(upgrade_button(dialog)->isEnabled(), step.upgrade_enabled);
        EXPECT_EQ(tree->currentIndex().row(), step.row);
    }

    // On the check box's own cell, one Space is one toggle too.
    tree->setCurrentIndex(model(dialog)->index(1, DLG::ENTITY_COL));
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(tree, &space);
    EXPECT_EQ(entity(dialog, 1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(upgrade_button(dialog)->isEnabled());

    // While an upgrade runs the rows are disabled, and Space leaves them be.
    dialog.set_enable_button_controls(false);
    QApplication::sendEvent(tree, &space);
    EXPECT_EQ(entity(dialog, 1)->checkState(), Qt::Unchecked);
}

TEST_F(IpRegenDialog, TabStopsOnlyOnTheTableAndTheButtons) {
    open_project();
    DLG dialog(nullptr);
    ASSERT_TRUE(dialog.need_show_dlg());
    dialog.show();
    // Focus changes from Tab take effect only in the active window.
    QApplication::setActiveWindow(&dialog);
    settle();
    QTreeView* tree = view(dialog);
    tree->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), tree);

    // One round of Tab from the table back to it. A description's read-only
    // text shows no focus: a stop there leaves a keyboard user lost.
    std::vector<QWidget*> stops;
    // At most 20 presses, so a focus chain that never returns to the table ends the loop instead
    // of hanging.
    for (int press = 0; press < 20 && (stops.empty() || stops.back() != tree); ++press) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &tab);
        stops.push_back(QApplication::focusWidget());
    }
    ASSERT_EQ(stops.back(), tree) << "Tab comes back to the table";
    // The last stop is the table itself. What remains are the stops between leaving it and coming
    // back.
    stops.pop_back();
    for (QWidget* stop : stops) {
        EXPECT_NE(qobject_cast<QPushButton*>(stop), nullptr)
            << "Tab stops on a " << stop->metaObject()->className();
    }
    EXPECT_NE(std::find(stops.begin(), stops.end(), upgrade_button(dialog)), stops.end());
    EXPECT_NE(std::find(stops.begin(), stops.end(), close_button(dialog)), stops.end());
}

TEST_F(IpRegenDialog, TableOfPlexaSystemsAloneLeavesUpgradeDisabled) {
    // The only row is a Plexa system, which has no check box. The dialog is still needed, but
    // nothing can be ticked.
    list_ip_files({"ip/sys/sys.tip"});
    open_project();
    DLG dialog(nullptr);
    ASSERT_TRUE(dialog.need_show_dlg());
    EXPECT_EQ(files(dialog), QStringList({"sys.psys"}));
    EXPECT_FALSE(upgrade_button(dialog)->isEnabled());
}

TEST_F(IpRegenDialog, NoUpgradeNeededShowsOneLineAndClosesWithoutAsking) {
    // No tip files at all, so no row needs an upgrade.
    list_ip_files({});
    open_project();
    DLG dialog(nullptr);
    EXPECT_FALSE(dialog.need_show_dlg());
    EXPECT_EQ(model(dialog)->rowCount(), 0);

    // Called by hand because need_show_dlg alone left the model empty. This call yields the
    // one-line placeholder table.
    dialog.populate_ip_info();
    ASSERT_EQ(model(dialog)->rowCount(), 1);
    EXPECT_EQ(model(dialog)->columnCount(), 1);
    EXPECT_EQ(model(dialog)->horizontalHeaderItem(0)->text(), "Entity");
    EXPECT_EQ(entity(dialog, 0)->text(), "All IP components use the latest version.");
    EXPECT_FALSE(entity(dialog, 0)->isEditable());
    EXPECT_FALSE(upgrade_button(dialog)->isEnabled());

    dialog.show();
    // With nothing to upgrade, reject closes without a question.
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(questions_asked(), 0u);
}

TEST_F(IpRegenDialog, ClosingWithRowsLeftAsksFirst) {
    open_project();
    DLG dialog(nullptr);
    ASSERT_TRUE(dialog.need_show_dlg());
    dialog.show();

    // The queued answer is taken by the question that the Close click raises. No keeps the dialog
    // open with its three rows.
    msg_queue_answer(MSG_ANSWER_NO);
    close_button(dialog)->click();
    EXPECT_EQ(questions_asked(), 1u);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(files(dialog).size(), 3);

    // reject() asks the same question. Yes lets the dialog close.
    msg_queue_answer(MSG_ANSWER_YES);
    dialog.reject();
    EXPECT_EQ(questions_asked(), 2u);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(IpRegenDialog, EntryPointsShowTheDialogOnlyWhenTheyShould) {
    struct CASE {
        char const* name;
        bool regtest;
        bool with_components;
        void (*entry)(QWidget*);
        bool shown;
    };
    CASE const cases[] = {
        {"needed", false, true, mdb_dyn_ip_regen_dlg, true},
        {"needed in regression-test mode", true, true, mdb_dyn_ip_regen_dlg, false},
        {"nothing needed", false, false, mdb_dyn_ip_regen_dlg, false},
        {"asked for, nothing needed", false, false, mdb_dyn_get_ip_regen_dlg, true},
        {"asked for in regression-test mode", true, true, mdb_dyn_get_ip_regen_dlg, true},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.name);
        // The project is closed before rewriting chip.tsf, because the settings are read when the
        // project opens.
        ACF_MANAGER::get_acf_manager()->close_project(false);
        ACF_MANAGER::get_acf_manager()->free_cached_storage();
        if (c.with_components) {
            list_ip_files({"ip/alpha/alpha.tip", "ip/sys/sys.tip", "ip/beta/beta.tip"});
        } else {
            list_ip_files({});
        }
        open_project();
        // Set after opening, so the variable affects only the entry point's decision.
        if (c.regtest) {
            setenv("tst_regtest_mode", "on", 1);
        } else {
            unsetenv("tst_regtest_mode");
        }
        bool shown = false;
        // An entry point that shows the dialog does not return until it closes. This timer polls
        // every 10 ms for it as the active modal widget and rejects it. An entry point that shows
        // nothing returns on its own, with `shown` still false.
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&]() {
            if (auto* dialog = qobject_cast<DLG*>(QApplication::activeModalWidget())) {
                shown = true;
                dialog->done(QDialog::Rejected);
            }
        });
        watcher.start(10);
        c.entry(nullptr);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(IpRegenDialog, OpenPlexaOpensTheSystemAndWaitsForItsVersionToChange) {
    // The events after which the dialog looks again at the rows upgraded by hand.
    struct CASE {
        char const* name;
        std::function<void(DLG&)> send;
    };
    CASE const cases[] = {
        {"activated",
         [](DLG& dialog) {
             QEvent event(QEvent::ActivationChange);
             QApplication::sendEvent(&dialog, &event);
         }},
        {"enabled", [](DLG& dialog) { dialog.setEnabled(false), dialog.setEnabled(true); }},
        {"entered",
         [](DLG& dialog) {
             QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
             QApplication::sendEvent(&dialog, &event);
         }},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case upgrades sys, so each starts from its own fresh copy.
        reopen_fresh_copy(c.name);
        DLG dialog(nullptr);
        ASSERT_TRUE(dialog.need_show_dlg());
        int const plexa = 2;

        // No re-check before a manual step was started.
        set_tip_version("ip/sys/sys.tip", "11.1", "14.0");
        c.send(dialog);
        EXPECT_EQ(model(dialog)->item(plexa, DLG::VERSION_COL)->text(), "11.1");

        // The count before the click. Exactly one file must be opened, and it must be the system's
        // .psys.
        size_t opened = QUI_FRAME_MGR::get_frame_mgr()->opened_files().size();
        row_button(dialog, plexa)->m_push_button->click();
        ASSERT_EQ(QUI_FRAME_MGR::get_frame_mgr()->opened_files().size(), opened + 1);
        EXPECT_EQ(QUI_FRAME_MGR::get_frame_mgr()->opened_files().back(), file("ip/sys/sys.psys"));
        EXPECT_EQ(model(dialog)->item(plexa, DLG::VERSION_COL)->text(), "11.1");

        // Other events do not re-check.
        QEvent font(QEvent::FontChange);
        QApplication::sendEvent(&dialog, &font);
        EXPECT_EQ(model(dialog)->item(plexa, DLG::VERSION_COL)->text(), "11.1");

        // The same event as before, now after the manual step, re-reads the tip and finds 14.0.
        c.send(dialog);
        EXPECT_EQ(model(dialog)->item(plexa, DLG::VERSION_COL)->text(), "14.0");
        EXPECT_TRUE(same_icon(model(dialog)->item(plexa, DLG::STATUS_COL)->data(Qt::DecorationRole),
                              AFCQ_ICON_SUCCESS));
        EXPECT_TRUE(entity(dialog, plexa)->data(DLG::ALREADY_UPGRADED_ROLE).toBool());
        EXPECT_EQ(foreground(entity(dialog, plexa)), QColor(Qt::black));
        EXPECT_FALSE(row_button(dialog, plexa)->isEnabled());
        EXPECT_EQ(description(dialog, plexa)->m_text_edit->toPlainText(),
                  "IP component successfully upgraded.");
        // The standalone rows did not change.
        EXPECT_EQ(entity(dialog, 0)->checkState(), Qt::Checked);
        EXPECT_FALSE(entity(dialog, 0)->data(DLG::ALREADY_UPGRADED_ROLE).toBool());
    }
}

// Ticking alpha and beta and pressing Upgrade runs the real IP upgrade flow:
// the wizard upgrades alpha and refuses beta.
TEST_F(IpRegenDialog, UpgradeRunsTheFlowAndShowsEachRowsResultFromTheReport) {
    open_project();
    DLG dialog(nullptr);
    ASSERT_TRUE(dialog.need_show_dlg());
    // Indices follow the project's row order: beta, alpha, then the system.
    int const beta = 0, alpha = 1, plexa = 2;
    QString beta_file = file_text(dialog, beta);
    QString alpha_file = file_text(dialog, alpha);

    // What the dialog looks like while the flow runs, seen from the command.
    struct DURING {
        bool seen = false;
        bool upgrade_enabled = true;
        bool close_enabled = true;
        bool ticks_enabled = true;
        bool plexa_button_enabled = false;
        bool busy = false;
        QString command;
    } during;
    m_during_flow = [&](std::string const& command) {
        during.seen = true;
        during.command = QString::fromStdString(command);
        during.upgrade_enabled = upgrade_button(dialog)->isEnabled();
        during.close_enabled = close_button(dialog)->isEnabled();
        during.ticks_enabled =
            entity(dialog, beta)->isEnabled() || entity(dialog, alpha)->isEnabled();
        during.plexa_button_enabled = row_button(dialog, plexa)->isEnabled();
        during.busy = !description(dialog, alpha)->m_movie_label->isHidden();
    };
    watch_flow();
    // A manual step before the upgrade: the flow ends the dialog's watch on it.
    row_button(dialog, plexa)->m_push_button->click();
    upgrade_button(dialog)->click();

    ASSERT_TRUE(during.seen);
    QStringList words = split_list(during.command);
    // Only the ticked standalone files are passed, joined by ';' in row order (beta before alpha).
    // The Plexa system is never part of -files.
    EXPECT_EQ(words,
              QStringList({"regenerate_ip", "-files", beta_file + ";" + alpha_file, "-gui"}));
    EXPECT_FALSE(during.upgrade_enabled);
    EXPECT_FALSE(during.close_enabled);
    EXPECT_FALSE(during.ticks_enabled);
    // The Open Plexa button stays usable while the flow runs, even though the ticks and both
    // dialog buttons are disabled.
    EXPECT_TRUE(during.plexa_button_enabled);
    EXPECT_TRUE(during.busy);

    // alpha: upgraded, its version re-read from the settings.
    EXPECT_EQ(model(dialog)->item(alpha, DLG::VERSION_COL)->text(), "14.0");
    EXPECT_TRUE(same_icon(model(dialog)->item(alpha, DLG::STATUS_COL)->data(Qt::DecorationRole),
                          AFCQ_ICON_SUCCESS));
    EXPECT_TRUE(entity(dialog, alpha)->data(DLG::ALREADY_UPGRADED_ROLE).toBool());
    EXPECT_FALSE(entity(dialog, alpha)->data(Qt::CheckStateRole).isValid());
    EXPECT_EQ(foreground(model(dialog)->item(alpha, DLG::FILE_COL)), QColor(Qt::black));
    EXPECT_FALSE(row_button(dialog, alpha)->isEnabled());
    EXPECT_EQ(description(dialog, alpha)->m_text_edit->toPlainText(),
              "IP component successfully upgraded.");
    EXPECT_TRUE(description(dialog, alpha)->m_movie_label->isHidden());

    // beta: refused by the wizard, now to be upgraded by hand.
    expect_manual_row(dialog, beta, "11.1");

    // Nothing is ticked any more; Close is back.
    EXPECT_FALSE(upgrade_button(dialog)->isEnabled());
    EXPECT_TRUE(close_button(dialog)->isEnabled());
    EXPECT_TRUE(dialog.has_not_regenerate_ip_core());

    // No re-check after the flow until the next manual step.
    set_tip_version("ip/sys/sys.tip", "11.1", "14.0");
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(&dialog, &activation);
    EXPECT_EQ(model(dialog)->item(plexa, DLG::VERSION_COL)->text(), "11.1");
}

// Rows whose upgrade the report does not confirm are never shown upgraded.
TEST_F(IpRegenDialog, RowsTheReportDoesNotListAsUpgradedBecomeManual) {
    struct CASE {
        char const* name;
        char const* command; // replaces regenerate_ip for the run
    };
    CASE const cases[] = {
        {"flow fails", "error {the flow broke down}"},
        {"flow succeeds but reports nothing", "return {}"},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.name);
        reopen_fresh_copy(c.name);
        DLG dialog(nullptr);
        ASSERT_TRUE(dialog.need_show_dlg());
        replace_regenerate_ip(c.command);
        // click() returns only after the flow has run, as the checks below rely on, so the
        // original command can be restored at once.
        upgrade_button(dialog)->click();
        restore_regenerate_ip();
        expect_manual_row(dialog, 0, "11.1");
        expect_manual_row(dialog, 1, "12.1");
        EXPECT_EQ(test_read_file(file("ip/alpha/alpha.v")),
                  test_read_file(FIXTURE + "/ip/alpha/alpha.v"));
    }
}

// The report keeps the rows of earlier runs: a failed flow must not show a row
// upgraded because an earlier run upgraded its file.
TEST_F(IpRegenDialog, FailedFlowDoesNotTakeAnEarlierRunsSuccessForItsOwn) {
    open_project();
    std::string alpha = file("ip/alpha/alpha.v");
    ASSERT_EQ(eval("package require ::tessaly::ipman"), TCL_OK);
    // A real run upgrades alpha and leaves a success row for it in the report, which is not
    // cleared before the second run.
    ASSERT_EQ(eval("regenerate_ip -files " + alpha + " -gui"), TCL_OK);

    // A table with alpha as it was before that run.
    IPMAN_IP_INFO record;
    record.var_file = alpha;
    record.file = file("ip/alpha/alpha.tip");
    record.tool_name = "fifo";
    record.tool_version = "12.1";
    record.generated_by = "vestawiz";
    record.need_regen = true;
    DLG dialog(nullptr);
    dialog.populate_ip_info_to_tree({record});
    // populate_ip_info_to_tree creates the rows. This call adds their button and description
    // widgets, which expect_manual_row inspects.
    dialog.add_widget_to_item();

    replace_regenerate_ip("error {the flow broke down}");
    upgrade_button(dialog)->click();
    restore_regenerate_ip();
    // The report's earlier success for the same file must not count. The row becomes manual at
    // 12.1.
    expect_manual_row(dialog, 0, "12.1");
}

TEST_F(IpRegenDialog, UpgradeWithNothingTickedOnlySaysSo) {
    open_project();
    DLG dialog(nullptr);
    ASSERT_TRUE(dialog.need_show_dlg());
    tick(dialog, 0, Qt::Unchecked);
    tick(dialog, 1, Qt::Unchecked);
    // Any start of regenerate_ip fails the test.
    m_during_flow = [](std::string const&) { ADD_FAILURE() << "the flow ran"; };
    watch_flow();
    // The slot is invoked by name because the Upgrade button is disabled once nothing is ticked,
    // so a click would do nothing.
    QMetaObject::invokeMethod(&dialog, "on_upgrade_all");
    ASSERT_FALSE(msg_log_entries().empty());
    EXPECT_EQ(msg_log_entries().back().text, "No IP component is selected for upgrade.");
    EXPECT_EQ(entity(dialog, 0)->data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(entity(dialog, 0)->data(DLG::ALREADY_UPGRADED_ROLE).toBool());
}

// A row upgraded by hand: the wizard's editor (here the wizard regenerating the
// file) runs on it, and the dialog looks at the version when it is activated.
TEST_F(IpRegenDialog, OpenVestaWizardUpgradesByHandAndTheRowFollows) {
    struct CASE {
        char const* name;
        int row;
        char const* version_after;
        bool upgraded;
    };
    CASE const cases[] = {
        {"accepted by the wizard", 1, "14.0", true},
        {"refused by the wizard", 0, "11.1", false},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.name);
        reopen_fresh_copy(c.name);
        DLG dialog(nullptr);
        ASSERT_TRUE(dialog.need_show_dlg());
        // Switches the row to manual by its file path, giving it the Open VestaWizard button. The
        // click then runs the wizard on that file.
        dialog.change_vwpim_to_manual_upgrade(file_text(dialog, c.row));
        row_button(dialog, c.row)->m_push_button->click();

        // Activation is when the dialog re-reads the version of a row that was upgraded by hand.
        QEvent activation(QEvent::ActivationChange);
        QApplication::sendEvent(&dialog, &activation);
        EXPECT_EQ(model(dialog)->item(c.row, DLG::VERSION_COL)->text(), c.version_after);
        EXPECT_EQ(entity(dialog, c.row)->data(DLG::ALREADY_UPGRADED_ROLE).toBool(), c.upgraded);
        EXPECT_TRUE(same_icon(model(dialog)->item(c.row, DLG::STATUS_COL)->data(Qt::DecorationRole),
                              c.upgraded ? AFCQ_ICON_SUCCESS : AFCQ_ICON_MANUAL));
        // An upgraded row's button is disabled. A refused row keeps it enabled for another try.
        EXPECT_EQ(row_button(dialog, c.row)->isEnabled(), !c.upgraded);
    }
}

TEST_F(IpRegenDialog, ManualRowShowsWhyItsFileCannotBeUpgraded) {
    struct CASE {
        char const* name;
        void (*spoil)(std::string const& path);
        char const* text;
    };
    CASE const cases[] = {
        {"missing", [](std::string const& path) { std::filesystem::remove(path); },
         "The file path is invalid."},
        {"foreign",
         [](std::string const& path) { test_write_file(path, "module alpha;\nendmodule\n"); },
         "The file is not a valid IP component variation file. System not able to perform IP "
         "upgrade."},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.name);
        reopen_fresh_copy(c.name);
        DLG dialog(nullptr);
        ASSERT_TRUE(dialog.need_show_dlg());
        int const alpha = 1;
        QString alpha_file = file_text(dialog, alpha);
        dialog.change_vwpim_to_manual_upgrade(alpha_file);
        ASSERT_EQ(row_button(dialog, alpha)->m_push_button->text(), "Open VestaWizard");
        EXPECT_FALSE(entity(dialog, alpha)->data(Qt::CheckStateRole).isValid());
        EXPECT_TRUE(same_icon(model(dialog)->item(alpha, DLG::STATUS_COL)->data(Qt::DecorationRole),
                              AFCQ_ICON_MANUAL));

        // Spoiled only after the switch to manual. The checks then show the reason the click
        // finds, with the button text unchanged.
        c.spoil(alpha_file.toStdString());
        row_button(dialog, alpha)->m_push_button->click();
        EXPECT_EQ(description(dialog, alpha)->m_text_edit->toPlainText(), c.text);
        EXPECT_EQ(row_button(dialog, alpha)->m_push_button->text(), "Open VestaWizard");
    }
}

// Many rows: each one is laid out with its widgets and as tall as its text,
// whichever way the texts and widths arrived.
TEST_F(IpRegenDialog, ADialogOfManyRowsShowsEveryRowWithItsDescription) {
    int const count = 300;
    // Every 5th component is a Plexa system, and failing_every 1000 exceeds the 240 standalone
    // ones, so none is refused.
    std::unique_ptr<DLG> const shown = show_dialog_on_generated(count, 5, 1000);
    DLG& dialog = *shown;
    ASSERT_EQ(model(dialog)->rowCount(), count);
    int plexa_rows = 0;
    for (int row = 0; row < count; ++row) {
        SCOPED_TRACE(row);
        ASSERT_NE(row_button(dialog, row), nullptr);
        ASSERT_NE(description(dialog, row), nullptr);
        bool const plexa = entity(dialog, row)->data(DLG::GENERATED_BY_ROLE) == "plexa";
        plexa_rows += plexa;
        EXPECT_EQ(description(dialog, row)->m_text_edit->toPlainText().startsWith(
                      "You must upgrade the IP component in Plexa."),
                  plexa);
        // The row's height is its description's (at least 40 pixels).
        QRect cell = view(dialog)->visualRect(model(dialog)->index(row, DLG::DESCRIPTION_COL));
        // The row takes its height from the description widget's size hint.
        EXPECT_EQ(cell.height(), description(dialog, row)->sizeHint().height());
    }
    EXPECT_EQ(plexa_rows, count / 5);
    // The rows are ordered as the inventory's: standalone ones first, the
    // last one first, then the Plexa systems.
    EXPECT_EQ(file_text(dialog, 0).toStdString(), file("ip/c298/c298.v"));
    // Row 240 (300 − 60) holds the first Plexa system, c4.
    EXPECT_EQ(file_text(dialog, count - plexa_rows).toStdString(), file("ip/c4/c4.psys"));

    // A narrower Description column wraps the texts again: the rows follow.
    int const plexa = count - 1;
    int const before = description(dialog, plexa)->sizeHint().height();
    // Narrowing to the minimum size makes the Description column narrower, so its text wraps onto
    // more lines.
    dialog.resize(dialog.minimumSize());
    settle();
    EXPECT_GT(description(dialog, plexa)->sizeHint().height(), before);
    EXPECT_EQ(view(dialog)->visualRect(model(dialog)->index(plexa, DLG::DESCRIPTION_COL)).height(),
              description(dialog, plexa)->sizeHint().height());
}

// Rows of different heights: each row's widgets stay on their own cells,
// in view or not, however the table was scrolled or narrowed.
TEST_F(IpRegenDialog, EveryRowsWidgetsSitOnTheirOwnCells) {
    int const count = 120;
    std::unique_ptr<DLG> const shown = show_dialog_on_generated(count, 5, 1000);
    DLG& dialog = *shown;
    // For both widget columns of every row, the widget must exist and be visible. It must also lie
    // inside its cell, starting at the same top and with the same height.
    auto check = [&](char const* when) {
        SCOPED_TRACE(when);
        for (int row = 0; row < count; ++row) {
            for (int column : {int(DLG::ACTION_COL), int(DLG::DESCRIPTION_COL)}) {
                QModelIndex const index = model(dialog)->index(row, column);
                QRect const cell = view(dialog)->visualRect(index);
                QWidget* widget = view(dialog)->indexWidget(index);
                ASSERT_NE(widget, nullptr);
                EXPECT_FALSE(widget->isHidden()) << "row " << row << ", column " << column;
                EXPECT_TRUE(cell.contains(widget->geometry()))
                    << "row " << row << ", column " << column;
                EXPECT_EQ(widget->geometry().top(), cell.top()) << "row " << row;
                EXPECT_EQ(widget->geometry().height(), cell.height()) << "row " << row;
            }
        }
    };
    check("shown");
    // Scrolling half way down moves every row. The assertion makes sure the table really scrolled.
    view(dialog)->scrollTo(model(dialog)->index(count / 2, DLG::ENTITY_COL),
                           QAbstractItemView::PositionAtTop);
    settle();
    ASSERT_GT(view(dialog)->verticalScrollBar()->value(), 0);
    check("scrolled");
    dialog.resize(dialog.minimumSize());
    settle();
    check("narrowed");
}

// While many rows are upgraded, every one shows its busy animation, but only
// those in view run it; a scroll brings the others' into motion.
TEST_F(IpRegenDialog, OnlyTheBusyAnimationsInViewRun) {
    int const count = 80;
    // Both intervals exceed 80, so all rows are standalone, none is refused, and all are ticked
    // when Upgrade is pressed.
    std::unique_ptr<DLG> const shown = show_dialog_on_generated(count, 1000, 1000);
    DLG& dialog = *shown;

    struct ROWS {
        int shown = 0;
        std::vector<bool> running;
    };
    auto rows = [&]() {
        ROWS seen;
        // Index widgets live on the viewport, so the viewport's rect and the widgets' geometry are
        // in the same coordinates.
        QRect const in_view = view(dialog)->viewport()->rect();
        for (int row = 0; row < count; ++row) {
            MDB_IP_REGEN_WIDGET_TEXT_EDIT* cell = description(dialog, row);
            seen.shown += !cell->m_movie_label->isHidden();
            bool const running = cell->m_movie_label->movie()->state() == QMovie::Running;
            // Checked for every row at each call: the animation runs exactly when its cell
            // overlaps the visible part.
            EXPECT_EQ(running, in_view.intersects(cell->geometry())) << "row " << row;
            seen.running.push_back(running);
        }
        return seen;
    };
    ROWS at_top;
    ROWS at_bottom;
    // The callback runs inside the flow, while every row is busy, so both snapshots are taken
    // mid-upgrade.
    m_during_flow = [&](std::string const&) {
        at_top = rows();
        view(dialog)->scrollToBottom();
        at_bottom = rows();
    };
    watch_flow();
    upgrade_button(dialog)->click();

    ASSERT_EQ(at_top.running.size(), static_cast<size_t>(count));
    ASSERT_EQ(at_bottom.running.size(), static_cast<size_t>(count));
    EXPECT_EQ(at_top.shown, count);
    EXPECT_EQ(at_bottom.shown, count);
    EXPECT_TRUE(at_top.running.front());
    EXPECT_FALSE(at_top.running.back());
    EXPECT_FALSE(at_bottom.running.front());
    EXPECT_TRUE(at_bottom.running.back());
    // Once upgraded, no row is busy.
    for (int row = 0; row < count; ++row) {
        EXPECT_EQ(description(dialog, row)->m_movie_label->movie()->state(), QMovie::NotRunning);
    }
}

// Cancel in the progress while the k-th component is upgraded: that one ends
// (upgraded, or put back by the wizard's failure), the later ones are never
// touched, and the table and the report say so.
TEST_F(IpRegenDialog, CancelInTheProgressStopsBetweenComponents) {
    int const count = 60;
    int const cancel_at = 12;
    // No Plexa systems, and every 4th standalone component (c3, c7, c11, …) is refused by the
    // wizard.
    generate_ip_components(count, 1000, 4);
    open_project();
    // Text of every .v and .tip before the run, keyed by full path. Used to prove that untouched
    // files and put-back files are byte for byte unchanged.
    std::map<std::string, std::string> before;
    for (int i = 0; i < count; ++i) {
        for (char const* ext : {".v", ".tip"}) {
            std::string const path = file("ip/c" + std::to_string(i) + "/c" + std::to_string(i) + ext);
            before[path] = test_read_file(path);
        }
    }
    DLG dialog(nullptr);
    ASSERT_TRUE(dialog.need_show_dlg());
    dialog.show();
    settle();

    // The wizard's runs, seen from the interpreter: the first one takes long
    // enough for the progress to show; the k-th one's end presses Cancel.
    struct SEEN {
        int runs = 0;
        bool shown = false;
        int maximum = 0;
        int value = -1;
        QString label;
    } seen;
    Tcl_CreateObjCommand(
        atcl_get_interpreter(), "dialog_wizard_ran",
        [](ClientData data, Tcl_Interp*, int, Tcl_Obj* const*) {
            auto* seen = static_cast<SEEN*>(data);
            if (++seen->runs == 1) {
                // Only the first run is slowed, by 100 ms beyond the progress dialog's show delay,
                // so the progress is visible by the time Cancel is pressed.
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(MDB_IP_REGEN_PROGRESS::SHOW_AFTER_MS + 100));
            }
            // At the end of the 12th run, the progress shows 11 done, with the 12th row's file in
            // its label. Cancel is pressed from inside that run.
            if (seen->runs == cancel_at) {
                auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
                if (progress != nullptr) {
                    seen->shown = progress->isVisible();
                    seen->maximum = progress->maximum();
                    seen->value = progress->value();
                    seen->label = progress->labelText();
                    progress->cancel();
                }
            }
            return TCL_OK;
        },
        &seen, nullptr);
    // A leave trace on texec fires once after each run ends. The runs are counted through it, and
    // its removal afterwards has a result that is not checked.
    ASSERT_EQ(eval("trace add execution texec leave {apply {{command code result op} "
                   "{dialog_wizard_ran}}}"),
              TCL_OK);
    upgrade_button(dialog)->click();
    eval("trace remove execution texec leave {apply {{command code result op} "
         "{dialog_wizard_ran}}}");

    // Cancel lets the current component finish, but no 13th run starts.
    EXPECT_EQ(seen.runs, cancel_at);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.maximum, count);
    EXPECT_EQ(seen.value, cancel_at - 1);
    EXPECT_TRUE(seen.label.contains(file_text(dialog, cancel_at - 1))) << seen.label.toStdString();
    // No modal progress is left open once the flow has stopped.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    std::vector<std::string> reported;
    for (int row = 0; row < count; ++row) {
        SCOPED_TRACE(row);
        std::string const variation = file_text(dialog, row).toStdString();
        // The tip path comes from dropping ".v" (two characters) and adding ".tip", as in …/c59.v
        // to …/c59.tip.
        std::string const tip = variation.substr(0, variation.size() - 2) + ".tip";
        // Whether the component was refused is read from its saved text, not from its row, because
        // rows are ordered differently from the indices.
        bool const failing = before[variation].find("upgrade=\"fail\"") != std::string::npos;
        if (row >= cancel_at) {
            // Untouched, and waiting as before.
            EXPECT_EQ(test_read_file(variation), before[variation]);
            EXPECT_EQ(test_read_file(tip), before[tip]);
            EXPECT_EQ(entity(dialog, row)->checkState(), Qt::Checked);
            EXPECT_TRUE(entity(dialog, row)->isEnabled());
            EXPECT_TRUE(same_icon(
                model(dialog)->item(row, DLG::STATUS_COL)->data(Qt::DecorationRole),
                AFCQ_ICON_PENDING));
            EXPECT_TRUE(description(dialog, row)->m_text_edit->toPlainText().isEmpty());
            EXPECT_TRUE(description(dialog, row)->m_movie_label->isHidden());
            // A var_file of "N/A" means the report holds no record for this file, so it was never
            // part of a run.
            EXPECT_EQ(mdb_ip_regen_report_record(variation).var_file, "N/A");
            continue;
        }
        // Every component up to the cancelled one has a report record, whether upgraded or
        // refused.
        EXPECT_NE(mdb_ip_regen_report_record(variation).var_file, "N/A");
        if (failing) {
            // Put back whole.
            EXPECT_EQ(test_read_file(variation), before[variation]);
            EXPECT_EQ(test_read_file(tip), before[tip]);
            expect_manual_row(dialog, row, "12.1");
        } else {
            EXPECT_NE(test_read_file(variation).find("version=\"14.0\""), std::string::npos);
            EXPECT_NE(test_read_file(tip).find("IP_TOOL_VERSION \"14.0\""), std::string::npos);
            EXPECT_EQ(model(dialog)->item(row, DLG::VERSION_COL)->text(), "14.0");
            EXPECT_TRUE(entity(dialog, row)->data(DLG::ALREADY_UPGRADED_ROLE).toBool());
        }
    }
    // The rest can be upgraded later.
    EXPECT_TRUE(upgrade_button(dialog)->isEnabled());
    EXPECT_TRUE(close_button(dialog)->isEnabled());
}

} // namespace
