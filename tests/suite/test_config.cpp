/*
 * Checks how the cfg_ lookups answer: the environment is asked first, and a tessaly.ini in the
 * current directory backs it, with keys matched in any case. The fixture moves each test into its
 * own temporary directory and clears CFG_TEST_KEY afterwards, so no ini file or environment value
 * outlives a test. The cases cover switch words, integer parsing with fallback to a default, the
 * forms ini lines take, and ini names that are folders, pipes or device links.
 */
#include "suite/config/cfg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs each test in a fresh directory, so tessaly.ini is the test's own.
class Config : public testing::Test {
protected:
    void SetUp() override {
        // The old directory is kept so TearDown can leave the folder before removing it; the
        // process id makes the folder name differ per test process.
        old_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() /
               ("cfg_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
        // Unset here as well, since an environment value would hide the next test's ini file.
        unsetenv("CFG_TEST_KEY");
    }
    std::filesystem::path old_, dir_;
};

TEST_F(Config, SwitchValuesFromEnvironment) {
    struct Case {
        char const* value;
        bool default_value;
        bool expected;
    } cases[] = {{"on", false, true},  {"ON", false, true},  {"1", false, true},
                 {"off", true, false}, {"0", true, false},   {"Off", true, false},
                 {"maybe", true, true}, {"maybe", false, false}, {"", true, true}};
    // Known words decide in any case ("ON", "Off"), and so do 1 and 0; any other text gives the
    // default, so "maybe" yields true with default true and false with default false.
    for (auto const& c : cases) {
        setenv("CFG_TEST_KEY", c.value, 1);
        EXPECT_EQ(cfg_is_on("CFG_TEST_KEY", c.default_value), c.expected) << c.value;
    }
    unsetenv("CFG_TEST_KEY");
    // Unset, with no ini file here, the key is set nowhere, so the default comes back and
    // cfg_is_set is false.
    EXPECT_TRUE(cfg_is_on("CFG_TEST_KEY", true));
    EXPECT_FALSE(cfg_is_set("CFG_TEST_KEY"));
}

TEST_F(Config, IniFileBacksEnvironment) {
    // A comment line, spaces around '=' and upper-case keys; "other" below still finds OTHER=x.
    std::ofstream("tessaly.ini") << "# comment\nCFG_TEST_KEY = 42\nOTHER=x\n";
    EXPECT_EQ(cfg_get_int_value("CFG_TEST_KEY", 7), 42);
    EXPECT_EQ(cfg_get_value("other"), "x");
    setenv("CFG_TEST_KEY", "9", 1);
    // The environment wins over the file: 9, not 42.
    EXPECT_EQ(cfg_get_int_value("CFG_TEST_KEY", 7), 9);
}

TEST_F(Config, IniFileLinesAreReadTheWayTheyAreWritten) {
    struct Case {
        char const* text;
        char const* expected; // null: the key is set nowhere
    } cases[] = {
        {"CFG_TEST_KEY=last line without a line break", "last line without a line break"},
        {"CFG_TEST_KEY = written on Windows\r\nOTHER=x\r\n", "written on Windows"},
        {"cfg_test_key=any case\n", "any case"},
        {"CFG_TEST_KEY=first\nCFG_TEST_KEY=second\n", "first"},
        {"#CFG_TEST_KEY=commented\n;CFG_TEST_KEY=also commented\n", nullptr},
        {"\n\nno equals sign\n\nCFG_TEST_KEY=after blank lines", "after blank lines"},
        {"CFG_TEST_KEY=a=b\n", "a=b"},
        {"", nullptr},
    };
    for (auto const& c : cases) {
        // Binary keeps "\r\n" as written, and trunc makes each case's text the whole file. The
        // cases show that the first of two lines for a key wins, that the value keeps any later
        // '=', and that lines without '=' are skipped.
        std::ofstream("tessaly.ini", std::ios::binary | std::ios::trunc) << c.text;
        EXPECT_EQ(cfg_is_set("CFG_TEST_KEY"), c.expected != nullptr) << c.text;
        EXPECT_EQ(cfg_get_value("CFG_TEST_KEY", "unset"), c.expected ? c.expected : "unset")
            << c.text;
    }
}

TEST_F(Config, IniFileThatIsAFolderSetsNothing) {
    // A folder in the file's place is read as no file, so the default 4 comes back.
    std::filesystem::create_directory("tessaly.ini");
    EXPECT_FALSE(cfg_is_set("CFG_TEST_KEY"));
    EXPECT_EQ(cfg_get_int_value("CFG_TEST_KEY", 4), 4);
}

// A pipe named like the file has no writer: reading it would wait for ever.
TEST_F(Config, IniFileThatIsAPipeOrADeviceSetsNothingWithoutWaiting) {
    for (char const* kind : {"pipe", "device"}) {
        std::filesystem::remove("tessaly.ini");
        if (std::string(kind) == "pipe") {
            ASSERT_EQ(mkfifo("tessaly.ini", 0600), 0);
        } else {
            // The link leads to a device whose data never ends.
            std::filesystem::create_symlink("/dev/zero", "tessaly.ini");
        }
        // The promise lives in a shared_ptr so the detached thread still owns it if the test stops
        // waiting after 10 s.
        auto answered = std::make_shared<std::promise<bool>>();
        std::future<bool> answer = answered->get_future();
        std::thread([answered] { answered->set_value(cfg_is_set("CFG_TEST_KEY")); }).detach();
        bool in_time = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        EXPECT_TRUE(in_time) << "a " << kind << " named tessaly.ini was waited on";
        if (!in_time && std::string(kind) == "pipe") {
            // Let the waiting reader go: a writer that closes at once ends it.
            close(open("tessaly.ini", O_WRONLY | O_NONBLOCK));
        }
        // Only a ready future is read; get() on one that is not ready would block.
        if (in_time) {
            EXPECT_FALSE(answer.get()) << kind;
        }
    }
}

TEST_F(Config, IntegersFallBackToDefault) {
    struct Case {
        char const* value;
        int expected;
    } cases[] = {{"", 5}, {"abc", 5}, {"12x", 5}, {"-3", -3}, {"99999999999", 5}};
    // The whole text must be a number that fits an int: "12x" and 99999999999 give the default 5,
    // while "-3" is taken.
    for (auto const& c : cases) {
        setenv("CFG_TEST_KEY", c.value, 1);
        EXPECT_EQ(cfg_get_int_value("CFG_TEST_KEY", 5), c.expected) << c.value;
    }
    unsetenv("CFG_TEST_KEY");
    EXPECT_EQ(cfg_get_int_value("CFG_TEST_KEY", 5), 5);
}

TEST_F(Config, DynamicNamesAnswerTheSame) {
    setenv("CFG_TEST_KEY", "17", 1);
    int n = 0;
    // The dyn forms hand their result back through a pointer; a key set nowhere gives the default.
    cfg_dyn_get_int_value("CFG_TEST_KEY", &n, 3);
    EXPECT_EQ(n, 17);
    std::string s;
    cfg_dyn_get_value("CFG_TEST_KEY", &s);
    EXPECT_EQ(s, "17");
    EXPECT_TRUE(cfg_dyn_is_on("NO_SUCH_KEY_HERE", true));
}

} // namespace
