#include "sys/mdb/mdb_revisions_compare_csv.h"

#include "suite/fileio/fio.h"
#include "suite/gui/afcq.h"
#include "sys/mdb/mdb_msgs.h"

#include <QFileInfo>
#include <QStandardItem>
#include <QStringEncoder>

#include <algorithm>

namespace {

// A piece is handed on once it holds this many characters. Its two buffers
// (the lines and their bytes) stay small enough to be reused from memory the
// heap already holds, and to stay in the caches, whatever the tree's size:
// a text held whole, or larger buffers, make the heap grow and shrink, and pay
// page faults that grow with the tree.
int const PIECE_CHARACTERS = 4096;

bool needs_quotes(QChar c) {
    return c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

} // namespace

void mdb_append_csv_field(QString& csv, QString const& text) {
    QChar const* begin = text.constData();
    QChar const* end = begin + text.size();
    QChar const* special = std::find_if(begin, end, needs_quotes);
    if (special == end) {
        csv += text;
        return;
    }
    csv += QLatin1Char('"');
    csv.append(begin, special - begin);
    for (QChar const* from = special; from != end;) {
        QChar const* quote = std::find(from, end, QLatin1Char('"'));
        if (quote == end) {
            csv.append(from, end - from);
            break;
        }
        csv.append(from, quote + 1 - from);
        csv += QLatin1Char('"');
        from = quote + 1;
    }
    csv += QLatin1Char('"');
}

void mdb_compare_csv_write(AFCQ_TREE_MODEL const* model,
                           std::function<bool(char const* data, size_t size)> const& put) {
    QString lines;
    lines.reserve(2 * PIECE_CHARACTERS);
    // Encodes as toLocal8Bit does; each piece ends a line, so none splits a
    // character.
    QStringEncoder encode(QStringConverter::System, QStringEncoder::Flag::Stateless);
    QByteArray bytes;
    bool writing = true;
    // Hands on the lines gathered, keeping both buffers' room for the next.
    auto hand_on = [&]() {
        bytes.resize(encode.requiredSpace(lines.size()));
        char const* end = encode.appendToBuffer(bytes.data(), lines);
        writing = put(bytes.constData(), static_cast<size_t>(end - bytes.constData()));
        lines.resize(0);
    };
    int columns = model->columnCount();
    for (int column = 0; column < columns; ++column) {
        QStandardItem const* header = model->horizontalHeaderItem(column);
        mdb_append_csv_field(lines, header != nullptr ? header->text() : QString());
        lines += QLatin1Char(',');
    }
    lines += QLatin1Char('\n');
    QStandardItem const* root = model->invisibleRootItem();
    model->for_each_row([&](QStandardItem const* parent, int row) {
        QStandardItem const* item = parent->child(row);
        if (item == nullptr || !writing) {
            return;
        }
        if (parent == root || item->hasChildren()) {
            mdb_append_csv_field(lines, item->text());
        } else {
            for (int column = 0; column < columns; ++column) {
                QStandardItem const* cell = parent->child(row, column);
                if (cell != nullptr) {
                    mdb_append_csv_field(lines, cell->text());
                }
                lines += QLatin1Char(',');
            }
        }
        lines += QLatin1Char('\n');
        if (lines.size() >= PIECE_CHARACTERS) {
            hand_on();
        }
    });
    if (writing && !lines.isEmpty()) {
        hand_on();
    }
}

bool mdb_compare_export_csv(AFCQ_TREE_MODEL const* model, QString const& chosen) {
    QString file = chosen;
    if (QFileInfo(file).suffix().isEmpty()) {
        file += QString::fromStdString(FIO_EXTENSION_TYPE_INFO::get_extension_string(
            fio_get_default_extension_type(FIO_EXTENSION_TYPE_CSV)));
        if (QFileInfo::exists(file)) {
            MSG_YN* question = MSG_MDB::YN::OVERWRITE_FILE(file.toLocal8Bit().constData());
            int answer = question->show();
            delete question;
            if (answer != MSG_ANSWER_YES) {
                return false;
            }
        }
    }
    std::string path = QFileInfo(file).absoluteFilePath().toLocal8Bit().toStdString();
    // What exports killed while writing left beside the file goes first; an
    // export of it under way elsewhere keeps its own.
    FIO_REWRITE done;
    bool durable = FIO_FILE_SYSTEM::save_file_in_pieces(
        FIO_PATH(path),
        [model](FIO_FILE_SYSTEM::PUT_PIECE const& put) { mdb_compare_csv_write(model, put); },
        nullptr, &done);
    MSG_O* message = durable        ? MSG_MDB::O::COMPARE_REVISION_EXPORT(path.c_str())
                     : done.replaced ? MSG_MDB::O::COMPARE_REVISION_EXPORT_NOT_DURABLE(path.c_str())
                                     : MSG_MDB::O::CANT_CREATE_OR_OVERWRITE_FILE(path.c_str());
    message->show();
    delete message;
    return done.replaced;
}
