/*
 * Reads named settings, each from an environment variable of that name or else from a "key =
 * value" line of tessaly.ini in the current directory, as switches, integers or text. Every query
 * goes through lookup, which rereads the file each time, and the C-linked functions wrap the same
 * queries.
 */
#include "suite/config/cfg.h"

#include "suite/fileio/fio.h"

#include <cerrno>
#include <cstdlib>
#include <strings.h>

namespace {

bool equals_nocase(std::string const& a, char const* b) { return strcasecmp(a.c_str(), b) == 0; }

// Strips spaces, tabs, CR and LF at both ends: "  a b \r" gives "a b"; an all-blank string gives
// "".
std::string trim(std::string const& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) {
        return "";
    }
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// What tessaly.ini in the current directory holds; empty when it cannot be
// read. A program asks for a dozen switches before main, mostly with no such
// file: one open that fails is all that costs. A pipe or a device named like
// the file is refused without waiting on it.
std::string read_ini_file() {
    std::string text;
    if (!FIO_FILE_SYSTEM::read_file(FIO_PATH("tessaly.ini"), text)) {
        text.clear();
    }
    return text;
}

// Looks the key up; returns false when it is set nowhere.
bool lookup(char const* name, std::string* value) {
    if (name == nullptr || *name == '\0') {
        return false;
    }
    // The environment wins, even a variable set to an empty string, which counts as set with an
    // empty value.
    if (char const* env = std::getenv(name)) {
        *value = env;
        return true;
    }
    std::string text = read_ini_file();
    // The first line whose trimmed key matches ignoring case gives the value; later duplicates are
    // ignored.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        std::string line = text.substr(start, end - start);
        start = end + 1;
        size_t eq = line.find('=');
        // An empty line has no '=', so line[0] is never read for it.
        if (eq == std::string::npos || line[0] == '#' || line[0] == ';') {
            continue;
        }
        if (strcasecmp(trim(line.substr(0, eq)).c_str(), name) == 0) {
            *value = trim(line.substr(eq + 1));
            return true;
        }
    }
    return false;
}

} // namespace

bool cfg_is_on(char const* name, bool default_value) {
    std::string v;
    if (!lookup(name, &v)) {
        return default_value;
    }
    // Words match ignoring case, digits exactly; any other value, such as "2" or "", gives the
    // default.
    if (equals_nocase(v, "on") || v == "1" || equals_nocase(v, "true") || equals_nocase(v, "yes")) {
        return true;
    }
    if (equals_nocase(v, "off") || v == "0" || equals_nocase(v, "false") || equals_nocase(v, "no")) {
        return false;
    }
    return default_value;
}

int cfg_get_int_value(char const* name, int default_value) {
    std::string v;
    if (!lookup(name, &v) || v.empty()) {
        return default_value;
    }
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(v.c_str(), &end, 10);
    // The whole text must be a 32-bit base-10 number: "42" gives 42, while "12abc" stops at 'a'
    // and " 7 " from the environment (not trimmed) keeps a trailing space, so both give the
    // default.
    if (end == v.c_str() || *end != '\0' || errno == ERANGE || n < INT32_MIN || n > INT32_MAX) {
        return default_value;
    }
    return static_cast<int>(n);
}

std::string cfg_get_value(char const* name, char const* default_value) {
    std::string v;
    if (!lookup(name, &v)) {
        // cfg_is_set tells an unset name from one set to "".
        return default_value ? default_value : "";
    }
    return v;
}

bool cfg_is_set(char const* name) {
    std::string v;
    return lookup(name, &v);
}

bool cfg_user_ini_is_on(char const* name, bool default_value) {
    return cfg_is_on(name, default_value);
}

bool cfg_user_ini_is_on(int setting, bool default_value) {
    // Setting 7 is looked up as "user_setting_7".
    return cfg_user_ini_is_on(("user_setting_" + std::to_string(setting)).c_str(), default_value);
}

extern "C" bool cfg_dyn_is_on(char const* name, bool default_value) {
    return cfg_is_on(name, default_value);
}

extern "C" void cfg_dyn_get_int_value(char const* name, int* result, int default_value) {
    if (result != nullptr) {
        *result = cfg_get_int_value(name, default_value);
    }
}

extern "C" void cfg_dyn_get_value(char const* name, std::string* result) {
    if (result != nullptr) {
        *result = cfg_get_value(name, "");
    }
}
