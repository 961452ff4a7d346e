/*
 * Tests the widgets of the IP regen dialog: a read-only description cell with a busy animation, a
 * button cell, a tree view whose row heights follow their content, and the function that builds
 * the animation. Each test puts its widgets under a parent on the stack, so Qt's parent ownership
 * deletes the children created with new when the test ends.
 */
#include "sys/mdb/mdb_ip_regen_dlg.h"

#include "tests/support/test_qt_application.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class IpRegenWidgets : public testing::Test {
protected:
    // Runs once for the suite, before any test builds a widget.
    static void SetUpTestSuite() { test_qt_application(); }
};

TEST_F(IpRegenWidgets, DescriptionShowsBusyAnimationOnlyWhileStarted) {
    QWidget parent;
    auto* cell = new MDB_IP_REGEN_WIDGET_TEXT_EDIT(&parent);
    parent.show();
    EXPECT_TRUE(cell->m_movie_label->isHidden());
    cell->start_movie(true);
    EXPECT_FALSE(cell->m_movie_label->isHidden());
    ASSERT_NE(cell->m_movie_label->movie(), nullptr);
    EXPECT_EQ(cell->m_movie_label->movie()->state(), QMovie::Running);
    // Stopping hides the label but keeps its movie, which then reports NotRunning rather than
    // becoming null.
    cell->start_movie(false);
    EXPECT_TRUE(cell->m_movie_label->isHidden());
    EXPECT_EQ(cell->m_movie_label->movie()->state(), QMovie::NotRunning);
    EXPECT_EQ(cell->sizeHint(), QSize(0, 40));
    EXPECT_TRUE(cell->m_text_edit->isReadOnly());
}

// A dialog of many rows makes one description per row, and few are ever busy.
TEST_F(IpRegenWidgets, DescriptionMakesItsAnimationOnlyWhenFirstBusy) {
    QWidget parent;
    auto* cell = new MDB_IP_REGEN_WIDGET_TEXT_EDIT(&parent);
    parent.show();
    // A new cell has no movie at all until it is first started.
    EXPECT_EQ(cell->m_movie_label->movie(), nullptr);
    // Idle, out of view and back: still nothing to animate.
    cell->start_movie(false);
    cell->set_in_view(false);
    cell->set_in_view(true);
    // Going out of view and back while idle must not create the movie either.
    EXPECT_EQ(cell->m_movie_label->movie(), nullptr);
    EXPECT_TRUE(cell->m_movie_label->isHidden());

    cell->start_movie(true);
    QMovie* const movie = cell->m_movie_label->movie();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->state(), QMovie::Running);
    // Busy again later: the same animation runs again.
    cell->start_movie(false);
    cell->start_movie(true);
    // Same pointer after a restart: the movie is made once and reused.
    EXPECT_EQ(cell->m_movie_label->movie(), movie);
    EXPECT_EQ(movie->state(), QMovie::Running);
}

TEST_F(IpRegenWidgets, ButtonCellShowsItsText) {
    QWidget parent;
    MDB_IP_REGEN_WIDGET_BUTTON cell("Upgrade", &parent);
    ASSERT_NE(cell.m_push_button, nullptr);
    EXPECT_EQ(cell.m_push_button->text(), "Upgrade");
}

TEST_F(IpRegenWidgets, RowIsMeasuredAgainWhenItsCellsOrTheRowsAboveChange) {
    struct CASE {
        char const* name;
        std::function<void(QStandardItemModel&)> change;
    };
    // Three lines make a row clearly taller than one line, so a change in height is easy to
    // detect.
    QString const three_lines = "a\nb\nc";
    std::vector<CASE> const cases = {
        {"its text", [&](QStandardItemModel& rows) { rows.item(0, 1)->setText(three_lines); }},
        {"a row inserted above it",
         [&](QStandardItemModel& rows) {
             rows.insertRow(0, {new QStandardItem(three_lines), new QStandardItem("b")});
         }},
        {"the row above it removed", [&](QStandardItemModel& rows) { rows.removeRow(0); }},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        auto* view = new MDB_IP_REGEN_TREE_VIEW(&parent);
        QStandardItemModel rows;
        rows.appendRow({new QStandardItem("a"), new QStandardItem("b")});
        rows.appendRow({new QStandardItem(three_lines), new QStandardItem("b")});
        view->setModel(&rows);
        parent.show();
        int const one_line = view->visualRect(rows.index(0, 0)).height();
        // Row 1's three lines must already make it taller than row 0; otherwise the check below
        // proves nothing.
        ASSERT_GT(view->visualRect(rows.index(1, 0)).height(), one_line);

        // Every change leaves three-line text in row 0, through its own text, an inserted row, or
        // the old row 1 moving up, so row 0 must grow if the view measures it again.
        c.change(rows);
        EXPECT_GT(view->visualRect(rows.index(0, 0)).height(), one_line);
    }
}

TEST_F(IpRegenWidgets, BusyAnimationHasFrames) {
    // The caller owns the returned movie, so it is held in a unique_ptr.
    std::unique_ptr<QMovie> movie(afcq_get_movie(3));
    ASSERT_NE(movie, nullptr);
    EXPECT_GT(movie->frameCount(), 1);
    // An argument of 4 must return null, so callers have to check the result.
    EXPECT_EQ(afcq_get_movie(4), nullptr);
}

} // namespace
