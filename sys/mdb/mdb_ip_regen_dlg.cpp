/*
 * Shows a modal table of IP components whose files need upgrading, runs the upgrades and reports
 * each row's result. An item model holds top-level component rows, with child rows under their
 * entity cell, and feeds a tree view. The view's delegate caches cell size hints, and the view
 * itself places each row's index widgets, an action button and a read-only description with a busy
 * animation. The view reports every relayout or scroll, and the dialog uses that to pause
 * animations that are off screen. Every later update finds a top-level row by its file name
 * through m_rows_by_file, which is filled once the rows are appended. Upgrades run for all checked
 * rows at once under a cancellable progress dialog, or one row at a time; failed rows become
 * manual, and after a manual launch the table re-reads versions whenever the dialog is activated,
 * enabled or entered.
 */
#include "sys/mdb/mdb_ip_regen_dlg.h"

#include "acf_manager.h"
#include "ipman/ipman_ip_info_manager.h"
#include "ipman/ipman_iprgen_manager.h"
#include "mem_manager.h"
#include "suite/fileio/fio.h"
#include "suite/flow/flow.h"
#include "suite/general/tst.h"
#include "suite/general/ver.h"
#include "suite/messages/msg.h"
#include "sys/mdb/mdb.h"
#include "sys/mdb/mdb_ip_regen_engine.h"
#include "sys/mdb/mdb_msgs.h"

#include "ui_mdb_ip_regen_dlg.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMovie>
#include <QPalette>
#include <QProgressBar>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

MEM_UNIT_INITIALIZER(MDB);

MDB_IP_REGEN_ITEM_DELEGATE::MDB_IP_REGEN_ITEM_DELEGATE(QObject* parent)
    : QStyledItemDelegate(parent) {}

MDB_IP_REGEN_ITEM_DELEGATE::~MDB_IP_REGEN_ITEM_DELEGATE() = default;

// Returns a cached size for each cell. The cache holds only while the measuring conditions (font,
// decoration size, style, word wrap) match those of the last call, and any change empties it
// before the lookup. A cell is keyed by its index's internal pointer, row and column, so a size
// lasts as long as the cell keeps its place; the view clears sizes on structural and data changes.
QSize MDB_IP_REGEN_ITEM_DELEGATE::sizeHint(QStyleOptionViewItem const& option,
                                           QModelIndex const& index) const {
    MEASURE const measure{
        option.font, option.decorationSize,
        option.widget != nullptr ? option.widget->style() : QApplication::style(),
        option.features.testFlag(QStyleOptionViewItem::WrapText)};
    if (!(measure == m_measure)) {
        m_sizes.clear();
        m_measure = measure;
    }
    CELL const cell{index.internalPointer(), index.row(), index.column()};
    auto found = m_sizes.constFind(cell);
    if (found != m_sizes.constEnd()) {
        return *found;
    }
    // The base class measures only on a miss, and its result is stored whatever it is.
    QSize const size = QStyledItemDelegate::sizeHint(option, index);
    m_sizes.insert(cell, size);
    return size;
}

// Drops the cached sizes of every cell in the changed rectangle, using the top-left cell's
// internal pointer for all of them. Example: rows 2 to 3 across seven columns remove fourteen
// keys; keys that were never cached are simply not found.
void MDB_IP_REGEN_ITEM_DELEGATE::forget(QModelIndex const& top_left,
                                        QModelIndex const& bottom_right) {
    for (int row = top_left.row(); row <= bottom_right.row(); ++row) {
        for (int column = top_left.column(); column <= bottom_right.column(); ++column) {
            m_sizes.remove({top_left.internalPointer(), row, column});
        }
    }
}

// Runs on every structural change of the current model and whenever a model is set.
void MDB_IP_REGEN_ITEM_DELEGATE::forget_all() {
    m_sizes.clear();
}

// The delegate is parented to the view, so it is destroyed with it.
MDB_IP_REGEN_TREE_VIEW::MDB_IP_REGEN_TREE_VIEW(QWidget* parent)
    : AFCQ_TREE_VIEW(parent, 0), m_delegate(new MDB_IP_REGEN_ITEM_DELEGATE(this)) {
    set_style(1);
    viewport()->setAutoFillBackground(false);
    // The row widgets read as text on the dialog's background. Given once to
    // the viewport that holds them, the palette is shared by all of them: set
    // on each description it was copied into each of its six widgets.
    QPalette palette = viewport()->palette();
    palette.setBrush(QPalette::Base, QBrush(palette.brush(QPalette::Window).color()));
    viewport()->setPalette(palette);
    // Long texts lose their middle rather than their end, so both the start and the end of a long
    // name stay readable.
    setTextElideMode(Qt::ElideMiddle);
    setItemDelegate(m_delegate);
}

MDB_IP_REGEN_TREE_VIEW::~MDB_IP_REGEN_TREE_VIEW() = default;

// Only the old model's links to the delegate are dropped. The cache is emptied whatever the new
// model is, null included.
void MDB_IP_REGEN_TREE_VIEW::setModel(QAbstractItemModel* rows) {
    if (model() != nullptr) {
        disconnect(model(), nullptr, m_delegate, nullptr);
    }
    m_delegate->forget_all();
    // A cell is known by its place: when places change, every size is measured
    // again. Connected before the base class connects the view, the sizes are
    // forgotten before the view lays the changed rows out.
    if (rows != nullptr) {
        auto const forget_all = &MDB_IP_REGEN_ITEM_DELEGATE::forget_all;
        connect(rows, &QAbstractItemModel::rowsInserted, m_delegate, forget_all);
        connect(rows, &QAbstractItemModel::rowsRemoved, m_delegate, forget_all);
        connect(rows, &QAbstractItemModel::rowsMoved, m_delegate, forget_all);
        connect(rows, &QAbstractItemModel::columnsInserted, m_delegate, forget_all);
        connect(rows, &QAbstractItemModel::columnsRemoved, m_delegate, forget_all);
        connect(rows, &QAbstractItemModel::columnsMoved, m_delegate, forget_all);
        connect(rows, &QAbstractItemModel::layoutChanged, m_delegate, forget_all);
        connect(rows, &QAbstractItemModel::modelReset, m_delegate, forget_all);
    }
    AFCQ_TREE_VIEW::setModel(rows);
}

void MDB_IP_REGEN_TREE_VIEW::dataChanged(QModelIndex const& top_left,
                                         QModelIndex const& bottom_right, QList<int> const& roles) {
    // Before the base class measures the changed row again.
    m_delegate->forget(top_left, bottom_right);
    AFCQ_TREE_VIEW::dataChanged(top_left, bottom_right, roles);
}

void MDB_IP_REGEN_TREE_VIEW::keyPressEvent(QKeyEvent* event) {
    // Down and Up keep the current cell in the column it started in, the
    // first one shown (Status), while a row's check box sits in another: the
    // base class would give Space to the current cell alone. The box's cell
    // gets it instead, and its delegate decides as for a click on the box (a
    // disabled row stays as it is).
    QModelIndex const current = currentIndex();
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) && current.isValid()) {
        // Only the first column that has a check state is tried. If its delegate refuses the key,
        // edit returns false, the loop stops and the base class handles Space as usual.
        for (int column = 0; column < model()->columnCount(current.parent()); ++column) {
            QModelIndex const cell = current.siblingAtColumn(column);
            if (!cell.data(Qt::CheckStateRole).isValid()) {
                continue;
            }
            if (edit(cell, AnyKeyPressed, event)) {
                // Emitted only after the delegate has changed the state, so the dialog
                // re-evaluates its Upgrade button on the new state.
                emit check_toggled_by_key(cell);
                return;
            }
            break;
        }
    }
    AFCQ_TREE_VIEW::keyPressEvent(event);
}

// Each relayout reports rows_moved, which the dialog uses to pause the animations of descriptions
// that have left the viewport.
void MDB_IP_REGEN_TREE_VIEW::updateGeometries() {
    AFCQ_TREE_VIEW::updateGeometries();
    emit rows_moved();
}

// Scrolling moves the widgets without a relayout, so it reports rows_moved too.
void MDB_IP_REGEN_TREE_VIEW::scrollContentsBy(int dx, int dy) {
    AFCQ_TREE_VIEW::scrollContentsBy(dx, dy);
    emit rows_moved();
}

// m_placings counts placings that have started. If running the pending layout re-entered this
// function, the inner call raised the count, and this call stops so the widgets are not placed
// twice; a view without a model places nothing.
void MDB_IP_REGEN_TREE_VIEW::updateEditorGeometries() {
    // A layout still pending places the widgets itself, through this function.
    int const placings = m_placings;
    executeDelayedItemsLayout();
    if (m_placings != placings || model() == nullptr) {
        return;
    }
    ++m_placings;

    // Widgets of shown rows are given a rectangle below. Widgets in hidden rows, hidden columns or
    // collapsed branches go to the hidden list, all in one walk of the tree in display order.
    std::vector<PLACED_WIDGET> widgets;
    std::vector<QWidget*> hidden;
    int top = 0;
    int row = 0;
    int first_top = -1;
    collect_row_widgets(QModelIndex(), true, top, row, first_top, widgets, hidden);
    // scrolled is the pixel offset of the content at the viewport's top.
    int scrolled = verticalScrollBar()->value();
    // Per item, the scroll bar counts shown rows, not pixels, so the offset becomes the top of the
    // row at that count, or the total height when no row reaches it. Example: shown rows of 40, 60
    // and 50 pixels with the bar at 1 give an offset of 40, and the third row's widgets go to y =
    // 100 - 40 = 60.
    if (verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
        scrolled = first_top >= 0 ? first_top : top;
    }

    // A negative tree position falls back to the logical column shown first.
    int const tree_column = treePosition() >= 0 ? treePosition() : header()->logicalIndex(0);
    // One option, filled from the view's defaults, is reused for every widget; only its rectangle
    // changes.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (PLACED_WIDGET const& placed : widgets) {
        int const column = placed.index.column();
        // The tree's column is indented by the row's depth, and a spanned row
        // takes the whole width: the base class reckons those.
        if (column == tree_column || isFirstColumnSpanned(placed.index.row(), placed.index.parent())) {
            option.rect = visualRect(placed.index);
        } else {
            // Other cells are placed from the column's position and width and from the row top and
            // height collected during the walk, shifted by the scroll offset.
            option.rect = QRect(columnViewportPosition(column), placed.top - scrolled,
                                columnWidth(column), placed.height);
        }
        // A zero-width column or a zero-height row gives an invalid rectangle, and its widget is
        // hidden rather than squeezed.
        if (!option.rect.isValid()) {
            hidden.push_back(placed.widget);
            continue;
        }
        placed.widget->show();
        if (QAbstractItemDelegate* delegate = itemDelegateForIndex(placed.index)) {
            delegate->updateEditorGeometry(placed.widget, option, placed.index);
        }
    }
    // Hidden last, as the base class does: hiding may move the focus.
    for (QWidget* widget : hidden) {
        widget->hide();
    }
}

// Walks the rows depth first in display order, adding up top (the pixel offset of the next shown
// row) and row (the count of shown rows). A row counts as shown only if it is not hidden and every
// ancestor is shown and expanded. Rows in a collapsed or hidden branch are still walked so that
// their widgets are collected for hiding, but they add no height.
void MDB_IP_REGEN_TREE_VIEW::collect_row_widgets(QModelIndex const& parent, bool shown, int& top,
                                                 int& row, int& first_top,
                                                 std::vector<PLACED_WIDGET>& widgets,
                                                 std::vector<QWidget*>& hidden) {
    QAbstractItemModel* const rows = model();
    int const count = rows->rowCount(parent);
    int const columns = rows->columnCount(parent);
    int const first_in_view = verticalScrollBar()->value();
    for (int r = 0; r < count; ++r) {
        QModelIndex const first = rows->index(r, 0, parent);
        bool const row_shown = shown && !isRowHidden(r, parent);
        int height = 0;
        if (row_shown) {
            // Marks the top of the shown row that the per-item scroll bar points at; per-pixel
            // scrolling does not use it.
            if (row == first_in_view) {
                first_top = top;
            }
            // The height is read from the row's first cell and applies to all of its widgets.
            height = rowHeight(first);
        }
        for (int column = 0; column < columns; ++column) {
            QModelIndex const cell = rows->index(r, column, parent);
            if (QWidget* widget = indexWidget(cell)) {
                if (row_shown && !isColumnHidden(column)) {
                    widgets.push_back({widget, cell, top, height});
                } else {
                    hidden.push_back(widget);
                }
            }
        }
        if (row_shown) {
            top += height;
            ++row;
        }
        if (rows->hasChildren(first)) {
            collect_row_widgets(first, row_shown && isExpanded(first), top, row, first_top,
                                widgets, hidden);
        }
    }
}

MDB_IP_REGEN_TREE_MODEL::MDB_IP_REGEN_TREE_MODEL(QObject* parent) : AFCQ_TREE_MODEL(parent) {}

MDB_IP_REGEN_TREE_MODEL::~MDB_IP_REGEN_TREE_MODEL() = default;

MDB_IP_REGEN_WIDGET_BUTTON::MDB_IP_REGEN_WIDGET_BUTTON(QString const& text, QWidget* parent)
    : QWidget(parent) {
    setup_widget(text);
}

MDB_IP_REGEN_WIDGET_BUTTON::~MDB_IP_REGEN_WIDGET_BUTTON() = default;

// The push button sits inside a layout, so the cell widget can be enabled, disabled or replaced as
// a whole. The button's own visibility shows whether the row has an action.
void MDB_IP_REGEN_WIDGET_BUTTON::setup_widget(QString const& text) {
    auto* layout = new QHBoxLayout(this);
    m_push_button = new QPushButton(text, this);
    layout->addWidget(m_push_button);
}

MDB_IP_REGEN_WIDGET_TEXT_EDIT::MDB_IP_REGEN_WIDGET_TEXT_EDIT(QWidget* parent) : QWidget(parent) {
    setup_widget();
}

MDB_IP_REGEN_WIDGET_TEXT_EDIT::~MDB_IP_REGEN_WIDGET_TEXT_EDIT() = default;

void MDB_IP_REGEN_WIDGET_TEXT_EDIT::setup_widget() {
    auto* layout = new QHBoxLayout(this);
    // No right margin and one pixel elsewhere; sizeHint adds the top and bottom margins to the
    // text height.
    layout->setContentsMargins(1, 1, 0, 1);

    m_text_edit = new QTextEdit(this);
    m_text_edit->setAlignment(Qt::AlignCenter);
    m_text_edit->setReadOnly(true);
    // The text is read-only and frameless, so nothing would show the focus of
    // a Tab stop here: a mouse can still click in to select and copy it.
    m_text_edit->setFocusPolicy(Qt::ClickFocus);
    // With both scroll bars off, the text has to fit its cell. The row grows to the document's
    // height through sizeHint and through the dialog's relayout whenever the document changes
    // size.
    m_text_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text_edit->setFrameShape(QFrame::NoFrame);
    m_text_edit->setFrameShadow(QFrame::Plain);
    // Setting the scroll bars gave the text the width of a cell not yet placed
    // (a hundred pixels): a long text set now would be wrapped into a tall
    // column, only to be laid out again at its real width when shown. As a
    // new text edit does, it waits for its size.
    m_text_edit->document()->setPageSize(QSizeF(0, 0));
    m_text_edit->viewport()->setAutoFillBackground(false);

    // The animation itself is made when the row is first busy: most rows
    // never are, and a dialog of many rows kept one idle animation (its image
    // reader, timer and frame) for each.
    m_movie_label = new QLabel(this);
    // Stays hidden until start_movie marks the row busy.
    m_movie_label->hide();

    // The animation sits to the left of the text.
    layout->addWidget(m_movie_label);
    layout->addWidget(m_text_edit);
}

// Records the busy state first, so that run_movie and later set_in_view calls act on it. If no
// movie can be made, an internal error is reported and the label keeps no movie; it is still shown
// or hidden, and run_movie then does nothing.
void MDB_IP_REGEN_WIDGET_TEXT_EDIT::start_movie(bool start) {
    m_busy = start;
    if (start && m_movie_label->movie() == nullptr) {
        QMovie* movie = afcq_get_movie(3);
        if (movie == nullptr) {
            MDB_INTERNAL_ERROR("Not enough memory to complete operation");
        } else {
            // From here the label owns the movie, so it goes away with the row's widget.
            movie->setParent(m_movie_label);
            m_movie_label->setMovie(movie);
        }
    }
    m_movie_label->setVisible(start);
    run_movie();
}

// Called on every rows_moved; only a real change of visibility touches the movie.
void MDB_IP_REGEN_WIDGET_TEXT_EDIT::set_in_view(bool in_view) {
    if (in_view != m_in_view) {
        m_in_view = in_view;
        run_movie();
    }
}

// A running animation costs a timer, a frame and a repaint every few
// hundredths of a second: run in every row of an upgrade of many components,
// they made each component slower the more there were.
void MDB_IP_REGEN_WIDGET_TEXT_EDIT::run_movie() {
    // When not busy, the movie is stopped. When busy, it is started if it is not running, then
    // paused while the row is outside the viewport, so a busy row off screen does not repaint.
    QMovie* movie = m_movie_label->movie();
    if (movie == nullptr) {
        return;
    }
    if (!m_busy) {
        movie->stop();
    } else if (movie->state() == QMovie::NotRunning) {
        movie->start();
    }
    if (m_busy) {
        movie->setPaused(!m_in_view);
    }
}

// A width of 0 leaves the width to the column. The height is the laid-out document plus the top
// and bottom margins, at least 40. Example: a document 33.2 pixels high gives 34 + 1 + 1 = 36,
// which is raised to 40; one 90.5 pixels high gives 93.
QSize MDB_IP_REGEN_WIDGET_TEXT_EDIT::sizeHint() const {
    QMargins margins = layout()->contentsMargins();
    int text = static_cast<int>(std::ceil(m_text_edit->document()->size().height()));
    return QSize(0, std::max(40, text + margins.top() + margins.bottom()));
}

// Wraps a window-modal progress dialog whose maximum is the number of files. It neither closes nor
// resets at the maximum, so it stays until this object is destroyed and wasCanceled stays
// readable. m_running times the run from construction.
MDB_IP_REGEN_PROGRESS::MDB_IP_REGEN_PROGRESS(QWidget* parent, size_t total) : m_dialog(parent) {
    m_dialog.setWindowTitle("Upgrading IP Components");
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    m_dialog.setMinimumDuration(SHOW_AFTER_MS);
    auto* bar = new QProgressBar(&m_dialog);
    // Displays, for example, "3 of 10".
    bar->setFormat("%v of %m");
    m_dialog.setBar(bar);
    m_dialog.setRange(0, static_cast<int>(total));
    m_dialog.setValue(0);
    m_running.start();
}

// Called for each file with the count done so far; returns false once Cancel has been pressed.
// Events are processed at most once every 40 milliseconds of the run. Until the dialog is visible,
// user input is held back, so clicks cannot reach the table during the run.
bool MDB_IP_REGEN_PROGRESS::step(size_t done, QString const& file) {
    m_dialog.setLabelText(QString("Upgrading IP component %1").arg(file));
    if (!m_dialog.isVisible() && m_running.elapsed() >= SHOW_AFTER_MS) {
        m_dialog.show();
    }
    // Shown, the progress dialog lets the events through (Cancel among them)
    // as its value changes; before that, the windows are only painted.
    m_dialog.setValue(static_cast<int>(done));
    // Example: after a pass at 0 ms, calls at 10 and 35 ms skip the event pass and a call at 55 ms
    // runs one.
    qint64 now = m_running.elapsed();
    if (now - m_painted_at >= 40) {
        m_painted_at = now;
        QCoreApplication::processEvents(m_dialog.isVisible() ? QEventLoop::AllEvents
                                                             : QEventLoop::ExcludeUserInputEvents);
    }
    return !m_dialog.wasCanceled();
}

// ---------------------------------------------------------------------------
// The dialog
// ---------------------------------------------------------------------------

namespace {

// Description texts for a running, a successful and a failed automatic upgrade.
QString const UPGRADE_IN_PROGRESS = "IP component upgrade in progress.";
QString const UPGRADE_SUCCEEDED = "IP component successfully upgraded.";
QString const UPGRADE_BY_HAND =
    "You must upgrade the IP component with the VestaWizard Plug-In Manager.";

// Converts to the local 8-bit encoding that the fromLocal8Bit calls in this file read back, for
// the std::string interfaces of the flow and the managers.
std::string local_8bit(QString const& text) {
    return text.toLocal8Bit().toStdString();
}

// A row whose generated-by text equals IPMAN_PLEXA_STR gets the system icon, a launch action and
// written instructions instead of an automatic upgrade.
bool is_plexa(QString const& generated_by) {
    return generated_by == IPMAN_PLEXA_STR;
}

// True for an item that shows a check box, ticked or not. False for null items and for rows whose
// check state was removed.
bool has_check_state(QStandardItem const* item) {
    return item != nullptr && item->data(Qt::CheckStateRole).isValid();
}

} // namespace

// A title bar without the window's own buttons, so the dialog is left through reject, by the Close
// button or by Escape.
MDB_IP_REGEN_DLG::MDB_IP_REGEN_DLG(QWidget* parent)
    : AFCQ_DIALOG(parent, Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setup_dialog();
    setup_tree_header_column();
}

MDB_IP_REGEN_DLG::~MDB_IP_REGEN_DLG() {
    // The base class hides the view while it is destroyed, and the view then reports its rows
    // moved; by then this dialog's own members are gone, so the view must no longer reach it.
    disconnect(m_ip_tree_view, nullptr, this, nullptr);
}

// The generated form is a local object: only the widget pointers are kept, and the widgets belong
// to the dialog. The model is parented to the dialog, and rows_moved stays connected until the
// destructor cuts it.
void MDB_IP_REGEN_DLG::setup_dialog() {
    Ui_MDB_IP_REGEN_DLG form;
    form.setupUi(this);
    m_ip_tree_view = form.mdb_ip_regen_tree;
    m_info_label = form.m_info_label;
    m_warning_label = form.m_warning_label;
    m_upgrade_button = form.m_upgrade_button;
    m_close_button = form.m_close_button;

    m_model = new MDB_IP_REGEN_TREE_MODEL(this);
    m_ip_tree_view->setModel(m_model);
    connect(m_ip_tree_view, &MDB_IP_REGEN_TREE_VIEW::rows_moved, this,
            &MDB_IP_REGEN_DLG::show_rows_in_view);

    connect(m_upgrade_button, &QPushButton::clicked, this, &MDB_IP_REGEN_DLG::on_upgrade_all);
    connect(m_close_button, &QPushButton::clicked, this, &MDB_IP_REGEN_DLG::reject);
}

// Starts from one column. Setting the header items for columns up to COLUMN_COUNT - 1 grows the
// model to COLUMN_COUNT columns, each named from the table below.
void MDB_IP_REGEN_DLG::setup_tree_header_column() {
    static char const* const headers[COLUMN_COUNT] = {
        "Entity", "IP Component Name", "Version", "File", "Action", "Description", "Status"};
    m_model->setColumnCount(1);
    for (int column = 0; column < COLUMN_COUNT; ++column) {
        m_model->setHorizontalHeaderItem(column, new QStandardItem(headers[column]));
    }
    m_ip_tree_view->setHeaderHidden(false);
    // Sections cannot be dragged, so the only reordering is the dialog's own move of Status to the
    // front.
    m_ip_tree_view->header()->setSectionsMovable(false);
    m_ip_tree_view->header()->setStretchLastSection(true);
}

// Reports an internal error and returns null when no manager exists, so callers must check the
// result.
IPMAN_IP_INFO_MANAGER* MDB_IP_REGEN_DLG::get_ip_info_mgr() {
    IPMAN_IP_INFO_MANAGER* ip_info_mgr = IPMAN_IP_INFO_MANAGER::get_ip_info_manager();
    if (ip_info_mgr == nullptr) {
        MDB_INTERNAL_ERROR("ip_info_mgr != NULL");
    }
    return ip_info_mgr;
}

// --- Loading -------------------------------------------------------------------------

bool MDB_IP_REGEN_DLG::need_show_dlg() {
    // Asks the info manager whether any component needs an upgrade. Only then are the required
    // entries put into the table and given their widgets. A missing manager counts as nothing to
    // show.
    bool need = false;
    std::vector<IPMAN_IP_INFO> all;
    std::vector<IPMAN_IP_INFO> required;
    IPMAN_IP_INFO_MANAGER* ip_info_mgr = get_ip_info_mgr();
    if (ip_info_mgr == nullptr) {
        return false;
    }
    ip_info_mgr->load_ip_info(need, all, required);
    if (need) {
        populate_ip_info_to_tree(required);
        add_widget_to_item();
    }
    return need;
}

// Used when the dialog is opened on request: with nothing to upgrade, the table shows a single
// message row instead of staying empty.
void MDB_IP_REGEN_DLG::populate_ip_info() {
    if (!need_show_dlg()) {
        add_non_require_message();
    }
}

// Only top-level rows are checked, and a row with no ALREADY_UPGRADED_ROLE value counts as not
// upgraded.
bool MDB_IP_REGEN_DLG::has_not_regenerate_ip_core() {
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem* item = m_model->item(row, ENTITY_COL);
        if (item != nullptr && !item->data(ALREADY_UPGRADED_ROLE).toBool()) {
            return true;
        }
    }
    return false;
}

// Closing while rows are still pending asks first, and any answer but yes keeps the dialog open.
void MDB_IP_REGEN_DLG::reject() {
    if (has_not_regenerate_ip_core()) {
        MSG_YN* question = MSG_MDB::YN::STILL_HAS_NOT_UPGRADE_IP();
        int answer = question->show();
        // The question object is owned here and is deleted once its answer has been read.
        delete question;
        if (answer != MSG_ANSWER_YES) {
            return;
        }
    }
    QDialog::reject();
}

// --- The table -----------------------------------------------------------------------

void MDB_IP_REGEN_DLG::populate_ip_info_to_tree(std::vector<IPMAN_IP_INFO> const& infos) {
    // The columns are sized once the rows have their widgets (add_widget_to_item):
    // sizing them now would lay the tree out, and then every row added after it
    // would lay it out again. Moving a column lays the tree out too, every row
    // asked its height: Status goes first while there are no rows yet.
    m_ip_tree_view->header()->moveSection(m_ip_tree_view->header()->visualIndex(STATUS_COL), 0);
    populate_top_ip_to_tree(infos);
    populate_sub_ip_to_tree(infos);
    // Mouse clicks and keyboard toggles both end in on_clicked_item, which re-evaluates the
    // Upgrade button.
    connect(m_ip_tree_view, &QTreeView::clicked, this, &MDB_IP_REGEN_DLG::on_clicked_item);
    connect(m_ip_tree_view, &MDB_IP_REGEN_TREE_VIEW::check_toggled_by_key, this,
            &MDB_IP_REGEN_DLG::on_clicked_item);
}

void MDB_IP_REGEN_DLG::populate_top_ip_to_tree(std::vector<IPMAN_IP_INFO> const& infos) {
    // Standalone components go to the top, the last one first, Plexa systems
    // to the end: the rows are ordered first and then appended.
    std::vector<QList<QStandardItem*>> standalone;
    std::vector<QList<QStandardItem*>> plexa;
    for (IPMAN_IP_INFO const& info : infos) {
        // Child entries are left for populate_sub_ip_to_tree.
        if (info.parent_entity != IPMAN_NA_STR) {
            continue;
        }
        QList<QStandardItem*> cells = get_ip_info_item_list(info);
        if (cells.isEmpty()) {
            continue;
        }
        (is_plexa(QString::fromLocal8Bit(info.generated_by.c_str())) ? plexa : standalone)
            .push_back(cells);
    }
    // Example: standalone A, B, C and system P, given in that order, become rows C, B, A, P.
    for (auto row = standalone.rbegin(); row != standalone.rend(); ++row) {
        m_model->appendRow(*row);
    }
    for (QList<QStandardItem*> const& row : plexa) {
        m_model->appendRow(row);
    }
    // Rows keep their places from now on: each file's first row.
    m_rows_by_file.clear();
    // The walk runs from the last row up, so a file that appears on several rows ends up mapped to
    // its lowest row. Example: file f on rows 3 and 1 is inserted as 3 and then replaced by 1.
    // Only top-level rows are mapped, so find_row returns -1 for the files of child rows.
    for (int row = m_model->rowCount(); row-- > 0;) {
        m_rows_by_file.insert(m_model->item(row, FILE_COL)->text(), row);
    }
}

void MDB_IP_REGEN_DLG::populate_sub_ip_to_tree(std::vector<IPMAN_IP_INFO> const& infos) {
    // Each entity's first top-level row.
    QHash<QString, QStandardItem*> parents;
    // The same upward walk makes the first of several top-level rows with one entity the parent.
    for (int row = m_model->rowCount(); row-- > 0;) {
        QStandardItem* entity = m_model->item(row, ENTITY_COL);
        parents.insert(entity->text(), entity);
    }
    for (IPMAN_IP_INFO const& info : infos) {
        if (info.parent_entity == IPMAN_NA_STR) {
            continue;
        }
        // Children whose entity has no top-level row are dropped. The rest are appended under the
        // entity cell in input order.
        QStandardItem* parent = parents.value(QString::fromLocal8Bit(info.parent_entity.c_str()));
        if (parent == nullptr) {
            continue;
        }
        QList<QStandardItem*> cells = get_ip_info_item_list(info);
        if (!cells.isEmpty()) {
            parent->appendRow(cells);
        }
    }
}

// Builds one row of seven cells in header order. Top-level rows get a kind icon, the pending
// status icon, a tooltip and red text. Child rows get no icons and are red when their entry needs
// regenerating, black otherwise. Every cell can be selected but not edited.
QList<QStandardItem*> MDB_IP_REGEN_DLG::get_ip_info_item_list(IPMAN_IP_INFO const& info) {
    QString generated_by = QString::fromLocal8Bit(info.generated_by.c_str());
    bool top_level = info.parent_entity == IPMAN_NA_STR;
    QColor colour = Qt::red;
    QIcon item_icon;
    QIcon status_icon;
    QString tooltip;
    if (top_level) {
        item_icon = get_item_icon(generated_by);
        status_icon = get_status_icon(REGEN_STATUS_NOT_UPGRADED);
        tooltip = get_tooltip_text(generated_by);
    } else if (!info.need_regen) {
        colour = Qt::black;
    }
    Qt::ItemFlags const flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    auto text_cell = [&](std::string const& text) {
        auto* cell = new QStandardItem(QString::fromLocal8Bit(text.c_str()));
        cell->setData(colour, Qt::ForegroundRole);
        cell->setFlags(flags);
        return cell;
    };

    QStandardItem* entity = text_cell(info.entity);
    entity->setData(item_icon, Qt::DecorationRole);
    entity->setData(tooltip, Qt::ToolTipRole);
    // The entity cell carries the generated-by text and the component's own file, which button
    // actions and the version lookup read later.
    entity->setData(generated_by, GENERATED_BY_ROLE);
    entity->setData(QString::fromLocal8Bit(info.file.c_str()), IP_FILE_ROLE);

    // Shows var_file, the name the row is found by; the tooltip gives its full path.
    QStandardItem* file = text_cell(info.var_file);
    file->setData(QString::fromLocal8Bit(FIO_PATH(info.var_file).full_path().c_str()),
                  Qt::ToolTipRole);

    // Action and Description stay empty because add_widget_to_item covers them with widgets.
    auto* action = new QStandardItem();
    action->setFlags(flags);
    auto* description = new QStandardItem();
    description->setFlags(flags);
    auto* status = new QStandardItem();
    status->setData(status_icon, Qt::DecorationRole);
    status->setFlags(flags);

    return {
        entity, text_cell(info.tool_name), text_cell(info.tool_version), file, action, description,
        status};
}

QIcon MDB_IP_REGEN_DLG::get_item_icon(QString const& generated_by) {
    return icon(is_plexa(generated_by) ? AFCQ_ICON_SYSTEM : AFCQ_ICON_IP_COMPONENT);
}

// Any other value returns an empty icon.
QIcon MDB_IP_REGEN_DLG::get_status_icon(REGEN_STATUS_ENUM status) {
    switch (status) {
    case REGEN_STATUS_NOT_UPGRADED:
        return icon(AFCQ_ICON_PENDING);
    case REGEN_STATUS_UPGRADED:
        return icon(AFCQ_ICON_SUCCESS);
    case REGEN_STATUS_MANUAL_UPGRADE:
        return icon(AFCQ_ICON_MANUAL);
    }
    return QIcon();
}

// Each icon kind is fetched from afcq_get_icon once and served from m_icons afterwards.
QIcon MDB_IP_REGEN_DLG::icon(int which) {
    auto found = m_icons.find(which);
    if (found == m_icons.end()) {
        found = m_icons.insert(which, afcq_get_icon(which));
    }
    return *found;
}

QString MDB_IP_REGEN_DLG::get_tooltip_text(QString const& generated_by) {
    return is_plexa(generated_by) ? "This is Plexa system." : "This is standalone IP component.";
}

// Only top-level rows get widgets; child rows stay text only. Rows of the system kind get the
// launch action and instructions that name the running version, and every other row gets the
// automatic action.
void MDB_IP_REGEN_DLG::add_widget_to_item() {
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem* entity = m_model->item(row, ENTITY_COL);
        QStandardItem* file = m_model->item(row, FILE_COL);
        QString action_text = IPMAN_AUTO_STR;
        QString description_text;
        if (is_plexa(entity->data(GENERATED_BY_ROLE).toString())) {
            action_text = IPMAN_LAUNCH_PLEXA_STR;
            description_text =
                QString("You must upgrade the IP component in Plexa.\n"
                        "To upgrade an IP component in Plexa: \n"
                        "1. Open Plexa. Most IP components are upgraded when opening Plexa. \n"
                        "2. If both the previous and latest versions of an IP component are "
                        "installed, you must upgrade the IP component instance manually. To "
                        "manually upgrade an IP component instance: \n"
                        "    a. Right-click the instance in the System Contents tab. \n"
                        "    b. Click Replace with version %1. \n"
                        "3. Save, and then Generate the Plexa system.")
                    .arg(get_tessaly_version_string(), 0, QChar(' '));
        }
        add_regen_widget(m_model->index(row, ACTION_COL), action_text,
                         m_model->index(row, DESCRIPTION_COL), description_text, file, entity);
    }
    // The check boxes widen the "Entity" cells.
    resize_column_to_content();
    // Only now do the rows tell whether anything can be upgraded automatically
    // (a table of Plexa systems alone cannot).
    enable_upgrade_all_button_by_checking_checkbox_state();
}

// Puts the action button and the description widget into the row's cells and sets the row's
// upgrade kind. It runs again when a row turns manual, and setIndexWidget then deletes the old
// widgets together with the old button's connection. The button acts on the file name captured
// now, so it finds its row through find_row.
void MDB_IP_REGEN_DLG::add_regen_widget(QModelIndex const& action_index, QString const& action_text,
                                        QModelIndex const& description_index,
                                        QString const& description_text, QStandardItem* file_item,
                                        QStandardItem* entity_item) {
    auto* button = new MDB_IP_REGEN_WIDGET_BUTTON(action_text, this);
    connect(button->m_push_button, &QPushButton::clicked, this,
            [this, file = file_item->text()]() { button_clicked(file); });
    m_ip_tree_view->setIndexWidget(action_index, button);

    auto* description = new MDB_IP_REGEN_WIDGET_TEXT_EDIT(this);
    // Most rows start without a description, and a new cell is empty already:
    // setting no text would still rebuild and lay out its document.
    if (!description_text.isEmpty()) {
        description->m_text_edit->setPlainText(description_text);
    }
    // The row takes the text's height whenever it is laid out again (another
    // text, another column width).
    connect(description->m_text_edit->document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &MDB_IP_REGEN_DLG::schedule_rows_layout);
    m_ip_tree_view->setIndexWidget(description_index, description);

    // Every call marks the row as not yet upgraded, including when a failed row is turned manual.
    entity_item->setData(false, ALREADY_UPGRADED_ROLE);
    // An automatic row acts through its check box and Upgrade. Its button stays hidden, which also
    // keeps it out of fit_action_column's width. Any other action text leaves the row with no
    // check box, the manual kind and a visible button.
    if (action_text == IPMAN_AUTO_STR) {
        button->m_push_button->hide();
        entity_item->setCheckable(true);
        entity_item->setCheckState(Qt::Checked);
        entity_item->setData(QString(IPMAN_AUTO_STR), UPGRADE_KIND_ROLE);
        entity_item->setFlags(entity_item->flags() | Qt::ItemIsUserCheckable);
    } else {
        entity_item->setData(QVariant(), Qt::CheckStateRole);
        entity_item->setData(QString(IPMAN_MANUAL_STR), UPGRADE_KIND_ROLE);
    }
}

void MDB_IP_REGEN_DLG::schedule_rows_layout() {
    // Texts change size by the hundred at once (the dialog is filled, shown or
    // resized): the tree is laid out once for all of them, when the event
    // loop is back.
    if (m_rows_layout_scheduled) {
        return;
    }
    m_rows_layout_scheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            // Cleared before the layout runs, so size changes caused by this layout schedule one
            // more pass instead of being lost.
            m_rows_layout_scheduled = false;
            m_ip_tree_view->doItemsLayout();
        },
        Qt::QueuedConnection);
}

// Index widgets are children of the viewport, so their geometry compares directly with its
// rectangle, and a description that is partly visible counts as in view. Only top-level rows have
// descriptions.
void MDB_IP_REGEN_DLG::show_rows_in_view() {
    QRect const view = m_ip_tree_view->viewport()->rect();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        auto* description = qobject_cast<MDB_IP_REGEN_WIDGET_TEXT_EDIT*>(
            m_ip_tree_view->indexWidget(m_model->index(row, DESCRIPTION_COL)));
        if (description != nullptr) {
            description->set_in_view(!description->isHidden() &&
                                     view.intersects(description->geometry()));
        }
    }
}

// Adds SP and the service pack when one is installed; the result fills %1 of the written
// instructions.
QString MDB_IP_REGEN_DLG::get_tessaly_version_string() {
    QString version = ver_get_version();
    if (ver_is_service_pack()) {
        version += QString("SP") + ver_get_service_pack();
    }
    return version;
}

// Fits every column to its content, then caps File at FILE_COLUMN_CHARACTERS average characters.
// Example: with 7-pixel characters and a cap of 30, a File column wider than 210 pixels is cut to
// 210 and its texts elided in the middle.
void MDB_IP_REGEN_DLG::resize_column_to_content() {
    for (int column = 0; column < m_model->columnCount(); ++column) {
        m_ip_tree_view->resizeColumnToContents(column);
    }
    int widest_file = FILE_COLUMN_CHARACTERS * m_ip_tree_view->fontMetrics().averageCharWidth();
    if (m_ip_tree_view->columnWidth(FILE_COL) > widest_file) {
        m_ip_tree_view->setColumnWidth(FILE_COL, widest_file);
    }
    fit_action_column();
}

// Action is as wide as its header or its widest visible button, whichever is more. Hidden buttons
// of automatic rows don't count, so a table of automatic rows alone keeps the header's width.
void MDB_IP_REGEN_DLG::fit_action_column() {
    int widest = m_ip_tree_view->header()->sectionSizeHint(ACTION_COL);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QWidget* cell = m_ip_tree_view->indexWidget(m_model->index(row, ACTION_COL));
        auto* button = qobject_cast<MDB_IP_REGEN_WIDGET_BUTTON*>(cell);
        if (button != nullptr && !button->m_push_button->isHidden()) {
            widest = std::max(widest, button->sizeHint().width());
        }
    }
    m_ip_tree_view->setColumnWidth(ACTION_COL, widest);
}

// Empties the model, its header items and the file map, leaving one column with the message. The
// message row is marked upgraded so closing asks nothing, and Upgrade is disabled.
void MDB_IP_REGEN_DLG::add_non_require_message() {
    m_rows_by_file.clear();
    m_model->clear();
    m_model->setColumnCount(1);
    m_model->setHorizontalHeaderItem(ENTITY_COL, new QStandardItem("Entity"));
    auto* item = new QStandardItem("All IP components use the latest version.");
    item->setEditable(false);
    item->setData(true, ALREADY_UPGRADED_ROLE);
    m_model->appendRow(item);
    resize_column_to_content();
    m_upgrade_button->setEnabled(false);
}

// Stops at the first top-level row with a ticked box. If there is one, Upgrade is enabled unless a
// flow is active.
void MDB_IP_REGEN_DLG::enable_upgrade_all_button_by_checking_checkbox_state() {
    bool ticked = false;
    for (int row = 0; row < m_model->rowCount() && !ticked; ++row) {
        QStandardItem* item = m_model->item(row, ENTITY_COL);
        ticked = item != nullptr && item->isCheckable() &&
                 item->data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    m_upgrade_button->setEnabled(ticked && !flow_is_active());
}

// Only entity cells that can hold a check box matter; other clicks change nothing.
void MDB_IP_REGEN_DLG::on_clicked_item(QModelIndex index) {
    if (!index.isValid() || index.column() != ENTITY_COL) {
        return;
    }
    QStandardItem* item = m_model->itemFromIndex(index);
    if (item != nullptr && item->isCheckable()) {
        enable_upgrade_all_button_by_checking_checkbox_state();
    }
}

// --- Upgrading -----------------------------------------------------------------------

int MDB_IP_REGEN_DLG::find_row(QString const& file) const {
    // Returns -1 for a file that is not on any top-level row.
    return m_rows_by_file.value(file, -1);
}

// Reports an internal error and returns null when the cell holds no button, so callers check for
// null.
MDB_IP_REGEN_WIDGET_BUTTON* MDB_IP_REGEN_DLG::button_widget(int row) const {
    auto* button = qobject_cast<MDB_IP_REGEN_WIDGET_BUTTON*>(
        m_ip_tree_view->indexWidget(m_model->index(row, ACTION_COL)));
    if (button == nullptr) {
        MDB_INTERNAL_ERROR("button != NULL");
    }
    return button;
}

MDB_IP_REGEN_WIDGET_TEXT_EDIT* MDB_IP_REGEN_DLG::description_widget(int row) const {
    auto* text_edit = qobject_cast<MDB_IP_REGEN_WIDGET_TEXT_EDIT*>(
        m_ip_tree_view->indexWidget(m_model->index(row, DESCRIPTION_COL)));
    if (text_edit == nullptr) {
        MDB_INTERNAL_ERROR("text_edit != NULL");
    }
    return text_edit;
}

// Collects, in table order, the file of every top-level row whose box is ticked, and marks each
// one busy. If nothing is ticked, a message is shown and nothing runs.
void MDB_IP_REGEN_DLG::on_upgrade_all() {
    std::vector<std::string> files;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem* entity = m_model->item(row, ENTITY_COL);
        QStandardItem* file = m_model->item(row, FILE_COL);
        if (entity == nullptr || file == nullptr ||
            entity->data(Qt::CheckStateRole).toInt() != Qt::Checked) {
            continue;
        }
        update_comments(file->text(), UPGRADE_IN_PROGRESS, true);
        files.push_back(local_8bit(file->text()));
    }
    if (files.empty()) {
        afcq_message_box("No IP component is selected for upgrade.", 1);
        return;
    }
    // An automatic run leaves no manual launch pending, so activation no longer re-reads versions.
    m_manual_upgrade_launched = false;
    set_enable_button_controls(false);
    // Each file's result is judged against this report taken before the run.
    MDB_IP_REGEN_REPORT before = mdb_ip_regen_report_records(files);
    size_t reached = files.size();
    int code = 0;
    {
        // The progress dialog lives only for the run and is closed before the results are shown.
        MDB_IP_REGEN_PROGRESS progress(this, files.size());
        code = mdb_ip_regen_run_flow(
            files, [&](size_t done, size_t, std::string const& current) {
                if (progress.step(done, QString::fromLocal8Bit(current.c_str()))) {
                    return true;
                }
                reached = done;
                return false;
            });
    }
    // A cancelled run stopped before `reached`: the files after it were not
    // touched, and their rows wait as they did.
    std::vector<std::string> untouched(files.begin() + static_cast<std::ptrdiff_t>(reached),
                                       files.end());
    // Example: five files cancelled at done 2 keep files 0 and 1 for judging, while files 2 to 4
    // lose their in-progress text and animation. A run that is not cancelled keeps reached at the
    // full count and resets nothing.
    files.resize(reached);
    for (std::string const& file : untouched) {
        update_comments(QString::fromLocal8Bit(file.c_str()), QString(), false);
    }
    update_after_click_upgrade_button(files, code, before);
}

void MDB_IP_REGEN_DLG::update_after_click_upgrade_button(std::vector<std::string> const& files,
                                                         int code,
                                                         MDB_IP_REGEN_REPORT const& before) {
    // The flow's code covers all files at once (non-zero when any failed), so
    // the report tells each file's result; it and the versions are read once.
    MDB_IP_REGEN_REPORT after = mdb_ip_regen_report_records(files);
    MDB_IP_REGEN_VERSIONS versions = mdb_ip_regen_current_versions();
    // Each file either succeeds or turns into a manual row. Afterwards the boxes and buttons of
    // rows that are still automatic are enabled again, and Upgrade follows the remaining ticks.
    for (std::string const& file : files) {
        QString text = QString::fromLocal8Bit(file.c_str());
        if (mdb_ip_regen_upgraded_by_run(file, code, before, after)) {
            update_after_regen_success(text, versions);
        } else {
            change_vwpim_to_manual_upgrade(text);
        }
    }
    enable_back_no_regen_ip_button();
    enable_upgrade_all_button_by_checking_checkbox_state();
}

// Dispatches by row kind. System rows open their file; other rows are validated and then upgraded
// or handed to the plug-in manager, depending on the row's upgrade kind.
void MDB_IP_REGEN_DLG::button_clicked(QString const& file) {
    int row = find_row(file);
    if (row < 0) {
        return;
    }
    QStandardItem* entity = m_model->item(row, ENTITY_COL);
    QString kind = entity->data(UPGRADE_KIND_ROLE).toString();
    if (is_plexa(entity->data(GENERATED_BY_ROLE).toString())) {
        regenerate_plexa_component(file, kind);
    } else {
        regenerate_vwpim_ip_core(file, kind);
    }
}

// A true result from check_file_is_valid is handled as a failure: the reason goes into the
// description and nothing runs.
void MDB_IP_REGEN_DLG::regenerate_vwpim_ip_core(QString const& file, QString const& kind) {
    IPMAN_IPRGEN_MANAGER* iprgen_mgr = IPMAN_IPRGEN_MANAGER::get_iprgen_manager();
    if (iprgen_mgr == nullptr) {
        MDB_INTERNAL_ERROR("iprgen_mgr != NULL");
        return;
    }
    IPMAN_FAIL_REGEN_TYPE fail_type = IPMAN_FAIL_REGEN_NONE;
    if (iprgen_mgr->check_file_is_valid(local_8bit(file), fail_type)) {
        set_error_msg_to_comment(file, fail_type);
        return;
    }

    // Automatic: one file runs without a progress dialog. Success needs both a zero code and a
    // report that lists the file as upgraded; otherwise the row turns manual.
    if (kind == IPMAN_AUTO_STR) {
        set_enable_button_controls(false);
        update_comments(file, UPGRADE_IN_PROGRESS, true);
        std::string one_file = local_8bit(file);
        int code = mdb_ip_regen_run_flow({one_file});
        if (code == 0 && mdb_ip_regen_lists_as_upgraded(mdb_ip_regen_report_record(one_file))) {
            update_after_regen_success(file);
        } else {
            m_manual_upgrade_launched = false;
            change_vwpim_to_manual_upgrade(file);
        }
        enable_back_no_regen_ip_button();
        return;
    }

    // Manual: the flag makes activation, enabling and mouse entry re-read versions, so the row
    // updates once the outside upgrade is done. Settings are committed under a wait cursor before
    // the file is opened.
    m_manual_upgrade_launched = true;
    AFCQ_WAIT_CURSOR::begin();
    mdb_ip_regen_commit_settings();
    AFCQ_WAIT_CURSOR::end();
    mdb_ip_regen_open_in_plugin_manager(local_8bit(file));
}

// Only rows of the manual kind open their file, by its full path, through the frame manager; the
// pending flag makes later activations re-check versions.
void MDB_IP_REGEN_DLG::regenerate_plexa_component(QString const& file, QString const& kind) {
    if (kind != IPMAN_MANUAL_STR) {
        return;
    }
    m_manual_upgrade_launched = true;
    std::string path = FIO_PATH(local_8bit(file)).full_path();
    QUI_FRAME_MGR* frame_mgr = QUI_FRAME_MGR::get_frame_mgr();
    if (frame_mgr == nullptr) {
        MDB_INTERNAL_ERROR("frame_mgr != NULL");
        return;
    }
    frame_mgr->open_file(path, false, false, true);
}

// The single-row form reads the versions itself, while batch results pass one reading for all
// rows.
void MDB_IP_REGEN_DLG::update_after_regen_success(QString const& file) {
    update_after_regen_success(file, mdb_ip_regen_current_versions());
}

void MDB_IP_REGEN_DLG::update_after_regen_success(QString const& file,
                                                  MDB_IP_REGEN_VERSIONS const& versions) {
    // Re-enables Upgrade and Close, which were disabled for the run; in the batch path Upgrade is
    // then set again by the ticks.
    m_upgrade_button->setEnabled(true);
    m_close_button->setEnabled(true);
    update_comments(file, UPGRADE_SUCCEEDED, false);
    update_item_foregroundRole(file, Qt::black);
    update_ip_core_already_regen_status(file, true);
    update_status_icon(file, REGEN_STATUS_UPGRADED);
    update_version(file, versions);
    // The box goes, so this row is neither upgraded again nor re-enabled by
    // enable_back_no_regen_ip_button.
    remove_check_box(file);
    set_enable_regen_button(file, false);
}

// Re-enables the controls, then rebuilds the row's widgets as a manual row with the hand-upgrade
// text and the manual status icon. An unknown file changes nothing else.
void MDB_IP_REGEN_DLG::change_vwpim_to_manual_upgrade(QString const& file) {
    m_upgrade_button->setEnabled(true);
    m_close_button->setEnabled(true);
    int row = find_row(file);
    if (row < 0) {
        return;
    }
    add_regen_widget(m_model->index(row, ACTION_COL), IPMAN_LAUNCH_VWPIM_STR,
                     m_model->index(row, DESCRIPTION_COL), UPGRADE_BY_HAND,
                     m_model->item(row, FILE_COL), m_model->item(row, ENTITY_COL));
    // The column was as wide as its widest button: only this one may be wider.
    if (MDB_IP_REGEN_WIDGET_BUTTON* button = button_widget(row)) {
        m_ip_tree_view->setColumnWidth(ACTION_COL, std::max(m_ip_tree_view->columnWidth(ACTION_COL),
                                                            button->sizeHint().width()));
    }
    update_status_icon(file, REGEN_STATUS_MANUAL_UPGRADE);
}

// An unknown fail type gives empty text, which clears the description and stops its animation.
void MDB_IP_REGEN_DLG::set_error_msg_to_comment(QString const& file, int fail_type) {
    QString text;
    switch (fail_type) {
    case IPMAN_FAIL_REGEN_FILE_MISSING:
        text = "The file path is invalid.";
        break;
    case IPMAN_FAIL_REGEN_WRITE_PROTECTED:
        text = "The file is write-protected. Please change the file read permission, else the "
               "system not able to perform IP upgrade.";
        break;
    case IPMAN_FAIL_REGEN_NOT_VARIATION_FILE:
        text = "The file is not a valid IP component variation file. System not able to perform "
               "IP upgrade.";
        break;
    default:
        break;
    }
    update_comments(file, text, false);
}

// Sets busy before the text. The new text resizes the document, which schedules a single relayout
// of the table.
void MDB_IP_REGEN_DLG::update_comments(QString const& file, QString const& text, bool busy) {
    int row = find_row(file);
    if (row < 0) {
        return;
    }
    if (MDB_IP_REGEN_WIDGET_TEXT_EDIT* description = description_widget(row)) {
        description->start_movie(busy);
        description->m_text_edit->setPlainText(text);
    }
}

void MDB_IP_REGEN_DLG::update_status_icon(QString const& file, REGEN_STATUS_ENUM status) {
    int row = find_row(file);
    QStandardItem* cell = row < 0 ? nullptr : m_model->item(row, STATUS_COL);
    if (cell != nullptr) {
        cell->setData(get_status_icon(status), Qt::DecorationRole);
    }
}

void MDB_IP_REGEN_DLG::update_ip_core_already_regen_status(QString const& file, bool upgraded) {
    int row = find_row(file);
    if (row >= 0) {
        m_model->item(row, ENTITY_COL)->setData(upgraded, ALREADY_UPGRADED_ROLE);
    }
}

// Recolours the row of the file's entity cell and every row beneath it.
void MDB_IP_REGEN_DLG::update_item_foregroundRole(QString const& file, QColor const& colour) {
    int row = find_row(file);
    if (row >= 0) {
        traverse_item_and_update_foregroundRole(m_model->item(row, ENTITY_COL), colour);
    }
}

// Depth first, children before their parent. A row's cells are reached through its parent (the
// root for top-level rows) at the item's row, so every column is recoloured, not just the entity.
void MDB_IP_REGEN_DLG::traverse_item_and_update_foregroundRole(QStandardItem* item,
                                                               QColor const& colour) {
    if (item == nullptr) {
        return;
    }
    for (int child = 0; child < item->rowCount(); ++child) {
        traverse_item_and_update_foregroundRole(item->child(child, ENTITY_COL), colour);
    }
    QStandardItem* parent =
        item->parent() != nullptr ? item->parent() : m_model->invisibleRootItem();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (QStandardItem* cell = parent->child(item->row(), column)) {
            cell->setData(colour, Qt::ForegroundRole);
        }
    }
}

// Enables or disables the whole cell widget, and the button inside it follows.
void MDB_IP_REGEN_DLG::set_enable_regen_button(QString const& file, bool enabled) {
    int row = find_row(file);
    if (row < 0) {
        return;
    }
    if (MDB_IP_REGEN_WIDGET_BUTTON* button = button_widget(row)) {
        button->setEnabled(enabled);
    }
}

// Clearing the check state removes the box from view; the user-checkable flag is not touched.
void MDB_IP_REGEN_DLG::remove_check_box(QString const& file) {
    int row = find_row(file);
    if (row >= 0) {
        m_model->item(row, ENTITY_COL)->setData(QVariant(), Qt::CheckStateRole);
    }
}

void MDB_IP_REGEN_DLG::update_version(QString const& file) {
    update_version(file, mdb_ip_regen_current_versions());
}

// Updates the top-level row and its direct children; deeper rows are not visited.
void MDB_IP_REGEN_DLG::update_version(QString const& file, MDB_IP_REGEN_VERSIONS const& versions) {
    int row = find_row(file);
    if (row < 0) {
        return;
    }
    QStandardItem* entity = m_model->item(row, ENTITY_COL);
    update_version_item(entity, versions);
    for (int child = 0; child < entity->rowCount(); ++child) {
        update_version_item(entity->child(child, ENTITY_COL), versions);
    }
}

// Looks the version up by the pair of the item's component file and entity text. With no entry,
// the Version cell stays as it was.
void MDB_IP_REGEN_DLG::update_version_item(QStandardItem* item,
                                           MDB_IP_REGEN_VERSIONS const& versions) {
    if (item == nullptr) {
        return;
    }
    auto version = versions.find(
        {local_8bit(item->data(IP_FILE_ROLE).toString()), local_8bit(item->text())});
    if (version == versions.end()) {
        return;
    }
    QStandardItem* parent =
        item->parent() != nullptr ? item->parent() : m_model->invisibleRootItem();
    if (QStandardItem* cell = parent->child(item->row(), VERSION_COL)) {
        cell->setText(QString::fromLocal8Bit(version->second.c_str()));
    }
}

// Switches Upgrade, Close, the buttons still labelled IPMAN_AUTO_STR and the entity cells that
// have boxes, so boxes cannot be toggled during a run. Manual buttons are left as they are.
void MDB_IP_REGEN_DLG::set_enable_button_controls(bool enabled) {
    m_upgrade_button->setEnabled(enabled);
    m_close_button->setEnabled(enabled);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->index(row, ACTION_COL).isValid()) {
            MDB_IP_REGEN_WIDGET_BUTTON* button = button_widget(row);
            if (button != nullptr && button->m_push_button->text() == IPMAN_AUTO_STR) {
                button->setEnabled(enabled);
            }
        }
        QStandardItem* entity = m_model->item(row, ENTITY_COL);
        if (has_check_state(entity)) {
            entity->setEnabled(enabled);
        }
    }
}

// Undoes the run's disabling for rows that still have a box. Rows that succeeded lost theirs and
// keep their disabled button.
void MDB_IP_REGEN_DLG::enable_back_no_regen_ip_button() {
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem* entity = m_model->item(row, ENTITY_COL);
        if (!has_check_state(entity)) {
            continue;
        }
        entity->setEnabled(true);
        if (QStandardItem* file = m_model->item(row, FILE_COL)) {
            set_enable_regen_button(file->text(), true);
        }
    }
}

// After a manual launch, coming back to the dialog (an activation or enabled change) re-reads
// versions.
void MDB_IP_REGEN_DLG::changeEvent(QEvent* event) {
    AFCQ_DIALOG::changeEvent(event);
    if ((event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange) &&
        m_manual_upgrade_launched) {
        update_ip_table();
    }
}

// The mouse entering the dialog re-reads them as well.
void MDB_IP_REGEN_DLG::enterEvent(QEnterEvent* event) {
    AFCQ_DIALOG::enterEvent(event);
    if (m_manual_upgrade_launched) {
        update_ip_table();
    }
}

// For rows with a manual button, a Version text that changed on re-reading marks the row upgraded,
// as a success does. Unchanged rows and rows with the automatic action are left alone.
void MDB_IP_REGEN_DLG::update_ip_table() {
    MDB_IP_REGEN_VERSIONS versions = mdb_ip_regen_current_versions();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (!m_model->index(row, ACTION_COL).isValid()) {
            continue;
        }
        MDB_IP_REGEN_WIDGET_BUTTON* button = button_widget(row);
        if (button == nullptr || button->m_push_button->text() == IPMAN_AUTO_STR) {
            continue;
        }
        QString old_version = m_model->item(row, VERSION_COL)->text();
        QString file = m_model->item(row, FILE_COL)->text();
        // update_version writes through the row's file, so the comparison reads the cell again.
        update_version(file, versions);
        if (QString::compare(m_model->item(row, VERSION_COL)->text(), old_version) == 0) {
            continue;
        }
        update_comments(file, UPGRADE_SUCCEEDED, false);
        set_enable_regen_button(file, false);
        update_item_foregroundRole(file, Qt::black);
        remove_check_box(file);
        update_ip_core_already_regen_status(file, true);
        update_status_icon(file, REGEN_STATUS_UPGRADED);
    }
}

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

void mdb_dyn_ip_regen_dlg(QWidget* parent) {
    // The inventory is read before any modal loop, and the dialog is deleted here whether it was
    // shown or not.
    auto* dialog = new MDB_IP_REGEN_DLG(parent);
    AFCQ_WAIT_CURSOR::end();
    // The inventory is loaded in regression-test mode too; only the dialog is
    // not shown there.
    if (dialog->need_show_dlg() && !tst_is_regtest_mode()) {
        dialog->exec();
    }
    delete dialog;
}

// Always shows the dialog, with the message row when nothing needs an upgrade.
void mdb_dyn_get_ip_regen_dlg(QWidget* parent) {
    auto* dialog = new MDB_IP_REGEN_DLG(parent);
    AFCQ_WAIT_CURSOR::end();
    dialog->populate_ip_info();
    dialog->exec();
    delete dialog;
}
