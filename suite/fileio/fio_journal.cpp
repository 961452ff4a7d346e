/*
 * Makes changes to several files all-or-nothing through work files beside the first file.
 * fio_update_files writes each new content and hard-links each old content, writes a journal
 * listing the files, then renames, and recover_journal reads that journal to undo renames that did
 * not all happen. fio_create_file publishes a whole temporary file under its final name by a hard
 * link, which fails rather than replace an existing file. The move-in functions use the same
 * journal format inside a work folder, pairing each new file with its place, and keep the journal
 * until fio_end_move_in removes it. FIO_CLAIM writes that format into a lock file, so
 * fio_settle_claims can hand the files of a claim no process holds to a callback.
 */
#include "suite/fileio/fio_journal.h"

#include "suite/fileio/fio.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Kind suffix of an update's journal, and the file name of a move-in journal inside its work
// folder.
char const* const JOURNAL = "journal";
// Written last, so a journal whose text does not end with it was cut short and read_journal
// rejects it.
char const* const JOURNAL_END = "end\n";

// The directory of a path's file with its trailing "/" ("./" for a bare name).
std::string directory_of(std::string const& path) {
    std::string directory = FIO_PATH(path).directory();
    return directory.empty() ? "./" : directory;
}

// The work files of an update whose first file is `first`.
std::string work_file(FIO_WORK_FILES const& names, std::string const& first,
                      std::string const& kind) {
    // For first "d/f" and kind "new3" this gives ".f<mark>new3" in f's directory; every work file
    // of an update is named after its first file only, so recovery finds them all from the
    // journal's first entry.
    return FIO_PATH(directory_of(first), "." + FIO_PATH(first).filename() + names.mark + kind)
        .path();
}
std::string work_file(FIO_WORK_FILES const& names, std::string const& first, char const* kind,
                      size_t index) {
    // The index is appended to the kind, so file i of an update has "new<i>" and "old<i>".
    return work_file(names, first, kind + std::to_string(index));
}

std::string journal_head(FIO_WORK_FILES const& names) {
    return std::string(names.journal_title) + "\n";
}

bool ends_with(std::string const& text, std::string const& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Any dot-file whose name contains the mark counts, whatever its kind; callers tell kinds apart by
// suffix.
bool is_work_file(FIO_WORK_FILES const& names, std::string const& name) {
    return name.size() > 1 && name[0] == '.' && name.find(names.mark) != std::string::npos;
}

bool exists(std::string const& path) {
    struct stat st;
    // lstat, so a name that is a symbolic link counts as present even when its target is missing.
    return lstat(path.c_str(), &st) == 0;
}

void sync_directory(std::string const& directory) {
    fio_flush_directory(directory);
}

std::string reason(char const* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Writes a new file whole and flushes it; false (and no file) on failure.
bool write_new_file(std::string const& path, std::string const& content, mode_t mode,
                    std::string& why) {
    // O_EXCL turns a leftover of the same name into an error instead of overwriting it; the file
    // starts at 0600 and fchmod then sets `mode` exactly, since fchmod, unlike open, is not
    // narrowed by the umask.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = reason("cannot create a work file");
        return false;
    }
    bool ok = fchmod(fd, mode) == 0 && fio_write_all_and_flush(fd, content);
    if (!ok) {
        why = reason("cannot write a work file");
    }
    // A failed close counts as a failed write too; after any failure the partial file is removed
    // so no work file is left.
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(path.c_str());
    }
    return ok;
}

// The files an update's journal lists; false when the journal was not written
// whole (its renames had not begun then).
bool read_journal(FIO_WORK_FILES const& names, std::string const& journal,
                  std::vector<std::string>& files) {
    std::string text;
    std::string const head = journal_head(names);
    // Example: title "T" and files "a", "b" give "T\na\0b\0end\n"; the walk below starts after
    // "T\n", stops before "end\n" and takes each NUL-terminated name.
    if (!FIO_FILE_SYSTEM::read_file(FIO_PATH(journal), text) ||
        text.compare(0, head.size(), head) != 0 || !ends_with(text, JOURNAL_END)) {
        return false;
    }
    size_t at = head.size();
    size_t end = text.size() - std::strlen(JOURNAL_END);
    while (at < end) {
        size_t nul = text.find('\0', at);
        // A missing NUL, or one inside the end marker, means the text is not a well-formed list.
        if (nul == std::string::npos || nul >= end) {
            return false;
        }
        files.push_back(text.substr(at, nul - at));
        at = nul + 1;
    }
    // A journal with no names is treated as not written whole.
    return !files.empty();
}

// Undoes the update of a journal unless all its renames happened, then removes
// the journal and the update's work files.
void recover_journal(FIO_WORK_FILES const& names, std::string const& journal) {
    std::vector<std::string> files;
    // A journal not read whole is only removed: its renames had not begun.
    if (read_journal(names, journal, files)) {
        std::string const& first = files.front();
        bool all_renamed = true;
        for (size_t i = 0; i < files.size(); ++i) {
            // The renames run in order and each consumes its new<i>, so the update finished
            // exactly when no new<i> remains.
            all_renamed = all_renamed && !exists(work_file(names, first, "new", i));
        }
        // For a file already renamed, old<i> is the last name of its old content and the rename
        // puts it back.
        for (size_t i = 0; i < files.size() && !all_renamed; ++i) {
            std::string old = work_file(names, first, "old", i);
            if (exists(old)) {
                // When both names still are one file, rename does nothing: the
                // second name goes with the other work files below.
                rename(old.c_str(), files[i].c_str());
            }
        }
        // The restoring renames are flushed before the journal is removed, so a crash in between
        // still leaves the journal to recover from.
        sync_directory(directory_of(first));
    }
    // Only the journal goes here; remaining new<i> and old<i> files are left for the caller to
    // remove.
    unlink(journal.c_str());
}

} // namespace

bool fio_update_files(FIO_WORK_FILES const& names, std::vector<FIO_FILE_UPDATE> const& updates,
                      std::string& why) {
    // Nothing to change, and no first file to name work files after.
    if (updates.empty()) {
        return true;
    }
    std::string const& first = updates.front().path;
    std::string const directory = directory_of(first);
    // How many new<i> and old<i> files exist so far; clean removes exactly those and returns
    // false, so each failure can end with return clean().
    size_t written = 0;
    size_t linked = 0;
    auto clean = [&]() {
        for (size_t i = 0; i < written; ++i) {
            unlink(work_file(names, first, "new", i).c_str());
        }
        for (size_t i = 0; i < linked; ++i) {
            unlink(work_file(names, first, "old", i).c_str());
        }
        return false;
    };
    // The new contents, each beside a second name of its file's old content.
    for (FIO_FILE_UPDATE const& update : updates) {
        struct stat st;
        // stat follows links, so the mode kept is that of the file the path reaches.
        if (stat(update.path.c_str(), &st) != 0) {
            why = reason("cannot be examined");
            return clean();
        }
        // The low twelve mode bits carry the permissions plus setuid, setgid and sticky onto the
        // new content.
        if (!write_new_file(work_file(names, first, "new", written), update.content,
                            st.st_mode & 07777, why)) {
            return clean();
        }
        ++written;
    }
    for (FIO_FILE_UPDATE const& update : updates) {
        // A hard link, so old<i> is the same inode as the current file and keeps its content after
        // the name is renamed over; this needs the work file on the same file system.
        if (link(update.path.c_str(), work_file(names, first, "old", linked).c_str()) != 0) {
            why = reason("cannot keep the old content");
            return clean();
        }
        ++linked;
    }
    // From the journal on, a recovery can undo the renames.
    std::string journal_text = journal_head(names);
    for (FIO_FILE_UPDATE const& update : updates) {
        journal_text += update.path;
        journal_text += '\0';
    }
    journal_text += JOURNAL_END;
    std::string const journal = work_file(names, first, JOURNAL);
    // Made with O_EXCL like every work file, so a journal left by an unrecovered update makes this
    // update fail instead of mixing with it.
    if (!write_new_file(journal, journal_text, 0600, why)) {
        return clean();
    }
    // The journal's name must be durable before the first rename, or a crash could leave renamed
    // files with no journal to undo them.
    sync_directory(directory);
    for (size_t i = 0; i < updates.size(); ++i) {
        // Rename replaces each file atomically, so each path holds either its old or its new
        // content at every moment.
        if (rename(work_file(names, first, "new", i).c_str(), updates[i].path.c_str()) != 0) {
            why = reason("cannot be replaced");
            // Example: failing at i = 2 of 3, new0 and new1 are gone and new2 remains, so files 0
            // and 1 get their old<i> back; clean then removes new2 and the remaining old names.
            recover_journal(names, journal);
            clean();
            return false;
        }
    }
    // The renames are flushed before the journal goes; a kill after this point leaves no new<i>,
    // so recovery keeps the update.
    sync_directory(directory);
    unlink(journal.c_str());
    // Removing the old<i> names frees the old contents; the new<i> unlinks fail harmlessly because
    // the renames consumed them.
    clean();
    return true;
}

bool fio_create_file(FIO_WORK_FILES const& names, std::string const& path,
                     std::string const& content, unsigned mode, std::string& why) {
    // A leftover tmp from a killed creation is removed first, since write_new_file refuses an
    // existing name.
    std::string temp = work_file(names, path, "tmp");
    unlink(temp.c_str());
    if (!write_new_file(temp, content, mode & 07777, why)) {
        return false;
    }
    // A second name never replaces an existing file.
    bool ok = link(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        // link fails with EEXIST when the path exists, so the path only ever appears holding the
        // whole content.
        why = errno == EEXIST ? std::string("the file exists") : reason("cannot be created");
    }
    // The temporary name goes whether or not the link succeeded; on success the file keeps its
    // final name.
    unlink(temp.c_str());
    sync_directory(directory_of(path));
    return ok;
}

void fio_recover_directory(FIO_WORK_FILES const& names, std::string const& directory) {
    std::vector<FIO_DIRECTORY_ENTRY> entries;
    // A directory that cannot be listed is left as it is.
    if (FIO_FILE_SYSTEM::list_directory(FIO_PATH(directory), entries)) {
        fio_recover_listed_directory(names, directory, entries);
    }
}

bool fio_recover_listed_directory(FIO_WORK_FILES const& names, std::string const& directory,
                                  std::vector<FIO_DIRECTORY_ENTRY> const& entries) {
    std::string const journal_suffix = std::string(names.mark) + JOURNAL;
    std::vector<std::string> journals;
    std::vector<std::string> work_files;
    // Journals are set apart by suffix; every other work file of the mark, whatever its kind, is
    // only removed.
    for (FIO_DIRECTORY_ENTRY const& entry : entries) {
        if (is_work_file(names, entry.name)) {
            (ends_with(entry.name, journal_suffix) ? journals : work_files)
                .push_back(FIO_PATH(directory, entry.name).path());
        }
    }
    // Journals are recovered first, because undoing needs the old<i> files that the removals below
    // delete.
    for (std::string const& journal : journals) {
        recover_journal(names, journal);
    }
    for (std::string const& file : work_files) {
        unlink(file.c_str());
    }
    return !journals.empty() || !work_files.empty();
}

namespace {

char const* const MOVE_JOURNAL_TITLE = "move-in journal";

std::string move_journal(std::string const& work_folder) {
    return work_folder + "/" + JOURNAL;
}
std::string old_content(std::string const& work_folder, size_t index) {
    return work_folder + "/old" + std::to_string(index);
}

// The moves of a work folder's journal; false when it was not written whole
// (no rename had begun then).
bool read_move_journal(std::string const& work_folder, std::vector<FIO_FILE_MOVE>& moves) {
    // read_journal uses only the title, so no mark is given.
    FIO_WORK_FILES const names{"", MOVE_JOURNAL_TITLE};
    std::vector<std::string> paths;
    // The list alternates from and to, so an odd count cannot be pairs.
    if (!read_journal(names, move_journal(work_folder), paths) || paths.size() % 2 != 0) {
        return false;
    }
    for (size_t i = 0; i < paths.size(); i += 2) {
        moves.push_back({paths[i], paths[i + 1]});
    }
    return true;
}

// Puts every place of the moves back as it was: a replaced file's old content
// back, a file moved in where none was removed.
void undo_moves(std::string const& work_folder, std::vector<FIO_FILE_MOVE> const& moves) {
    std::set<std::string> folders;
    // Per move: old<i> exists, so the place had a file and it is put back; old<i> missing and from
    // gone, so a file was moved into an empty place and is removed; otherwise the move had not
    // happened.
    for (size_t i = 0; i < moves.size(); ++i) {
        std::string old = old_content(work_folder, i);
        if (exists(old)) {
            // Not yet replaced, both names are one file: rename does nothing.
            rename(old.c_str(), moves[i].to.c_str());
        } else if (!exists(moves[i].from)) {
            unlink(moves[i].to.c_str());
        }
        // Each destination directory is flushed once, after all its restores.
        folders.insert(directory_of(moves[i].to));
    }
    for (std::string const& folder : folders) {
        sync_directory(folder);
    }
}

void remove_work_folder(std::string const& work_folder) {
    std::error_code ec;
    // The error_code overload keeps a failure from throwing.
    std::filesystem::remove_all(work_folder, ec);
    // Flushes the parent so the folder's removal is durable.
    sync_directory(directory_of(work_folder));
}

} // namespace

bool fio_move_in(std::string const& work_folder, std::vector<FIO_FILE_MOVE> const& moves,
                 std::string& why) {
    // A second name of every file to be replaced, then the journal: from
    // then on a recovery can undo the renames.
    std::string journal_text = std::string(MOVE_JOURNAL_TITLE) + "\n";
    // A place that exists gets old<i> hard-linked to it; a missing place (ENOENT) needs none; any
    // other lstat error fails the move.
    for (size_t i = 0; i < moves.size(); ++i) {
        struct stat st;
        bool kept = lstat(moves[i].to.c_str(), &st) == 0
                        ? link(moves[i].to.c_str(), old_content(work_folder, i).c_str()) == 0
                        : errno == ENOENT;
        if (!kept) {
            why = moves[i].to + ": " + reason("cannot keep the old content");
            return false;
        }
        // Each move adds "from\0to\0", read back in pairs by read_move_journal.
        journal_text += moves[i].from + '\0' + moves[i].to + '\0';
    }
    journal_text += JOURNAL_END;
    // O_EXCL: a journal already in the work folder makes this fail.
    if (!write_new_file(move_journal(work_folder), journal_text, 0600, why)) {
        return false;
    }
    // The journal must be durable before the first rename so a crash afterwards can still be
    // undone.
    sync_directory(work_folder);
    for (FIO_FILE_MOVE const& move : moves) {
        if (rename(move.from.c_str(), move.to.c_str()) != 0) {
            why = move.to + ": " + reason("cannot be replaced");
            // Moves not renamed yet have old<i> and their place as one file, or from still
            // present, so undo_moves leaves them as they are.
            undo_moves(work_folder, moves);
            unlink(move_journal(work_folder).c_str());
            return false;
        }
    }
    // Success leaves the journal: until fio_end_move_in, a recovery still undoes the whole move.
    return true;
}

bool fio_end_move_in(std::string const& work_folder, std::string& why) {
    // A journal left behind would have the next recovery undo the move.
    if (unlink(move_journal(work_folder).c_str()) != 0) {
        why = reason("cannot end the move");
        // Undoes the move at once, so the false return matches every place being as before.
        fio_recover_move_in(work_folder);
        return false;
    }
    // The journal's removal is flushed before the folder is deleted, so a crash in between cannot
    // bring back a journal that would undo an ended move.
    sync_directory(work_folder);
    remove_work_folder(work_folder);
    return true;
}

void fio_recover_move_in(std::string const& work_folder) {
    std::vector<FIO_FILE_MOVE> moves;
    // A journal not written whole means no rename began, so only the folder is removed.
    if (read_move_journal(work_folder, moves)) {
        undo_moves(work_folder, moves);
    }
    remove_work_folder(work_folder);
}

namespace {

char const* const CLAIM = "claim";

} // namespace

bool FIO_CLAIM::claim(FIO_WORK_FILES const& names, std::vector<std::string> const& files,
                      std::string& why) {
    // Any earlier claim held by this object is ended first.
    release();
    // With no files, nothing is claimed and no lock is held.
    if (files.empty()) {
        return true;
    }
    std::string const path = work_file(names, files.front(), CLAIM);
    std::string error;
    // Non-waiting: a claim that a living process holds is BUSY at once.
    switch (m_lock.lock_file(path, false, &error)) {
    case FIO_LOCK::HELD:
        break;
    case FIO_LOCK::BUSY:
        why = "another process is making them";
        return false;
    case FIO_LOCK::FAILED:
        why = "cannot create a work file: " + error;
        return false;
    }
    // The journal's own format: a settling process takes a claim cut short
    // by a kill for one whose files were not made yet.
    std::string text = journal_head(names);
    for (std::string const& file : files) {
        text += file;
        text += '\0';
    }
    text += JOURNAL_END;
    // The lock file may be a killed process's leftover holding its own list, so it is emptied
    // before the new list is written.
    if (ftruncate(m_lock.fd(), 0) != 0 || !fio_write_all_and_flush(m_lock.fd(), text)) {
        why = reason("cannot write a work file");
    } else if (!fio_flush_directory(directory_of(path), &error)) {
        why = "cannot write a work file: " + error;
    } else {
        return true;
    }
    // release unlinks the claim file, so no partial claim remains.
    release();
    return false;
}

void fio_settle_claims(FIO_WORK_FILES const& names, std::string const& directory,
                       std::function<void(std::vector<std::string> const& files)> const& settle) {
    std::vector<FIO_DIRECTORY_ENTRY> entries;
    if (!FIO_FILE_SYSTEM::list_directory(FIO_PATH(directory), entries)) {
        return;
    }
    std::string const suffix = std::string(names.mark) + CLAIM;
    for (FIO_DIRECTORY_ENTRY const& entry : entries) {
        if (!is_work_file(names, entry.name) || !ends_with(entry.name, suffix)) {
            continue;
        }
        std::string const path = FIO_PATH(directory, entry.name).path();
        // Only a claim whose process ended can be locked.
        FIO_LOCK lock;
        // flock locks end with their process, so only a claim no live process holds can be taken;
        // a held one is BUSY and skipped.
        if (lock.lock_file(path, false) != FIO_LOCK::HELD) {
            continue;
        }
        std::vector<std::string> files;
        // A claim cut short by a kill while being written fails to read, is not settled, and is
        // still removed below.
        if (read_journal(names, path, files)) {
            settle(files);
        }
        // Releasing unlinks the claim file, since lock_file recorded its path; that ends the
        // claim.
        lock.release();
        sync_directory(directory_of(path));
    }
}
