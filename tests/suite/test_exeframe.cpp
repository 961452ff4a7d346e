/*
 * Runs qexe_standard_main over a command whose overrides append their step names to a record. Each
 * case compares that record and the returned status with the expected ones. The option handlers
 * are free functions and reach the command through g_command, which must be set before every call
 * of the main function. The cases cover option forms, how check and execute results decide the
 * status, the Tcl script option, and how the progress facade prints, including holding a line back
 * while a MSG_OUTPUT_BATCH is open.
 */
#include "suite/exeframe/qexe.h"
#include "suite/messages/msg.h"
#include "suite/tclglue/atcl.h"

#include "tests/support/test_workspace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A command that records what the framework did with it.
class RECORDING_COMMAND : public QCU_FRAMEWORK {
public:
    RECORDING_COMMAND() : QCU_FRAMEWORK(1) {}
    char const* get_exe_name() const override { return "tool"; }
    char const* get_app_name() const override { return "Tool"; }
    char const* get_dbg_name() const override { return "TOOL"; }
    std::vector<std::string> const& get_usages() const override {
        // Static, because a reference to it is returned and must outlive the call.
        static std::vector<std::string> const usages = {"<file>"};
        return usages;
    }
    bool allows_tcl() const override { return tcl_allowed; }
    bool process_file_argument(char const* text) override {
        record.push_back(std::string("file:") + text);
        return true;
    }
    // When check_result is false the run stops after "check" with status 1; nothing is executed.
    bool post_check_arguments() override {
        record.push_back("check");
        return check_result;
    }
    bool is_tcl_mode() const override { return tcl_mode; }
    void set_tcl_mode(bool on) override { tcl_mode = on; }
    bool initialize_databases() override { return true; }
    // When execute_result is false the status is 1, yet "reports" is still recorded.
    bool execute() override {
        record.push_back("execute");
        return execute_result;
    }
    bool write_reports() override {
        record.push_back("reports");
        return true;
    }
    bool write_databases() override { return true; }
    bool release_databases() override { return true; }
    bool parallel_publicly_supported() const override { return false; }
    bool parallel_begin() override { return true; }
    void parallel_end() override {}
    bool is_grunt_mode() const override { return false; }
    void set_grunt_mode(bool) override {}
    char const* get_short_app_name() const override { return "tool"; }

    // Step names in call order; the tests compare the whole vector.
    std::vector<std::string> record;
    bool check_result = true;
    bool execute_result = true;
    bool tcl_allowed = false;
    bool tcl_mode = false;
};

// Handlers get only an int and the value text, so this is their only way back to the command under
// test.
RECORDING_COMMAND* g_command = nullptr;

bool flag_handler(int, char const* value) {
    g_command->record.push_back(value == nullptr ? "flag" : "flag with value");
    return true;
}
// "refused" makes the handler return false, which ends parsing: in the case "--value=refused
// --flag" the flag is never recorded, nothing runs and the status is 1.
bool value_handler(int, char const* value) {
    g_command->record.push_back(value == nullptr ? "value:<none>" : std::string("value:") + value);
    return value == nullptr || std::string(value) != "refused";
}

// The all-null row ends the table, just as nullptr ends the list of tables passed to the main
// function.
QEXE_OPTION_DEF const OPTIONS[] = {
    {"flag", nullptr, QEXE_OPTION_KIND_FLAG, flag_handler, "none.hlp", "FLAG"},
    {"value", "text", QEXE_OPTION_KIND_VALUE, value_handler, "none.hlp", "VALUE"},
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr},
};

// The program name "tool" goes first, as argv[0]. The const_casts are only there because the main
// function takes char**. Standard output is captured and dropped so that help and usage text stay
// out of the test log.
int run(RECORDING_COMMAND& command, std::initializer_list<char const*> arguments) {
    g_command = &command;
    std::vector<char*> argv = {const_cast<char*>("tool")};
    for (char const* a : arguments) {
        argv.push_back(const_cast<char*>(a));
    }
    QEXE_OPTION_DEF const* const tables[] = {qexe_get_common_options(), qexe_get_tcl_options(),
                                             OPTIONS, nullptr};
    testing::internal::CaptureStdout();
    int status = qexe_standard_main(&command, tables, static_cast<int>(argv.size()), argv.data());
    testing::internal::GetCapturedStdout();
    return status;
}

using RECORD = std::vector<std::string>;
// The steps of a run whose parsing and check succeed, in order.
RECORD const RUN = {"check", "execute", "reports"};

RECORD with_run(RECORD parsed) {
    parsed.insert(parsed.end(), RUN.begin(), RUN.end());
    return parsed;
}

TEST(ExeFrame, ParsesOptionFormsAndBareArguments) {
    struct CASE {
        std::initializer_list<char const*> arguments;
        int status;
        RECORD record;
    } const cases[] = {
        {{}, 0, RUN},
        {{"--flag"}, 0, with_run({"flag"})},
        {{"--value=a b"}, 0, with_run({"value:a b"})},
        {{"--value", "x"}, 0, with_run({"value:x"})},
        {{"--value="}, 0, with_run({"value:"})},
        {{"--value"}, 0, with_run({"value:<none>"})},
        {{"--value", "--flag"}, 0, with_run({"value:<none>", "flag"})},
        {{"a.v", "--flag", "b.v"}, 0, with_run({"file:a.v", "flag", "file:b.v"})},
        {{"--value=refused", "--flag"}, 1, {"value:refused"}},
        {{"--flag=1"}, 1, {}},
        {{"--unknown"}, 1, {}},
        {{"-x"}, 1, {}},
        {{"--flag", "-h"}, 0, {}},
        {{"--help"}, 0, {}},
    };
    // The cases show that "--value" takes the next argument unless it starts with "--", and that
    // bare arguments reach process_file_argument in the order they stand. Unknown options, a value
    // given to a flag, and help all act before any handler is called: "--flag -h" records nothing
    // and returns 0.
    for (CASE const& c : cases) {
        // A fresh command per case, so each record starts empty.
        RECORDING_COMMAND command;
        EXPECT_EQ(run(command, c.arguments), c.status) << testing::PrintToString(c.record);
        EXPECT_EQ(command.record, c.record);
    }
}

TEST(ExeFrame, StatusFollowsTheChecksAndTheRun) {
    RECORDING_COMMAND refused;
    refused.check_result = false;
    EXPECT_EQ(run(refused, {"a.v"}), 1);
    EXPECT_EQ(refused.record, (RECORD{"file:a.v", "check"}));

    RECORDING_COMMAND failing;
    failing.execute_result = false;
    EXPECT_EQ(run(failing, {}), 1);
    EXPECT_EQ(failing.record, RUN); // reports are still written
}

TEST(ExeFrame, TclOptionEvaluatesTheScriptWithTheRestOfTheArguments) {
    TEST_WORKSPACE workspace;
    std::string script = workspace.path("seen.tcl");
    std::string failing = workspace.path("fails.tcl");
    test_write_file(script, "set ::seen [list $argc $argv]\n");
    test_write_file(failing, "error boom\n");
    Tcl_Interp* interp = atcl_get_interpreter();
    struct CASE {
        std::vector<char const*> arguments;
        int status;
        RECORD record;
        char const* seen; // the script's view of its arguments, or null when it did not run
    } const cases[] = {
        {{"-t", script.c_str(), "a b", "c"}, 0, {}, "2 {{a b} c}"},
        {{"--flag", "-t", script.c_str(), "--value", "x"}, 0, {"flag"}, "2 {--value x}"},
        {{"-t", script.c_str()}, 0, {}, "0 {}"},
        {{"-t", failing.c_str()}, 1, {}, nullptr},
        {{"-t"}, 1, {}, nullptr},
    };
    for (CASE const& c : cases) {
        Tcl_UnsetVar(interp, "seen", TCL_GLOBAL_ONLY);
        RECORDING_COMMAND command;
        command.tcl_allowed = true;
        g_command = &command;
        std::vector<char*> argv = {const_cast<char*>("tool")};
        for (char const* a : c.arguments) {
            argv.push_back(const_cast<char*>(a));
        }
        // The common options are left out here.
        QEXE_OPTION_DEF const* const tables[] = {qexe_get_tcl_options(), OPTIONS, nullptr};
        testing::internal::CaptureStdout();
        int status =
            qexe_standard_main(&command, tables, static_cast<int>(argv.size()), argv.data());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status) << c.arguments.size();
        EXPECT_EQ(command.record, c.record); // the command's own run is left out
        // The arguments after the script path become its argc and argv, even option-like ones:
        // "--value x" reaches the script and no handler, while "--flag" before -t is still
        // handled.
        char const* seen = Tcl_GetVar(interp, "seen", TCL_GLOBAL_ONLY);
        EXPECT_EQ(seen == nullptr ? std::string("<none>") : seen, c.seen ? c.seen : "<none>");
        // Every case with a path after -t enters Tcl mode, including the failing script; a lone
        // "-t" (one argument) does not.
        EXPECT_EQ(command.tcl_mode, c.arguments.size() > 1); // the script was evaluated
    }

    RECORDING_COMMAND without_tcl;
    // When the command disallows Tcl, -t is refused with status 1 even though the Tcl options
    // table is passed.
    EXPECT_EQ(run(without_tcl, {"-t", script.c_str()}), 1);
}

TEST(ExeFrame, FacadeReportsProgress) {
    RECORDING_COMMAND command;
    run(command, {});
    ASSERT_NE(QCU_FRAMEWORK::get_facade(), nullptr);
    testing::internal::CaptureStdout();
    QCU_FRAMEWORK::get_facade()->report_status(66);
    // The line carries get_app_name's "Tool", not the short name.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Info: Tool progress: 66%\n");
}

// A program that writes its lines into a pipe lets a progress line wait, like a
// posted message, for the batch of lines it belongs to.
TEST(ExeFrame, ProgressLineWaitsForTheEndOfAnOpenOutputBatch) {
    RECORDING_COMMAND command;
    run(command, {});
    ASSERT_NE(QCU_FRAMEWORK::get_facade(), nullptr);
    // Flushed first, so earlier output does not land in the file once fd 1 is switched.
    std::fflush(stdout);
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    int const saved = dup(1);
    dup2(fileno(file), 1);
    // Buffered as standard output into a pipe or a file is.
    std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    auto written = [&] {
        // The file size counts only bytes that reached the descriptor, not those still in stdio's
        // buffer.
        struct stat st;
        return fstat(fileno(file), &st) == 0 ? static_cast<long>(st.st_size) : -1L;
    };
    // Taken first and checked once standard output is back, so that the
    // messages of a failed expectation do not land in the file.
    long inside = 0;
    {
        MSG_OUTPUT_BATCH batch;
        QCU_FRAMEWORK::get_facade()->report_status(50);
        // Inside the batch nothing has been written yet: the line is held.
        inside = written();
    }
    // Closing the batch writes its one line: 25 bytes.
    long const after_batch = written();
    QCU_FRAMEWORK::get_facade()->report_status(100);
    // The second line stands in no batch and is written at once even with full buffering; "100%"
    // is one character longer, so the file holds 25 + 26 = 51 bytes.
    long const alone = written();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    // Back to line buffering for a terminal, full buffering otherwise.
    std::setvbuf(stdout, nullptr, isatty(1) ? _IOLBF : _IOFBF, BUFSIZ);
    std::fclose(file);
    long const line = sizeof "Info: Tool progress: 50%\n" - 1;
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(after_batch, line);
    EXPECT_EQ(alone, 2 * line + 1);
}

} // namespace
