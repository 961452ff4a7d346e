/*
 * Holds process-wide helpers: fixed version and legal texts, date formatting through a replaceable
 * clock, case-folded hashing and comparison, locale-independent number parsing, and the program's
 * install folder. That folder is an override set by the caller, or else the folder of the running
 * executable, and the module path and the common folder are built on it. The clock hook, the
 * folder override and the two UI flags are state shared by the whole process, and only the clock
 * hook is guarded by a mutex.
 */
#include "suite/general/gen.h"

#include "suite/fileio/fio.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <mutex>
#include <sstream>
#include <unistd.h>

char const* const GEN_PRODUCT_NAME = "Tessaly II";
char const* const GEN_VERSION = "14.0";
char const* const GEN_FULL_VERSION = "Version 14.0 Build 120 12/09/2026 SJ Full Version";

namespace {
char const* const LEGAL_TEXT =
    "Copyright (C) 2026 Tessaly Design Systems. All rights reserved.\n"
    "Your use of Tessaly design tools, logic functions and other software and\n"
    "tools, and their associated documentation, is subject to the terms and\n"
    "conditions of the applicable Tessaly license agreement.";

char const* const TRADEMARK_TEXT =
    "Copyright (C) 2026 Tessaly Design Systems. All rights reserved. Tessaly, Tessaly II, "
    "Plexa and VestaWizard are trademarks of Tessaly Design Systems. All other product or "
    "service names are the property of their respective holders.";
char const* const WARNING_TEXT =
    "Warning: This computer program is protected by copyright law and international "
    "treaties. Unauthorized reproduction or distribution of this program, or any portion of "
    "it, may result in severe civil and criminal penalties, and will be prosecuted to the "
    "maximum extent possible under the law.";
} // namespace

char const* gen_get_version() {
    return GEN_VERSION;
}
char const* gen_get_full_version() {
    return GEN_FULL_VERSION;
}
char const* gen_get_legal_text() {
    return LEGAL_TEXT;
}
char const* gen_get_legal_trademark_text() {
    return TRADEMARK_TEXT;
}
char const* gen_get_legal_warning_text() {
    return WARNING_TEXT;
}

// Splits the legal text at each newline and gives every line the prefix and a closing newline, the
// last line included, so a four-line text with prefix "# " becomes four lines that each start with
// "# ". A null prefix adds nothing.
std::string gen_get_legal_text(char const* line_prefix) {
    std::string prefix = line_prefix ? line_prefix : "";
    std::string text;
    for (char const* line = LEGAL_TEXT; *line != '\0';) {
        char const* end = std::strchr(line, '\n');
        size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
        text += prefix;
        text.append(line, length);
        text += '\n';
        // Steps past the newline, or onto the terminator of the last line, which ends the loop.
        line += end ? length + 1 : length;
    }
    return text;
}

namespace {
std::mutex& clock_mutex() {
    static std::mutex m;
    return m;
}
std::function<time_t()>& clock_hook() {
    static std::function<time_t()> hook;
    return hook;
}
// The hook is called while the mutex is held, so a hook that itself calls gen_set_clock_hook would
// block forever. With no hook set, the system clock is used.
time_t current_time() {
    std::lock_guard<std::mutex> lock(clock_mutex());
    return clock_hook() ? clock_hook()() : std::time(nullptr);
}
} // namespace

// An empty function brings back the system clock for every later call.
void gen_set_clock_hook(std::function<time_t()> clock) {
    std::lock_guard<std::mutex> lock(clock_mutex());
    clock_hook() = std::move(clock);
}

bool gen_format_current_date_and_time(std::string* out, char const* format) {
    if (out == nullptr || format == nullptr) {
        return false;
    }
    time_t now = current_time();
    struct tm parts;
    if (now == static_cast<time_t>(-1) || localtime_r(&now, &parts) == nullptr) {
        return false;
    }
    char buffer[256];
    // strftime gives 0 both when the text would not fit in 256 bytes and when it is empty, as with
    // format "", and either case counts as failure.
    size_t length = std::strftime(buffer, sizeof buffer, format, &parts);
    if (length == 0) {
        return false;
    }
    out->assign(buffer, length);
    return true;
}

std::string gen_fold_case(char const* text) {
    std::string folded = text != nullptr ? text : "";
    for (char& c : folded) {
        c = gen_fold_char(c);
    }
    return folded;
}

// Mixes each byte into the running value by xor and then a multiply that wraps modulo 2^64.
// Folding first makes texts that differ only in case hash alike, and passing the previous result
// as `hash` continues a hash over several pieces.
uint64_t gen_hash(std::string_view text, bool fold_case, uint64_t hash) {
    for (char c : text) {
        hash ^= static_cast<unsigned char>(fold_case ? gen_fold_char(c) : c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Null sorts first: both null give 0, only `a` null gives -1, and only `b` null gives 1. Otherwise
// bytes are compared as unsigned values once folded, and the walk stops at the first difference,
// at a shared terminator, or after n bytes. A shorter text meets its 0 against a letter and so
// sorts first.
int gen_strnicmp(char const* a, char const* b, size_t n) {
    if (a == nullptr || b == nullptr) {
        return (a == nullptr ? 0 : 1) - (b == nullptr ? 0 : 1);
    }
    for (size_t i = 0; i < n; ++i) {
        int ca = static_cast<unsigned char>(gen_fold_char(a[i]));
        int cb = static_cast<unsigned char>(gen_fold_char(b[i]));
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
    return 0;
}

int gen_stricmp(char const* a, char const* b) {
    // With size_t(-1) as the limit, only a difference or the terminator ends the comparison.
    return gen_strnicmp(a, b, static_cast<size_t>(-1));
}

bool gen_is_empty_string(char const* s) {
    return s == nullptr || *s == '\0';
}

double gen_local_atof(char const* text) {
    if (text == nullptr) {
        return 0.0;
    }
    // Take the number's own characters first, so that what follows it (an
    // exponent-like "e", a service pack) never spoils the conversion.
    char const* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') {
        ++p;
    }
    // Only a sign, digits and one decimal part are kept, with no exponent, so " -12.5e3x" yields
    // "-12.5" and so -12.5.
    std::string number;
    if (*p == '+' || *p == '-') {
        number += *p++;
    }
    while (*p >= '0' && *p <= '9') {
        number += *p++;
    }
    if (*p == '.') {
        number += *p++;
        while (*p >= '0' && *p <= '9') {
            number += *p++;
        }
    }
    std::istringstream in(number);
    // The classic locale keeps '.' as the decimal point whatever the global locale is. Text with
    // no number, such as "abc" giving "", fails extraction and returns 0.0.
    in.imbue(std::locale::classic());
    double value = 0.0;
    return in >> value ? value : 0.0;
}

std::string gen_get_module_filename() {
    // The running program stays the same file for the life of the process:
    // looked up once, not on each of the many calls of a long run. The name is
    // kept in plain storage that no exit-time destructor frees, because the
    // memory manager asks for it again at exit to name its leak report.
    static char module[PATH_MAX];
    // readlink adds no terminator, so the stored length marks the end. It runs only once: a
    // failure (-1) makes every later call return "".
    static ssize_t const length = readlink("/proc/self/exe", module, sizeof module - 1);
    return length > 0 ? std::string(module, static_cast<size_t>(length)) : std::string();
}

namespace {
std::string g_tessaly_path_override;
} // namespace

// A null or empty directory clears the override, and the executable's folder is used again.
// "/opt/x//" is kept as "/opt/x", while "/" stays "/".
void gen_set_tessaly_path(char const* directory) {
    g_tessaly_path_override = directory != nullptr ? directory : "";
    // Kept without a trailing "/", as the program's own directory is.
    while (g_tessaly_path_override.size() > 1 && g_tessaly_path_override.back() == '/') {
        g_tessaly_path_override.pop_back();
    }
}

std::string gen_get_tessaly_path() {
    if (!g_tessaly_path_override.empty()) {
        return g_tessaly_path_override;
    }
    std::string exe = gen_get_module_filename();
    size_t slash = exe.rfind('/');
    // A name with no slash, such as the empty one of a failed lookup, gives ".". A program
    // directly under "/" gives "", from which gen_get_module_path makes "/".
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

std::string gen_get_module_path() {
    return gen_get_tessaly_path() + "/";
}

std::string gen_get_common_misc_fullpath() {
    return gen_get_tessaly_path() + "/common";
}

FIO_PATH gen_find_file(char const* file_name) {
    // Checks only the name as given and searches no folders: an existing name comes back
    // unchanged, and an empty or missing one comes back as an empty FIO_PATH.
    if (gen_is_empty_string(file_name) || !FIO_FILE_SYSTEM::exists(FIO_PATH(file_name))) {
        return FIO_PATH();
    }
    return FIO_PATH(file_name);
}

namespace {
bool is_ui_process_flag = false;
bool is_qt_flag = false;
} // namespace

bool gen_get_is_ui_process() {
    return is_ui_process_flag;
}
void gen_set_is_ui_process(bool is_ui_process) {
    is_ui_process_flag = is_ui_process;
}
bool gen_get_is_qt() {
    return is_qt_flag;
}
void gen_set_is_qt(bool is_qt) {
    is_qt_flag = is_qt;
}

std::string gen_itoa(int value) {
    return std::to_string(value);
}

int gen_local_atoi(char const* text) {
    if (text == nullptr) {
        return 0;
    }
    // strtol stops at the first character that is not a digit and gives 0 when no digit leads. A
    // value beyond int is clamped, so "3000000000" gives INT_MAX.
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    return value < INT_MIN ? INT_MIN : static_cast<int>(value);
}
