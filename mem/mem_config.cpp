/*
 * Reads the memory manager's settings and holds the hooks through which the host program answers
 * its queries. A setting query goes first to a callback registered by a setter or found once by
 * name, and otherwise falls back to the process environment. mem_read_configuration gathers those
 * settings into one MEM_CONFIGURATION. mem_read_tessaly_ini_file then applies it once, under
 * mem_critical_section, to the globals below and to MEM_TRACKER's statics. mem_set_file reads
 * MEM_TRACKER::s_output_to_project_path, so its choice of folder follows the settings only after
 * they have been applied.
 */
#include "mem/mem_config.h"

#include "mem/mem_callstack.h"
#include "mem/mem_debug.h"
#include "mem/mem_export.h"
#include "mem/mem_own_heap.h"
#include "mem/mem_pgo.h"
#include "mem/mem_track.h"
#include "mem/mem_utils.h"
#include "suite/threads/thr.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Start-up values: mem_read_tessaly_ini_file overwrites each of these from the settings it reads.
bool mem_use_native_allocator = true;
bool mem_check_memory = true;
bool mem_dont_delete = false;
int mem_break_on_class_id = 0;
void* mem_break_on_address = nullptr;

namespace {

// Hooks filled by the setters below. While a hook is null, its query uses the environment or
// returns an empty value.
MEM_CFG_IS_ON_FUNC s_cfg_is_on = nullptr;
MEM_CFG_GET_INT_VALUE_FUNC s_cfg_get_int_value = nullptr;
MEM_CFG_GET_VALUE_FUNC s_cfg_get_value = nullptr;
MEM_MSG_LOCAL_VDEBUG_FUNC s_msg_local_vdebug = nullptr;
MEM_GEN_STRING_FUNC s_gen_get_tessaly_path = nullptr;
MEM_GEN_STRING_FUNC s_gen_get_db_dir_path_string = nullptr;
MEM_GEN_BOOL_FUNC s_gen_get_is_ui_process = nullptr;
MEM_GEN_STRING_FUNC s_gen_get_module_filename = nullptr;
MEM_GEN_CSTRING_FUNC s_gen_get_project_output_directory = nullptr;

// One-shot lookup of a settings-library function by name: the first query with an
// empty slot asks the process once; a miss leaves the environment in charge.
template <class FUNC> void look_up_once(FUNC* slot, bool* pending, char const* name) {
    if (*slot == nullptr && *pending) {
        *pending = false;
        *slot = reinterpret_cast<FUNC>(thr_drl_find_function(nullptr, name));
    }
}
// A lookup is tried at most once per slot, but a setter called later can still fill the slot.
bool s_is_on_lookup_pending = true;
bool s_get_int_value_lookup_pending = true;
bool s_get_value_lookup_pending = true;

// A null name counts as unset and never reaches getenv.
bool env_value(char const* name, char const** value) {
    *value = name != nullptr ? std::getenv(name) : nullptr;
    return *value != nullptr;
}

// A switch that is on when its setting says so, and also when the variable merely
// exists with no recognised off value.
bool is_on_or_present(char const* name) {
    return mem_cfg_is_on(name, std::getenv(name) != nullptr);
}

// Empty text yields null rather than an array holding only its terminator. Tokens are split at
// spaces, semicolons, both quote marks and commas.
char** string_array_or_null(MEM_STRING const& text) {
    return text.empty() ? nullptr : mem_get_cfg_string_array(text.c_str(), " ;'\",");
}

} // namespace

// ---- Callbacks ----

MEM_EXPORT void mem_set_cfg_is_on_callback(MEM_CFG_IS_ON_FUNC func) {
    s_cfg_is_on = func;
}
MEM_EXPORT void mem_set_cfg_get_int_value_callback(MEM_CFG_GET_INT_VALUE_FUNC func) {
    s_cfg_get_int_value = func;
}
MEM_EXPORT void mem_set_cfg_get_value_callback(MEM_CFG_GET_VALUE_FUNC func) {
    s_cfg_get_value = func;
}
MEM_EXPORT void mem_set_msg_local_vdebug_callback(MEM_MSG_LOCAL_VDEBUG_FUNC func) {
    s_msg_local_vdebug = func;
}
MEM_EXPORT void mem_set_gen_get_tessaly_path_callback(MEM_GEN_STRING_FUNC func) {
    s_gen_get_tessaly_path = func;
}
MEM_EXPORT void mem_set_gen_get_db_dir_path_string_callback(MEM_GEN_STRING_FUNC func) {
    s_gen_get_db_dir_path_string = func;
}
MEM_EXPORT void mem_set_gen_get_is_ui_process_callback(MEM_GEN_BOOL_FUNC func) {
    s_gen_get_is_ui_process = func;
}
MEM_EXPORT void mem_set_gen_get_module_filename_callback(MEM_GEN_STRING_FUNC func) {
    s_gen_get_module_filename = func;
}
MEM_EXPORT void mem_set_gen_get_project_output_directory_callback(MEM_GEN_CSTRING_FUNC func) {
    s_gen_get_project_output_directory = func;
}

// ---- Queries ----

MEM_EXPORT bool mem_env_is_on(char const* name, bool default_value) {
    // Only "on" and "off" in any case, or "1" and "0", are recognised. MEM_X=ON gives true;
    // MEM_X=yes gives default_value, as an unset variable does.
    char const* value;
    if (!env_value(name, &value)) {
        return default_value;
    }
    if (strcasecmp(value, "on") == 0 || std::strcmp(value, "1") == 0) {
        return true;
    }
    if (strcasecmp(value, "off") == 0 || std::strcmp(value, "0") == 0) {
        return false;
    }
    return default_value;
}

MEM_EXPORT int mem_env_get_int_value(char const* name, int default_value) {
    char const* value;
    // An empty value is caught here because strtol would parse it as 0 with nothing left over.
    if (!env_value(name, &value) || *value == '\0') {
        return default_value;
    }
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(value, &end, 10);
    // The whole text must be a decimal number that fits in 32 bits. "12" gives 12; "12abc" or "12
    // " gives the default. Leading blanks are skipped by strtol, so " 12" gives 12. The range
    // checks matter where long is 64 bits.
    if (*end != '\0' || errno == ERANGE || n < INT32_MIN || n > INT32_MAX) {
        return default_value;
    }
    return static_cast<int>(n);
}

MEM_EXPORT MEM_STRING mem_env_get_value(char const* name) {
    char const* value;
    // An unset variable and one set to an empty string both give an empty string.
    return env_value(name, &value) ? MEM_STRING(value) : MEM_STRING();
}

MEM_EXPORT bool mem_cfg_is_on(char const* name, bool default_value) {
    look_up_once(&s_cfg_is_on, &s_is_on_lookup_pending, "cfg_dyn_is_on");
    if (s_cfg_is_on != nullptr) {
        return s_cfg_is_on(name, default_value);
    }
    return mem_env_is_on(name, default_value);
}

MEM_EXPORT int mem_cfg_get_int_value(char const* name, int default_value) {
    look_up_once(&s_cfg_get_int_value, &s_get_int_value_lookup_pending, "cfg_dyn_get_int_value");
    if (s_cfg_get_int_value != nullptr) {
        // The result is whatever the callback leaves in `result`, which starts at 0.
        int result = 0;
        s_cfg_get_int_value(name, &result, default_value);
        return result;
    }
    return mem_env_get_int_value(name, default_value);
}

MEM_EXPORT MEM_STRING mem_cfg_get_value(char const* name) {
    look_up_once(&s_cfg_get_value, &s_get_value_lookup_pending, "cfg_dyn_get_value");
    if (s_cfg_get_value != nullptr) {
        std::string result;
        s_cfg_get_value(name, &result);
        // The length is passed, so the copy keeps any bytes after an embedded NUL.
        return MEM_STRING(result.c_str(), result.size());
    }
    return mem_env_get_value(name);
}

// Returns null in every case.
MEM_EXPORT void* mem_get_cfg_handle() {
    return nullptr;
}

MEM_EXPORT MEM_STRING mem_gen_get_tessaly_path() {
    return s_gen_get_tessaly_path ? MEM_STRING(s_gen_get_tessaly_path().c_str()) : MEM_STRING();
}
MEM_EXPORT MEM_STRING mem_gen_get_db_dir_path_string() {
    return s_gen_get_db_dir_path_string ? MEM_STRING(s_gen_get_db_dir_path_string().c_str())
                                        : MEM_STRING();
}
MEM_EXPORT MEM_STRING mem_gen_get_module_filename() {
    return s_gen_get_module_filename ? MEM_STRING(s_gen_get_module_filename().c_str())
                                     : MEM_STRING();
}
MEM_EXPORT bool mem_gen_get_is_ui_process() {
    return s_gen_get_is_ui_process ? s_gen_get_is_ui_process() : false;
}
MEM_EXPORT char const* mem_gen_get_project_output_directory() {
    char const* directory =
        s_gen_get_project_output_directory ? s_gen_get_project_output_directory() : nullptr;
    // A null from the callback becomes "", so callers such as mem_set_file can always dereference
    // the result.
    return directory != nullptr ? directory : "";
}

MEM_EXPORT bool mem_msg_local_vdebug(char const* tag, char const* format, va_list args) {
    if (s_msg_local_vdebug != nullptr) {
        return s_msg_local_vdebug(tag, format, args);
    }
    // Without a hook, the message is formatted and printed to standard output as "tag: text". This
    // path always reports success.
    MEM_STRING text;
    stl_vsprintf(&text, format, args);
    std::printf("%s: %s\n", tag, text.c_str());
    return true;
}

MEM_EXPORT bool mem_mem_msg_debug(char const* format, ...) {
    va_list args;
    va_start(args, format);
    bool result = mem_msg_local_vdebug("MEM", format, args);
    va_end(args);
    return result;
}

// ---- Lists ----

MEM_EXPORT char** mem_get_cfg_string_array(char const* text, char const* separators) {
    // First pass counts, second fills the one block.
    size_t tokens = 0;
    // Example: text "a;;bc" with separators ";" gives 2 tokens and 2+3 = 5 characters, each token
    // counting its terminator. The block then holds 3 pointers followed by "a\0bc\0". Runs of
    // separators yield no empty tokens.
    size_t characters = 0;
    for (char const* c = text; *c != '\0';) {
        size_t run = std::strcspn(c, separators);
        if (run > 0) {
            ++tokens;
            characters += run + 1;
            c += run;
        } else {
            ++c;
        }
    }
    size_t pointers = (tokens + 1) * sizeof(char*);
    auto** array = static_cast<char**>(
        mem_malloc_wrapper(pointers + characters, MEM_THUNK(MEM, char*), __FILE__));
    char* out = reinterpret_cast<char*>(array) + pointers;
    size_t index = 0;
    for (char const* c = text; *c != '\0';) {
        size_t run = std::strcspn(c, separators);
        if (run > 0) {
            array[index++] = out;
            std::memcpy(out, c, run);
            out[run] = '\0';
            out += run + 1;
            c += run;
        } else {
            ++c;
        }
    }
    // The null entry ends the list. Text with no tokens yields an array holding only this entry.
    array[index] = nullptr;
    return array;
}

// ---- Settings read at start-up ----

MEM_EXPORT MEM_CONFIGURATION mem_read_configuration(MEM_CONFIGURATION const& current) {
    MEM_CONFIGURATION c;
    // The current allocator seeds the choice, so a mem_type that is empty or unrecognised keeps
    // it.
    c.use_native_allocator = current.use_native_allocator;
    MEM_STRING type = mem_cfg_get_value("mem_type");
    if (strcasecmp(type.c_str(), "c_runtime") == 0) {
        c.use_native_allocator = true;
    } else if (strcasecmp(type.c_str(), "tessaly_memory_manager") == 0) {
        c.use_native_allocator = false;
    }
    c.output_to_project_path = mem_cfg_is_on("MEM_OUTPUT_TO_PROJECT_PATH", false);
    c.log_memory = mem_cfg_is_on("MEM_LOG_MEMORY", false);
    // Debug messages of the log are only ever on when the memory log itself is on.
    c.log_memory_debug_messages =
        c.log_memory && mem_cfg_is_on("MEM_LOG_MEMORY_DEBUG_MESSAGES", false);

    // When leak tracking is disabled, the three leak fields keep the values MEM_CONFIGURATION's
    // construction gives them.
    if (!mem_cfg_is_on("MEM_DISABLE_MEMORY_LEAK_TRACKING", false)) {
        c.print_leak_warnings = is_on_or_present("MEM_PRINT_LEAK_WARNINGS");
        if (is_on_or_present("MEM_LEAK_TRACKING_IN_TQ_MODE")) {
            c.leak_tracking_in_tq_mode = true;
            // The tq mode forces leak warnings on, even if MEM_PRINT_LEAK_WARNINGS is explicitly
            // off.
            c.print_leak_warnings = true;
        }
        c.ie_on_memory_leaks = is_on_or_present("MEM_IE_ON_MEMORY_LEAKS");
    }
    c.leak_disallow_exclusion_list = mem_cfg_is_on("MEM_LEAK_DISALLOW_EXCLUSION_LIST", false);

    c.track_memory = mem_cfg_is_on("MEM_TRACK_MEMORY", false) || c.log_memory;
    // Usage files are decided before leak warnings join in. With only MEM_PRINT_LEAK_WARNINGS set,
    // track_memory ends true but print_mem_usage_files stays false.
    c.print_mem_usage_files = c.track_memory;
    c.track_memory = c.track_memory || c.print_leak_warnings;

    c.check_memory = mem_cfg_is_on("MEM_CHECK_MEMORY", true);
    c.dont_delete = mem_cfg_is_on("MEM_DONT_DELETE", false);

    MEM_STRING include = mem_cfg_get_value("MEM_TRACK_CALLSTACK_INCLUDE_SUBSYSTEM_LIST");
    c.track_callstack_include_subsystem_list = string_array_or_null(include);
    if (!include.empty()) {
        // An include list turns call-stack tracking on only when memory tracking is on. Otherwise
        // the field keeps its constructed value.
        c.track_callstack = c.track_memory;
    }
    c.track_callstack_exclude_subsystem_list =
        string_array_or_null(mem_cfg_get_value("MEM_TRACK_CALLSTACK_EXCLUDE_SUBSYSTEM_LIST"));
    c.track_callstack_include_stl_allocators =
        mem_cfg_is_on("MEM_TRACK_CALLSTACK_INCLUDE_STL_ALLOCATORS", false);

    c.track_callstack_max_depth = mem_cfg_get_int_value("MEM_TRACK_CALLSTACK_MAX_DEPTH", 10);
    // A depth below 1, say 0, turns tracking off and is clamped to 1.
    if (c.track_callstack_max_depth < 1) {
        c.track_callstack = false;
        c.track_callstack_max_depth = 1;
    }
    c.track_callstack_max_reports = mem_cfg_get_int_value("MEM_TRACK_CALLSTACK_MAX_REPORTS", 10);
    // An explicit MEM_TRACK_CALLSTACK overrides everything above, including turning tracking back
    // on after a depth below 1 (at depth 1).
    c.track_callstack = mem_cfg_is_on("MEM_TRACK_CALLSTACK", c.track_callstack);

    MEM_STRING class_id = mem_cfg_get_value("MEM_BREAK_ON_CLASS_ID");
    if (!class_id.empty()) {
        // The text is not checked: "abc" becomes class id 0.
        c.break_on_class_id = static_cast<int>(std::strtol(class_id.c_str(), nullptr, 10));
    }
    MEM_STRING address = mem_cfg_get_value("MEM_BREAK_ON_ADDRESS");
    // Text that does not parse as a pointer leaves no break address.
    if (!address.empty() && std::sscanf(address.c_str(), "%p", &c.break_on_address) != 1) {
        c.break_on_address = nullptr;
    }
    c.pgo_debug = mem_cfg_is_on("debug_msg", false);
    return c;
}

MEM_EXPORT void mem_read_tessaly_ini_file() {
    MEM_LOCK lock(mem_critical_section);
    // Later calls return at once, so the tracker's settings and the address array are set only by
    // the first call.
    static bool s_read = false;
    if (s_read) {
        return;
    }
    s_read = true;
    MEM_CONFIGURATION current;
    current.use_native_allocator = mem_use_native_allocator;
    MEM_CONFIGURATION c = mem_read_configuration(current);

    // A request for the own heap falls back to the native allocator when that heap is not
    // available, and says so in a debug message.
    if (!c.use_native_allocator && !mem_own_heap_available()) {
        mem_mem_msg_debug("own heap not available");
        c.use_native_allocator = true;
    }
    mem_use_native_allocator = c.use_native_allocator;
    MEM_TRACKER::s_output_to_project_path = c.output_to_project_path;
    MEM_TRACKER::s_log_memory = c.log_memory;
    MEM_TRACKER::s_log_memory_debug_messages = c.log_memory_debug_messages;
    MEM_TRACKER::s_print_leak_warnings = c.print_leak_warnings;
    MEM_TRACKER::s_leak_tracking_in_tq_mode = c.leak_tracking_in_tq_mode;
    MEM_TRACKER::s_ie_on_memory_leaks = c.ie_on_memory_leaks;
    MEM_TRACKER::s_leak_disallow_exclusion_list = c.leak_disallow_exclusion_list;
    MEM_TRACKER::s_track_memory = c.track_memory;
    MEM_TRACKER::s_print_mem_usage_files = c.print_mem_usage_files;
    mem_check_memory = c.check_memory;
    mem_dont_delete = c.dont_delete;
    MEM_TRACKER::s_track_callstack = c.track_callstack;
    MEM_TRACKER::s_track_callstack_include_stl_allocators =
        c.track_callstack_include_stl_allocators;
    MEM_TRACKER::s_track_callstack_include_subsystem_list =
        c.track_callstack_include_subsystem_list;
    MEM_TRACKER::s_track_callstack_exclude_subsystem_list =
        c.track_callstack_exclude_subsystem_list;
    MEM_TRACKER::s_track_callstack_max_depth = c.track_callstack_max_depth;
    MEM_TRACKER::s_track_callstack_max_reports = c.track_callstack_max_reports;
    // The maps are large and only call-stack tracking fills them: a program
    // that does not track call stacks does not clear them at every start.
    if (c.track_callstack) {
        mem_create_callstack_maps();
    }
    // Allocated even when call-stack tracking is off. Its size is the clamped depth, at least 1,
    // plus room for the tracker's own frames.
    mem_track_callstack_address_array = static_cast<void**>(mem_internal_malloc(
        (static_cast<size_t>(c.track_callstack_max_depth) + MEM_CALLSTACK_OWN_FRAMES_ROOM) *
            sizeof(void*),
        __FILE__));
    mem_break_on_class_id = c.break_on_class_id;
    mem_break_on_address = c.break_on_address;
    mem_pgo_debug = c.pgo_debug;
}

// ---- Report file names ----

MEM_EXPORT void mem_set_file(char* buffer, char const* name) {
    MEM_LOCK lock(mem_critical_section);
    MEM_STRING path;
    char const* directory = mem_gen_get_project_output_directory();
    // Folder order: the project output directory when output to it is on and the directory is
    // known, then $TMP, then /tmp/. Example: TMP=/scratch, prefix "run1_", name "leaks.txt" gives
    // "/scratch/run1_leaks.txt".
    if (MEM_TRACKER::s_output_to_project_path && *directory != '\0') {
        path = directory;
        path += '/';
    } else if (char const* tmp = std::getenv("TMP")) {
        path = tmp;
        path += '/';
    } else {
        path = "/tmp/";
    }
    if (char const* prefix = std::getenv("TESSALY_MEM_TRACKER_LOGFILE_PREFIX")) {
        path += prefix;
    }
    path += name;
    // At most MEM_FILE_NAME_SIZE characters are copied, and the terminator is written one past
    // them. The buffer needs MEM_FILE_NAME_SIZE+1 bytes, and longer paths are cut short.
    std::strncpy(buffer, path.c_str(), MEM_FILE_NAME_SIZE);
    buffer[MEM_FILE_NAME_SIZE] = '\0';
}

// Each of these four only fills its own tracker file-name buffer through mem_set_file, so the
// folder follows the settings at the time of the call.
MEM_EXPORT void MEM_MANAGER::write_detailed_memory_usage_on_exit(char const* name) {
    mem_set_file(MEM_TRACKER::detailed_memory_usage_filename, name);
}
MEM_EXPORT void MEM_MANAGER::write_typeinfo_memory_usage_on_exit(char const* name) {
    mem_set_file(MEM_TRACKER::typeinfo_memory_usage_filename, name);
}
MEM_EXPORT void MEM_MANAGER::write_subsystem_memory_usage_on_exit(char const* name) {
    mem_set_file(MEM_TRACKER::subsystem_memory_usage_filename, name);
}
MEM_EXPORT void MEM_MANAGER::dump_memory_on_exit(char const* name) {
    mem_set_file(MEM_TRACKER::memory_dump_filename, name);
}
