#include "suite/fileio/fio.h"
#include "suite/fileio/fio_journal.h"
#include "suite/fileio/fio_set_aside.h"
#include "suite/general/gen.h"

#include "tests/support/test_stale_temporaries.h"
#include "tests/support/test_workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(FileIo, PathParts) {
    struct CASE {
        char const* path;
        char const* directory;
        char const* base;
        char const* extension;
    } const cases[] = {
        {"dir/core.v", "dir/", "core", ".v"},       {"/a.b/core", "/a.b/", "core", ""},
        {"core.tar.gz", "", "core.tar", ".gz"},     {"dir/.hidden", "dir/", ".hidden", ""},
        {"ram block.vhd", "", "ram block", ".vhd"},
    };
    for (CASE const& c : cases) {
        FIO_PATH path(c.path);
        EXPECT_EQ(path.directory(), c.directory) << c.path;
        EXPECT_EQ(path.base(), c.base) << c.path;
        EXPECT_EQ(path.extension(), c.extension) << c.path;
    }
    FIO_PATH renamed("dir/core.v");
    renamed.base("core_BAK");
    EXPECT_EQ(renamed.path(), "dir/core_BAK.v");
    EXPECT_EQ(FIO_PATH("dir/", "x.v").path(), "dir/x.v");
    EXPECT_EQ(FIO_PATH("dir", "x.v").path(), "dir/x.v");
    EXPECT_EQ(FIO_PATH("/a/b/../c/./x.v").full_path(), "/a/c/x.v");
}

TEST(FileIo, FileNamesAndScriptExtensions) {
    EXPECT_EQ(FIO_PATH("/p/chip.tpf").filename(), "chip.tpf");
    EXPECT_EQ(FIO_PATH("chip").filename(), "chip");
    EXPECT_EQ(FIO_PATH("/p/").filename(), "");
    struct CASE {
        char const* path;
        char const* file_name;
        char const* result;
    } const cases[] = {
        {"/p/chip.tpf", "sub/x.txt", "/p/sub/x.tcl"}, // callers give the name alone
        {"/p/chip.tpf", "x", "/p/x.tcl"},
        {"/p/chip.tpf", "x.tar.gz", "/p/x.tar.tcl"},
        {"rel/chip", ".hidden", "rel/.hidden.tcl"},
    };
    for (CASE const& c : cases) {
        FIO_PATH path(c.path);
        path.filename(c.file_name);
        path.extension(FIO_EXTENSION_TYPE_TCL, -1);
        EXPECT_EQ(path.path(), c.result) << c.file_name;
    }
    FIO_PATH unknown("a.v");
    unknown.extension(999, -1);
    EXPECT_EQ(unknown.path(), "a.v");
    EXPECT_EQ(fio_get_extension_type("run.TCL"), FIO_EXTENSION_TYPE_TCL);
    EXPECT_EQ(fio_get_file_type_trait_string(-1), "All Files (*)");
}

TEST(FileIo, SameFileByTextOrFullPath) {
    struct CASE {
        char const* a;
        char const* b;
        bool same;
    } const cases[] = {
        {"/p/chip.tsf", "/p/chip.tsf", true},  {"/p/./chip.tsf", "/p/chip.tsf", true},
        {"/p/Chip.tsf", "/p/chip.tsf", false}, {"/p/chip.tsf", "/q/chip.tsf", false},
        {nullptr, "/p/chip.tsf", false},       {"/p/chip.tsf", nullptr, false},
    };
    for (CASE const& c : cases) {
        EXPECT_EQ(FIO_PATH::os_specific_comparison(c.a, c.b), c.same)
            << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
    }
}

TEST(FileIo, FindsFilesThatExist) {
    TEST_WORKSPACE workspace;
    std::string const present = workspace.path("top.vhd");
    test_write_file(present, "entity top is end;\n");
    EXPECT_EQ(gen_find_file(present.c_str()).full_path(), present);
    EXPECT_EQ(gen_find_file(workspace.path("gone.vhd").c_str()).full_path(), "");
    EXPECT_EQ(gen_find_file("").full_path(), "");
    EXPECT_EQ(gen_find_file(nullptr).full_path(), "");
}

// Only a missing file is missing: a look that fails in another way (a name
// under a file as if it were a folder, a circle of links) is no answer and
// tells why, and a link that cannot be followed is not taken for no link.
TEST(FileIo, PresenceTellsAMissingFileFromOneThatCannotBeLookedAt) {
    TEST_WORKSPACE workspace;
    test_write_file(workspace.path("a.v"), "module a;\n");
    std::filesystem::create_symlink("c2", workspace.path("c1"));
    std::filesystem::create_symlink("c1", workspace.path("c2"));
    struct CASE {
        char const* name;
        FIO_PRESENCE presence;
        char const* reason;
    } const cases[] = {
        {"a.v", FIO_PRESENCE::PRESENT, ""},
        {"gone.v", FIO_PRESENCE::MISSING, ""},
        {"a.v/x.v", FIO_PRESENCE::UNKNOWN, "Not a directory"},
        {"c1", FIO_PRESENCE::UNKNOWN, "Too many levels of symbolic links"},
    };
    for (CASE const& c : cases) {
        FIO_PATH path(workspace.path(c.name));
        FIO_FILE_STATUS status{};
        std::string reason;
        EXPECT_EQ(FIO_FILE_SYSTEM::presence(path, &status, &reason), c.presence) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        EXPECT_EQ(status.size, c.presence == FIO_PRESENCE::PRESENT ? 10 : 0) << c.name;
        EXPECT_EQ(FIO_FILE_SYSTEM::exists(path), c.presence == FIO_PRESENCE::PRESENT) << c.name;
    }
    EXPECT_EQ(FIO_FILE_SYSTEM::presence(FIO_PATH("")), FIO_PRESENCE::MISSING);

    std::string target;
    std::string reason;
    EXPECT_FALSE(
        FIO_FILE_SYSTEM::resolve_links(FIO_PATH(workspace.path("a.v/x.v")), &target, &reason));
    EXPECT_EQ(reason, "Not a directory");
    ASSERT_TRUE(FIO_FILE_SYSTEM::resolve_links(FIO_PATH(workspace.path("gone.v")), &target));
    EXPECT_EQ(target, workspace.path("gone.v"));
}

TEST(FileIo, ListsDirectoriesByNameWithoutFollowingLinks) {
    TEST_WORKSPACE workspace;
    std::filesystem::create_directory(workspace.path("sub"));
    test_write_file(workspace.path("b.v"), "");
    test_write_file(workspace.path("a.v"), "");
    std::filesystem::create_directory_symlink(workspace.path("sub"), workspace.path("link"));
    std::vector<FIO_DIRECTORY_ENTRY> entries;
    ASSERT_TRUE(FIO_FILE_SYSTEM::list_directory(FIO_PATH(workspace.dir()), entries));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "a.v");
    EXPECT_EQ(entries[1].name, "b.v");
    EXPECT_EQ(entries[2].name, "link");
    EXPECT_FALSE(entries[2].is_directory);
    EXPECT_EQ(entries[3].name, "sub");
    EXPECT_TRUE(entries[3].is_directory);
    EXPECT_FALSE(FIO_FILE_SYSTEM::list_directory(FIO_PATH(workspace.path("none")), entries));
}

TEST(FileIo, AtomicRewriteKeepsPermissionsAndLeavesNoTemporaryFile) {
    TEST_WORKSPACE workspace;
    std::string file = workspace.path("core.v");
    test_write_file(file, "old");
    chmod(file.c_str(), 0640);
    FIO_REWRITE done;
    ASSERT_TRUE(
        FIO_FILE_SYSTEM::write_file_atomically(FIO_PATH(file), "new content", nullptr, &done));
    EXPECT_TRUE(done.replaced);
    EXPECT_EQ(test_read_file(file), "new content");
    // The new file's status, read before the rename, is the one the name shows.
    FIO_FILE_STATUS now{};
    ASSERT_TRUE(FIO_FILE_SYSTEM::get_status(FIO_PATH(file), &now));
    EXPECT_EQ(done.status.inode, now.inode);
    EXPECT_EQ(done.status.size, 11);
    EXPECT_EQ(done.status.modification_time_ns, now.modification_time_ns);
    EXPECT_EQ(done.status.mode, 0640u);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(workspace.dir()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(FileIo, FailedRewriteLeavesTheOriginal) {
    TEST_WORKSPACE workspace;
    // A directory in the file's place cannot be replaced by a file.
    std::filesystem::create_directory(workspace.path("core.v"));
    test_write_file(workspace.path("core.v/keep"), "kept");
    FIO_REWRITE done;
    done.replaced = true;
    EXPECT_FALSE(FIO_FILE_SYSTEM::write_file_atomically(FIO_PATH(workspace.path("core.v")), "x",
                                                        nullptr, &done));
    EXPECT_FALSE(done.replaced);
    EXPECT_EQ(test_read_file(workspace.path("core.v/keep")), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(workspace.dir()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_FALSE(
        FIO_FILE_SYSTEM::write_file_atomically(FIO_PATH(workspace.path("no/dir/x.v")), "x"));
}

TEST(FileIo, RewriteInPiecesWritesThemInOrderOrKeepsTheOriginal) {
    TEST_WORKSPACE workspace;
    std::string file = workspace.path("big.csv");
    test_write_file(file, "old\n");
    std::string const piece(4000, 'x');
    auto write_pieces = [&piece](int count, int* given) {
        return [&piece, count, given](FIO_FILE_SYSTEM::PUT_PIECE const& put) {
            for (int i = 0; i < count; ++i) {
                ++*given;
                if (!put(piece.data(), piece.size()) || !put("\n", 1)) {
                    return;
                }
            }
        };
    };
    int given = 0;
    FIO_REWRITE done;
    ASSERT_TRUE(FIO_FILE_SYSTEM::write_file_atomically_in_pieces(
        FIO_PATH(file), write_pieces(10, &given), nullptr, &done));
    EXPECT_TRUE(done.replaced);
    EXPECT_EQ(done.status.size, 10 * 4001);
    std::string expected;
    for (int i = 0; i < 10; ++i) {
        expected += piece + "\n";
    }
    EXPECT_EQ(test_read_file(file), expected);

    // A write that fails part way (the file may not grow past 10,000 bytes)
    // ends the pieces and keeps the file whole, with no temporary left.
    test_write_file(file, "old\n");
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    small.rlim_cur = 10000;
    void (*was)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    given = 0;
    std::string reason;
    bool written = FIO_FILE_SYSTEM::write_file_atomically_in_pieces(
        FIO_PATH(file), write_pieces(10, &given), &reason, &done);
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, was);
    EXPECT_FALSE(written);
    EXPECT_FALSE(done.replaced);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(given, 3);
    EXPECT_EQ(test_read_file(file), "old\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(workspace.dir()),
                            std::filesystem::directory_iterator()),
              1);
}

// The hidden temporary files of rewrites of `file` ("." name "." six
// characters) in its folder, by name.
std::vector<std::string> temporaries_of(std::string const& folder, std::string const& file) {
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.size() == file.size() + 8 &&
            name.compare(0, file.size() + 2, "." + file + ".") == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A rewrite of `file` in a process of its own that writes "new\n", tells
// `ready`, waits for a byte on `go` and then writes "more\n"; it exits 0 when
// the file was replaced.
pid_t start_rewrite_in_another_process(std::string const& file, int ready, int go) {
    pid_t child = fork();
    if (child == 0) {
        bool written = FIO_FILE_SYSTEM::write_file_atomically_in_pieces(
            FIO_PATH(file), [ready, go](FIO_FILE_SYSTEM::PUT_PIECE const& put) {
                char byte = 1;
                if (!put("new\n", 4) || write(ready, &byte, 1) != 1 || read(go, &byte, 1) != 1) {
                    return;
                }
                put("more\n", 5);
            });
        _exit(written ? 0 : 1);
    }
    return child;
}

// Only a temporary whose writer is gone is stale: one of a rewrite under way
// in another process, or held by a descriptor of this one, stays (and that
// rewrite completes), while what a killed rewrite left is removed.
TEST(FileIo, StaleTemporariesAreThoseOfKilledRewritesNeverOfLiveOnes) {
    TEST_WORKSPACE workspace;
    std::string const file = workspace.path("results.csv");
    test_write_file(file, "old\n");
    int ready[2];
    int go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    char byte = 1;

    pid_t live = start_rewrite_in_another_process(file, ready[1], go[0]);
    ASSERT_GT(live, 0);
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    std::vector<std::string> under_way = temporaries_of(workspace.dir(), "results.csv");
    ASSERT_EQ(under_way.size(), 1u);
    FIO_FILE_SYSTEM::remove_stale_temporaries(FIO_PATH(file));
    EXPECT_EQ(temporaries_of(workspace.dir(), "results.csv"), under_way);
    // Another rewrite of the file meanwhile cleans up too, and keeps it as well.
    ASSERT_TRUE(FIO_FILE_SYSTEM::write_file_atomically(FIO_PATH(file), "between\n"));
    FIO_FILE_SYSTEM::remove_stale_temporaries(FIO_PATH(file));
    EXPECT_EQ(temporaries_of(workspace.dir(), "results.csv"), under_way);
    ASSERT_EQ(write(go[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(live, &status, 0), live);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the live rewrite failed";
    EXPECT_EQ(test_read_file(file), "new\nmore\n");
    EXPECT_TRUE(temporaries_of(workspace.dir(), "results.csv").empty());

    pid_t killed = start_rewrite_in_another_process(file, ready[1], go[0]);
    ASSERT_GT(killed, 0);
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    kill(killed, SIGKILL);
    ASSERT_EQ(waitpid(killed, &status, 0), killed);
    EXPECT_EQ(temporaries_of(workspace.dir(), "results.csv").size(), 1u) << "left by the kill";
    // One held by a descriptor here, one of another file, and a name of
    // another shape stay.
    std::string const held = workspace.path(".results.csv.Held01");
    test_write_file(held, "half");
    int fd = open(held.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    test_write_file(workspace.path(".other.csv.Other1"), "other");
    test_write_file(workspace.path(".results.csv.longer1"), "other");
    FIO_FILE_SYSTEM::remove_stale_temporaries(FIO_PATH(file));
    EXPECT_EQ(temporaries_of(workspace.dir(), "results.csv"),
              std::vector<std::string>{".results.csv.Held01"});
    EXPECT_EQ(test_read_file(file), "new\nmore\n");
    EXPECT_TRUE(std::filesystem::exists(workspace.path(".other.csv.Other1")));
    EXPECT_TRUE(std::filesystem::exists(workspace.path(".results.csv.longer1")));
    close(fd);
    FIO_FILE_SYSTEM::remove_stale_temporaries(FIO_PATH(file));
    EXPECT_TRUE(temporaries_of(workspace.dir(), "results.csv").empty());
    for (int end : {ready[0], ready[1], go[0], go[1]}) {
        close(end);
    }
}

// A save of a file removes what killed rewrites of it left beside it (beside
// the file a link leads to) and keeps what a rewrite under way holds; a plain
// rewrite lists no folder and leaves both, since flows rewrite every file of
// big folders.
TEST(FileIo, ASaveRemovesWhatKilledRewritesOfItsFileLeftButNotWhatALiveOneHolds) {
    using WRITE = std::function<bool(FIO_PATH const&, std::string const&)>;
    auto in_pieces = [](auto const& rewrite) {
        return [rewrite](FIO_PATH const& path, std::string const& content) {
            return rewrite(
                path,
                [&content](FIO_FILE_SYSTEM::PUT_PIECE const& put) {
                    if (put(content.data(), 2)) {
                        put(content.data() + 2, content.size() - 2);
                    }
                },
                nullptr, nullptr);
        };
    };
    struct CASE {
        char const* name;
        WRITE write;
        bool through_link;
        bool removes;
    } const cases[] = {
        {"a save",
         [](FIO_PATH const& p, std::string const& c) { return FIO_FILE_SYSTEM::save_file(p, c); },
         false, true},
        {"a save in pieces", in_pieces(FIO_FILE_SYSTEM::save_file_in_pieces), false, true},
        {"a save through a link",
         [](FIO_PATH const& p, std::string const& c) { return FIO_FILE_SYSTEM::save_file(p, c); },
         true, true},
        {"a plain rewrite",
         [](FIO_PATH const& p, std::string const& c) {
             return FIO_FILE_SYSTEM::write_file_atomically(p, c);
         },
         false, false},
        {"a plain rewrite in pieces", in_pieces(FIO_FILE_SYSTEM::write_file_atomically_in_pieces),
         false, false},
    };
    for (CASE const& c : cases) {
        TEST_WORKSPACE workspace;
        std::string const file = workspace.path("results.csv");
        test_write_file(file, "old\n");
        ASSERT_EQ(chmod(file.c_str(), 0640), 0);
        std::string named = file;
        if (c.through_link) {
            named = workspace.path("link.csv");
            std::filesystem::create_symlink("results.csv", named);
        }
        TEST_LEFT_TEMPORARIES left(file);
        ASSERT_TRUE(left.made()) << c.name;
        EXPECT_TRUE(c.write(FIO_PATH(named), "new\n")) << c.name;
        EXPECT_EQ(test_read_file(file), "new\n") << c.name;
        EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0640))
            << c.name;
        EXPECT_EQ(left.killed_one_left(), !c.removes) << c.name;
        EXPECT_TRUE(left.live_one_kept()) << c.name;
    }
}

// A killed rewrite of a write-only file left a temporary that may not be read:
// it is stale all the same and goes, while one of that kind that a live
// rewrite holds stays. Run as another user than root, who may read anything.
TEST(FileIo, AKilledRewritesTemporaryThatMayNotBeReadGoesToo) {
    TEST_WORKSPACE workspace;
    ASSERT_EQ(chmod(workspace.dir().c_str(), 0777), 0);
    // The names are taken from inside the workspace: a folder above it that
    // the other user may not enter (a private temporary folder) then does not
    // stand in the way.
    std::string const file = "secret.txt";
    std::string const killed = ".secret.txt.Killd1";
    std::string const live = ".secret.txt.Live01";
    pid_t child = fork();
    if (child == 0) {
        if (chdir(workspace.dir().c_str()) != 0 ||
            (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))) {
            _exit(3);
        }
        umask(0);
        int made = open(killed.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0200);
        int held = open(live.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0200);
        if (made < 0 || held < 0 || write(made, "half", 4) != 4 || flock(held, LOCK_EX) != 0 ||
            access(killed.c_str(), R_OK) == 0) {
            _exit(3);
        }
        close(made);
        FIO_FILE_SYSTEM::remove_stale_temporaries(FIO_PATH(file));
        bool killed_gone = access(killed.c_str(), F_OK) != 0;
        bool live_kept = access(live.c_str(), F_OK) == 0;
        _exit(!live_kept ? 2 : killed_gone ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3) << "the temporaries could not be made";
    EXPECT_NE(WEXITSTATUS(status), 2) << "a live rewrite's temporary was removed";
    EXPECT_NE(WEXITSTATUS(status), 1) << "the killed rewrite's temporary stayed";
}

// A remover may take a temporary between its making and the writer's lock:
// the rewrite then fails and keeps the original, and never renames or removes
// a file that has taken the temporary's name since.
TEST(FileIo, ARewriteWhoseTemporaryWasTakenAwayFailsAndKeepsTheOriginal) {
    TEST_WORKSPACE workspace;
    std::string const file = workspace.path("results.csv");
    for (bool name_taken_again : {false, true}) {
        test_write_file(file, "old\n");
        std::string reason;
        FIO_REWRITE done;
        bool written = FIO_FILE_SYSTEM::write_file_atomically_in_pieces(
            FIO_PATH(file),
            [&](FIO_FILE_SYSTEM::PUT_PIECE const& put) {
                std::vector<std::string> names = temporaries_of(workspace.dir(), "results.csv");
                ASSERT_EQ(names.size(), 1u);
                std::filesystem::remove(workspace.path(names[0]));
                if (name_taken_again) {
                    test_write_file(workspace.path(names[0]), "another writer's\n");
                }
                put("new\n", 4);
            },
            &reason, &done);
        EXPECT_FALSE(written) << name_taken_again;
        EXPECT_FALSE(done.replaced) << name_taken_again;
        EXPECT_EQ(reason, "No such file or directory") << name_taken_again;
        EXPECT_EQ(test_read_file(file), "old\n") << name_taken_again;
        EXPECT_EQ(temporaries_of(workspace.dir(), "results.csv").size(),
                  name_taken_again ? 1u : 0u);
    }
}

TEST(FileIo, ReadsWholeFilesAndRefusesOthers) {
    TEST_WORKSPACE workspace;
    std::string text(200000, 'x');
    test_write_file(workspace.path("big"), text);
    std::string content;
    ASSERT_TRUE(FIO_FILE_SYSTEM::read_file(FIO_PATH(workspace.path("big")), content));
    EXPECT_EQ(content, text);
    EXPECT_FALSE(FIO_FILE_SYSTEM::read_file(FIO_PATH(workspace.path("missing")), content));
    std::string reason;
    EXPECT_FALSE(FIO_FILE_SYSTEM::read_file(FIO_PATH(workspace.dir()), content, &reason));
    EXPECT_EQ(reason, "it is a directory");
    // A pipe with no writer is refused at once, never waited on.
    ASSERT_EQ(mkfifo(workspace.path("pipe").c_str(), 0644), 0);
    EXPECT_FALSE(FIO_FILE_SYSTEM::read_file(FIO_PATH(workspace.path("pipe")), content, &reason));
    EXPECT_EQ(reason, "it is no regular file");
    EXPECT_TRUE(content.empty());
}

// The buffer that is not zero-filled first reads what the string reads, and
// ends in its padding of NULs: a file of known size, an empty one and a file
// whose size says 0 but which has content (read in chunks to its end).
TEST(FileIo, ReadsIntoAPaddedBufferWhatAStringReads) {
    TEST_WORKSPACE workspace;
    std::string big(200000, 'x');
    big[199999] = 'y';
    test_write_file(workspace.path("big"), big);
    test_write_file(workspace.path("empty"), "");
    struct stat st {};
    ASSERT_EQ(stat("/proc/version", &st), 0);
    ASSERT_EQ(st.st_size, 0) << "a file read to its end, whatever its size says";
    for (std::string const& path :
         {workspace.path("big"), workspace.path("empty"), std::string("/proc/version")}) {
        std::string expected;
        ASSERT_TRUE(FIO_FILE_SYSTEM::read_file(FIO_PATH(path), expected)) << path;
        FIO_FILE_BUFFER content(17);
        ASSERT_TRUE(FIO_FILE_SYSTEM::read_file(FIO_PATH(path), content)) << path;
        EXPECT_EQ(std::string(content.data(), content.size()), expected) << path;
        EXPECT_EQ(expected.empty(), path == workspace.path("empty")) << path;
        EXPECT_EQ(std::string(content.data() + content.size(), 17), std::string(17, '\0')) << path;
    }

    FIO_FILE_BUFFER content;
    std::string reason;
    EXPECT_FALSE(FIO_FILE_SYSTEM::read_file(FIO_PATH(workspace.dir()), content, &reason));
    EXPECT_EQ(reason, "it is a directory");
    EXPECT_EQ(content.size(), 0u);
}

TEST(FileIo, RewritesTheFileALinkLeadsToAndKeepsTheLink) {
    TEST_WORKSPACE workspace;
    std::filesystem::create_directory(workspace.path("real"));
    test_write_file(workspace.path("real/top.tsf"), "old");
    std::filesystem::create_symlink("real/top.tsf", workspace.path("hop.tsf"));
    std::filesystem::create_symlink(workspace.path("hop.tsf"), workspace.path("top.tsf"));
    ASSERT_TRUE(FIO_FILE_SYSTEM::write_file_atomically(FIO_PATH(workspace.path("top.tsf")), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(workspace.path("top.tsf")));
    EXPECT_TRUE(std::filesystem::is_symlink(workspace.path("hop.tsf")));
    EXPECT_EQ(test_read_file(workspace.path("real/top.tsf")), "new");

    // Links in a circle lead nowhere: nothing is written.
    std::filesystem::create_symlink("b.tsf", workspace.path("a.tsf"));
    std::filesystem::create_symlink("a.tsf", workspace.path("b.tsf"));
    std::string reason;
    EXPECT_FALSE(
        FIO_FILE_SYSTEM::write_file_atomically(FIO_PATH(workspace.path("a.tsf")), "x", &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(std::filesystem::is_symlink(workspace.path("a.tsf")));
}

TEST(FileIo, AFileLockWaitsForItsHolderAndOutlivesNoHolder) {
    TEST_WORKSPACE workspace;
    std::string const file = workspace.path("top.tsf");
    std::string const order = workspace.path("order");
    int held[2];
    ASSERT_EQ(pipe(held), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FIO_FILE_LOCK lock{FIO_PATH(file)};
        char byte = lock.is_held() ? 1 : 0;
        if (write(held[1], &byte, 1) != 1) {
            _exit(1);
        }
        usleep(200000);
        std::ofstream(order, std::ios::app) << "child\n";
        _exit(0);
    }
    close(held[1]);
    char byte = 0;
    ASSERT_EQ(read(held[0], &byte, 1), 1);
    close(held[0]);
    ASSERT_EQ(byte, 1);
    {
        FIO_FILE_LOCK lock{FIO_PATH(file)};
        ASSERT_TRUE(lock.is_held()) << lock.error();
        std::ofstream(order, std::ios::app) << "parent\n";
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(test_read_file(order), "child\nparent\n") << "the lock did not wait";
    EXPECT_FALSE(std::filesystem::exists(file + ".lock"));

    // A lock file left by a holder that died holds nothing: it is taken over.
    test_write_file(file + ".lock", "");
    {
        FIO_FILE_LOCK lock{FIO_PATH(file)};
        EXPECT_TRUE(lock.is_held()) << lock.error();
    }
    EXPECT_FALSE(std::filesystem::exists(file + ".lock"));
}

// Without waiting, a held lock file is busy for any other opening of it (in
// this process as in another); a link in its place is refused, its target
// untouched; a directory lock makes and removes nothing.
TEST(FileIo, LockWithoutWaitingIsBusyWhileHeldAndNeverFollowsALink) {
    TEST_WORKSPACE workspace;
    std::string const lock_file = workspace.path("project.lock");
    FIO_LOCK first;
    ASSERT_EQ(first.lock_file(lock_file, false), FIO_LOCK::HELD);
    FIO_LOCK second;
    EXPECT_EQ(second.lock_file(lock_file, false), FIO_LOCK::BUSY);
    EXPECT_FALSE(second.is_held());
    EXPECT_TRUE(std::filesystem::exists(lock_file)) << "a busy lock leaves the holder's file";
    first.release();
    EXPECT_FALSE(std::filesystem::exists(lock_file));
    EXPECT_EQ(second.lock_file(lock_file, false), FIO_LOCK::HELD);
    second.release();

    std::string const target = workspace.path("target");
    test_write_file(target, "kept");
    std::filesystem::create_symlink(target, lock_file);
    std::string error;
    EXPECT_EQ(first.lock_file(lock_file, false, &error), FIO_LOCK::FAILED);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_symlink(lock_file));
    EXPECT_EQ(test_read_file(target), "kept");

    EXPECT_EQ(first.lock_directory(workspace.dir()), FIO_LOCK::HELD);
    first.release();
    EXPECT_TRUE(std::filesystem::is_directory(workspace.dir()));
    EXPECT_EQ(first.lock_directory(workspace.path("none"), &error), FIO_LOCK::FAILED);
    EXPECT_EQ(error, "No such file or directory");
}

// A file set aside never takes the place of anything, not even of a link that
// leads nowhere; put back, it replaces a new file only when asked to.
TEST(FileIo, SetAsideTakesAFreeNameAndPutBackKeepsOrReplacesTheNewFile) {
    TEST_WORKSPACE workspace;
    std::string const file = workspace.path("top.tsf");
    std::string aside;
    EXPECT_TRUE(fio_set_aside(FIO_PATH(file), FIO_ASIDE_NAME::BACKUP, &aside));
    EXPECT_EQ(aside, "") << "no file, nothing set aside";

    test_write_file(file, "work");
    test_write_file(file + ".bak", "older");
    std::filesystem::create_symlink(workspace.path("gone"), file + ".bak1");
    ASSERT_TRUE(fio_set_aside(FIO_PATH(file), FIO_ASIDE_NAME::BACKUP, &aside));
    EXPECT_EQ(aside, file + ".bak2");
    EXPECT_EQ(test_read_file(file + ".bak"), "older");
    EXPECT_TRUE(std::filesystem::is_symlink(file + ".bak1"));
    EXPECT_FALSE(std::filesystem::exists(file));
    test_write_file(file, "new");
    fio_put_back(aside, FIO_PATH(file), true);
    EXPECT_EQ(test_read_file(file), "work");
    EXPECT_FALSE(std::filesystem::exists(aside));

    ASSERT_TRUE(fio_set_aside(FIO_PATH(file), FIO_ASIDE_NAME::HIDDEN, &aside));
    EXPECT_EQ(FIO_PATH(aside).filename().rfind(".top.aside.", 0), 0u) << aside;
    fio_put_back(aside, FIO_PATH(file), false);
    EXPECT_EQ(test_read_file(file), "work") << "nothing new: put back";
    ASSERT_TRUE(fio_set_aside(FIO_PATH(file), FIO_ASIDE_NAME::HIDDEN, &aside));
    test_write_file(file, "new");
    fio_put_back(aside, FIO_PATH(file), false);
    EXPECT_EQ(test_read_file(file), "new");
    EXPECT_FALSE(std::filesystem::exists(aside));
}

} // namespace

// Moving new files into their places is all or nothing: a rename that fails
// half-way, or a move that a kill left before it ended, found by the next
// recovery, puts every place back as it was and leaves no work folder.
TEST(FileIo, AMoveInThatFailsOrWasKilledIsUndone) {
    for (bool killed : {false, true}) {
        TEST_WORKSPACE ws;
        std::string work = ws.path("work");
        std::filesystem::create_directories(work + "/new");
        std::filesystem::create_directories(ws.path("dest/busy"));
        test_write_file(work + "/new/a", "new a");
        test_write_file(work + "/new/b", "new b");
        test_write_file(work + "/new/c", "new c");
        test_write_file(ws.path("dest/old.v"), "old");
        test_write_file(ws.path("dest/busy/inside"), "a folder is no file to replace");
        std::vector<FIO_FILE_MOVE> moves = {{work + "/new/a", ws.path("dest/old.v")},
                                            {work + "/new/b", ws.path("dest/added.v")}};
        std::string why;
        if (killed) {
            ASSERT_TRUE(fio_move_in(work, moves, why)) << why;
            EXPECT_EQ(test_read_file(ws.path("dest/old.v")), "new a");
            fio_recover_move_in(work); // as the next process finds it
        } else {
            moves.push_back({work + "/new/c", ws.path("dest/busy")});
            EXPECT_FALSE(fio_move_in(work, moves, why));
            EXPECT_NE(why.find(ws.path("dest/busy")), std::string::npos) << why;
            fio_recover_move_in(work);
        }
        EXPECT_EQ(test_read_file(ws.path("dest/old.v")), "old") << killed;
        EXPECT_FALSE(FIO_FILE_SYSTEM::exists(FIO_PATH(ws.path("dest/added.v")))) << killed;
        EXPECT_FALSE(FIO_FILE_SYSTEM::exists(FIO_PATH(work))) << killed;
    }
    TEST_WORKSPACE ws;
    std::string work = ws.path("work");
    std::filesystem::create_directories(work + "/new");
    test_write_file(work + "/new/a", "new a");
    std::string why;
    ASSERT_TRUE(fio_move_in(work, {{work + "/new/a", ws.path("a.v")}}, why)) << why;
    EXPECT_TRUE(fio_end_move_in(work, why)) << why;
    fio_recover_move_in(work); // an ended move stands
    EXPECT_EQ(test_read_file(ws.path("a.v")), "new a");
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(FIO_PATH(work)));
}

TEST(FileIo, ExtensionTypesIgnoreCase) {
    struct CASE {
        char const* path;
        int type;
    } const cases[] = {
        {"/p/top.tsf", FIO_EXTENSION_TYPE_TSF},
        {"top.TSF", FIO_EXTENSION_TYPE_TSF},
        {"a/b.tpf", FIO_EXTENSION_TYPE_TPF},
        {"rev_assignment_defaults.tdf", FIO_EXTENSION_TYPE_TDF},
        {"x.csv", FIO_EXTENSION_TYPE_CSV},
        {"x.esf", FIO_EXTENSION_TYPE_ESF},
        {"x.tws", FIO_EXTENSION_TYPE_OLD_WORKSPACE},
        {"x.tip", 0},
        {"noextension", 0},
        {".tsf", 0},
    };
    for (CASE const& c : cases) {
        EXPECT_EQ(fio_get_extension_type(c.path), c.type) << c.path;
    }
    EXPECT_EQ(FIO_EXTENSION_TYPE_INFO::get_extension_string(FIO_EXTENSION_TYPE_TSF), ".tsf");
    EXPECT_EQ(FIO_EXTENSION_TYPE_INFO::get_extension_string(999), "");
}

TEST(FileIo, CsvFilterAndDefaultExtension) {
    EXPECT_EQ(fio_get_file_type_filter(FIO_EXTENSION_TYPE_CSV),
              "Comma-Separated Value Files (*.csv)");
    EXPECT_EQ(fio_get_file_type_filter(FIO_EXTENSION_TYPE_TCSV),
              fio_get_file_type_filter(FIO_EXTENSION_TYPE_CSV));
    EXPECT_EQ(fio_get_file_type_filter(FIO_EXTENSION_TYPE_TSF), "");
    EXPECT_EQ(fio_get_default_extension_type(FIO_EXTENSION_TYPE_TCSV), FIO_EXTENSION_TYPE_CSV);
    EXPECT_EQ(fio_get_default_extension_type(FIO_EXTENSION_TYPE_CSV), FIO_EXTENSION_TYPE_CSV);
}

TEST(FileIo, StatusTellsEditsApartWithinOneSecond) {
    TEST_WORKSPACE workspace;
    std::string file = workspace.path("a.tsf");
    test_write_file(file, "one\n");
    FIO_FILE_STATUS before{};
    ASSERT_TRUE(FIO_FILE_SYSTEM::get_status(FIO_PATH(file), &before));
    ASSERT_TRUE(FIO_FILE_SYSTEM::write_file_atomically(FIO_PATH(file), "two\n"));
    FIO_FILE_STATUS after{};
    ASSERT_TRUE(FIO_FILE_SYSTEM::get_status(FIO_PATH(file), &after));
    // An atomic rewrite is a new file even when the clock did not move.
    EXPECT_NE(before.inode, after.inode);
    EXPECT_FALSE(FIO_FILE_SYSTEM::get_status(FIO_PATH(workspace.path("missing")), &after));
}

TEST(FileIo, PathLengthLimitsAndSameFileComparison) {
    EXPECT_TRUE(FIO_PATH("/tmp/short.tsf").is_path_length_within_operating_system_limits());
    EXPECT_FALSE(FIO_PATH("/tmp/" + std::string(300, 'n') + ".tsf")
                     .is_path_length_within_operating_system_limits());
    EXPECT_FALSE(
        FIO_PATH("/" + std::string(5000, 'd')).is_path_length_within_operating_system_limits());
    EXPECT_TRUE(FIO_PATH::os_specific_comparison("/tmp/a/../b.tsf", "/tmp/b.tsf"));
    EXPECT_FALSE(FIO_PATH::os_specific_comparison("/tmp/B.tsf", "/tmp/b.tsf"));
}

namespace {

TEST(FileTypes, NamesTraitsAndCategories) {
    EXPECT_STREQ(fio_get_file_type_name(FIO_FILE_TYPE_VHDL), "VHDL File");
    EXPECT_STREQ(fio_get_file_type_name(9999), "");
    EXPECT_TRUE(fio_test_trait_of(FIO_FILE_TYPE_VHDL, FIO_FILE_NEW_DESIGN_FILE_FLAG));
    EXPECT_FALSE(fio_test_trait_of(FIO_FILE_TYPE_VHDL, FIO_FILE_NEW_MEMORY_FILE_FLAG));
    EXPECT_FALSE(fio_test_trait_of(FIO_FILE_TYPE_VHDL, 0));
    EXPECT_FALSE(fio_test_trait_of(9999, FIO_FILE_NEW_DESIGN_FILE_FLAG));
    // every bit between the two File > New flags is a titled category
    for (uint32_t bit = FIO_FILE_NEW_START_FILE_FLAG << 1; bit < FIO_FILE_NEW_END_FILE_FLAG;
         bit <<= 1) {
        EXPECT_NE(fio_get_file_type_trait_string(bit), "") << bit;
    }
    EXPECT_EQ(fio_get_file_type_trait_string(FIO_FILE_NEW_END_FILE_FLAG), "");
}

} // namespace
