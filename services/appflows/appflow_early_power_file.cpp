// Flow 28: the early power estimator's input file of the active revision.
#include "services/appflows/appflows.h"

#include "acf_manager.h"
#include "suite/fileio/fio.h"

#include <utility>

namespace {

// Sets the message to the prefixed reason and returns false, so each refusal ends the flow in a
// single return.
bool refuse(std::string* message, std::string const& why) {
    *message = "Can't write the early power estimation file: " + why;
    return false;
}

// A comma-separated field: in double quotes, inner ones doubled.
std::string csv_field(std::string const& text) {
    std::string field = "\"";
    for (char c : text) {
        // Each inner double quote is doubled, so a"b is written as "a""b" and any comma inside a
        // value stays within its field.
        field += c == '"' ? "\"\"" : std::string(1, c);
    }
    return field + "\"";
}

std::string content(std::vector<std::pair<std::string, std::string>> const& rows, bool csv) {
    std::string text;
    for (auto const& row : rows) {
        // Each row becomes a "Label: value" line, or in CSV two quoted fields, such as
        // "Device","X".
        text += csv ? csv_field(row.first) + "," + csv_field(row.second) + "\n"
                    : row.first + ": " + row.second + "\n";
    }
    return text;
}

} // namespace

bool appflow_write_early_power_file(std::vector<std::string> const& arguments,
                                    std::string* message) {
    if (arguments.size() != 1 || arguments[0].empty()) {
        return refuse(message, "expected one file name");
    }
    std::string const& name = arguments[0];
    // A slash, "." or ".." would name a folder or a path into another folder, not a plain file in
    // the project folder.
    if (name.find('/') != std::string::npos || name == "." || name == "..") {
        return refuse(message, name + " is not a file name");
    }
    ACF_MANAGER* acf_mgr = ACF_MANAGER::get_acf_manager();
    if (!acf_mgr->is_project_open()) {
        return refuse(message, "no project is open");
    }
    // A null top-level entity becomes an empty value, since a null pointer cannot make a
    // std::string.
    char const* top = acf_mgr->get_top_level_entity_name();
    std::vector<std::pair<std::string, std::string>> const rows = {
        {"Revision", acf_mgr->get_active_revision_name()},
        {"Family", acf_get_global_setting_text(ACF_VARIABLE_TYPE_FAMILY)},
        {"Device", acf_get_global_setting_text(ACF_VARIABLE_TYPE_DEVICE)},
        {"Top-level entity", top != nullptr ? top : ""},
    };
    FIO_PATH file(acf_mgr->get_project_path(), name);
    std::string why;
    // Only the ".csv" extension selects the quoted form; any other name gets the label form.
    if (!FIO_FILE_SYSTEM::save_file(file, content(rows, file.extension() == ".csv"), &why)) {
        return refuse(message, file.path() + ": " + why);
    }
    *message = "Wrote early power estimation file " + file.path();
    return true;
}
