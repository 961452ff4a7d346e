// Test helper: the temporaries that rewrites of a file leave beside it, one of
// a rewrite killed while writing (no lock on it) and one of a rewrite under way
// (locked, as a live writer holds its own), for tests that a writer removes
// the first before it writes and never the second.
#pragma once

#include "tests/support/test_workspace.h"

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class TEST_LEFT_TEMPORARIES {
public:
    // Beside `file`, named as the rewrites of `file` name theirs.
    explicit TEST_LEFT_TEMPORARIES(std::string const& file)
        : m_killed(beside(file, "Killd1")), m_live(beside(file, "Live01")) {
        test_write_file(m_killed, "half of a killed rewrite");
        test_write_file(m_live, "half of a live rewrite");
        m_live_fd = open(m_live.c_str(), O_RDWR | O_CLOEXEC);
        m_locked = m_live_fd >= 0 && flock(m_live_fd, LOCK_EX) == 0;
    }
    ~TEST_LEFT_TEMPORARIES() {
        if (m_live_fd >= 0) {
            close(m_live_fd);
        }
    }
    TEST_LEFT_TEMPORARIES(TEST_LEFT_TEMPORARIES const&) = delete;
    TEST_LEFT_TEMPORARIES& operator=(TEST_LEFT_TEMPORARIES const&) = delete;

    // Whether both were made, the live one locked.
    bool made() const { return m_locked && std::filesystem::exists(m_killed); }
    bool killed_one_left() const { return std::filesystem::exists(m_killed); }
    bool live_one_kept() const { return test_read_file(m_live) == "half of a live rewrite"; }

private:
    static std::string beside(std::string const& file, char const* suffix) {
        std::filesystem::path path(file);
        return (path.parent_path() / ("." + path.filename().string() + "." + suffix)).string();
    }

    std::string m_killed;
    std::string m_live;
    int m_live_fd = -1;
    bool m_locked = false;
};
