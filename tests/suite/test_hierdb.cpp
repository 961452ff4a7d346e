// Reading a compiled design's hierarchy file, and the registry lending it.
#include "suite/dbmanagerui/dbmui.h"
#include "suite/general/gen.h"
#include "suite/hierdb/hdb.h"
#include "suite/messages/msg.h"

#include "tests/support/test_workspace.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {
// Shared document for the first tests. It holds a unit "core" in library "old" with no file, two
// IP_TOOL_NAME options in section 6 told apart only by their tip file, one option in section 2,
// and flag bits on both an instance and a file.
char const* const DESIGN = R"({
  "version": 1,
  "last_compilation_successful": false,
  "libraries": ["work", "ip"],
  "files": [{"path": "/p/top.v"}, {"path": "/p/ip/core.v", "tip": "core.tip", "flags": [8, 16]}],
  "design_units": [{"name": "top", "library": "work", "file": 0},
                   {"name": "core", "library": "ip", "file": 1},
                   {"name": "core", "library": "old"}],
  "sections": [{"number": 6, "string_options": [
                  {"name": "IP_TOOL_NAME", "value": "fifo", "tip": "a.tip"},
                  {"name": "IP_TOOL_VERSION", "value": "13.0", "tip": "a.tip"},
                  {"name": "IP_TOOL_NAME", "value": "pll", "tip": "b.tip"}]},
               {"number": 2, "string_options": [{"name": "IP_TOOL_NAME", "value": "x"}]}],
  "root": {"name": "top", "entity": "top", "library": "work", "children": [
    {"name": "u1", "entity": "core", "library": "ip", "flags": [1, 2],
     "string_options": [{"name": "IP_TOOL_NAME", "value": "fifo", "tip": "core.tip"}],
     "children": [{"name": "r", "schema": "macrofunction"}]},
    {"name": "u2", "entity": "top"}]}
})";

TEST(Hierdb, ReadsTheTreeUnitsFilesAndOptions) {
    // parse takes the document text and returns an owned hierarchy; the later tests show that
    // malformed text throws std::runtime_error instead of returning null.
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap = HDB_CMP_ACTION_PT_INSTANCE::parse(DESIGN);
    EXPECT_FALSE(cap->get_last_compilation_successful());
    // Instances are found by their full path, with the names from the root down joined by '|'.
    HDB_INSTANCE_NAME const* leaf = cap->get_instance_name("top|u1|r");
    ASSERT_NE(leaf, nullptr);
    // Depth counts from the root at 0, so top is 0, u1 is 1 and r is 2.
    EXPECT_EQ(leaf->depth, 2);
    HDB_INSTANCE_NAME const* u1 = leaf->parent;
    EXPECT_EQ(u1->full_name, "top|u1");
    // The flags list [1, 2] sets bits 1 and 2 and leaves bit 0 clear.
    EXPECT_TRUE(u1->test_flag(1) && u1->test_flag(2) && !u1->test_flag(0));
    ASSERT_EQ(u1->get_string_options().size(), 1u);
    EXPECT_EQ(u1->get_string_options()[0].value, "fifo");
    EXPECT_EQ(cap->get_root()->children.size(), 2u);
    EXPECT_EQ(cap->get_instance_name("u1"), nullptr); // full names only
    // No unit "core" is listed in "work", so the lookup falls back to the name alone and yields
    // the unit in "ip", which is listed before the one in "old".
    HDB_DESIGN_UNIT const* core = cap->find_design_unit("core", "work");
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->library, "ip");
    // A unit's file is an index into get_files(), so index 1 gives /p/ip/core.v.
    HDB_SOURCE_FILE const& file = cap->get_files()[core->file];
    // File flags use the same bit-number lists as instances: [8, 16] sets bits 8 and 16 only.
    EXPECT_TRUE(file.flags.test_flag(8) && file.flags.test_flag(16) && !file.flags.test_flag(5));
    EXPECT_EQ(file.tip_file, "core.tip");
    // Libraries keep the order in which the document lists them.
    EXPECT_EQ(cap->get_libraries(), (std::vector<std::string>{"work", "ip"}));
}

TEST(Hierdb, AccessorsOfInstancesUnitsFilesAndSections) {
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap = HDB_CMP_ACTION_PT_INSTANCE::parse(DESIGN);
    HDB_INSTANCE_NAME const* root = cap->get_root();
    HDB_INSTANCE_NAME const* u1 = cap->get_instance_name("top|u1");
    HDB_INSTANCE_NAME const* r = cap->get_instance_name("top|u1|r");
    // Numbered in reading order, from 1; children in order.
    EXPECT_EQ(root->get_name_id(), 1u);
    // Numbering runs depth first, so u1 takes 2, its child r takes 3, and u2 takes 4 only after
    // u1's subtree.
    EXPECT_EQ(r->get_name_id(), 3u);
    EXPECT_EQ(cap->get_instance_name("top|u2")->get_name_id(), 4u);
    ASSERT_EQ(root->get_children().size(), 2u);
    EXPECT_EQ(root->get_children()[0], u1);
    EXPECT_EQ(r->get_parent(), u1);
    EXPECT_EQ(r->get_depth(), 2);
    EXPECT_EQ(r->get_full_path(), "top|u1|r");
    // The short path drops the root's name, except for the root itself, which keeps its own.
    EXPECT_STREQ(r->get_short_path(), "u1|r");
    EXPECT_STREQ(root->get_short_path(), "top");
    EXPECT_EQ(u1->get_source_component(), "core");
    // The library is asked of the current name manager, a global accessor, rather than of cap.
    EXPECT_EQ(hdb_get_current_name_mgr()->get_iname_library(*u1), "ip");
    // Only r lists the "macrofunction" schema; u1 lists none.
    EXPECT_TRUE(r->get_schema().is_macrofunction());
    EXPECT_FALSE(u1->get_schema().is_macrofunction());
    std::string value;
    EXPECT_TRUE(u1->get_string_option("IP_TOOL_NAME", value));
    EXPECT_EQ(value, "fifo");
    // An instance's lookup sees only its own options; IP_TOOL_VERSION appears only in section 6,
    // not on u1.
    EXPECT_FALSE(u1->get_string_option("IP_TOOL_VERSION", value));

    // Units by name and library exactly, or by name alone; their files.
    HDB_DESIGN_UNIT const* in_old = cap->get_entity("core", "old");
    ASSERT_NE(in_old, nullptr);
    // The unit in "old" lists no file, so get_design_file returns null instead of indexing the
    // file list.
    EXPECT_EQ(cap->get_design_file(*in_old), nullptr);
    // With a library given, get_entity must match it exactly and does not fall back, unlike
    // find_design_unit("core", "work") above.
    EXPECT_EQ(cap->get_entity("core", "lib"), nullptr);
    // By name alone the match is the unit in "ip", which has file 1.
    HDB_DESIGN_UNIT const* any = cap->get_entity("core");
    ASSERT_NE(any, nullptr);
    HDB_SOURCE_FILE const* file = cap->get_design_file(*any);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->get_full_path(), "/p/ip/core.v");
    EXPECT_TRUE(file->get_argument(HDB_SOURCE_FILE::ARGUMENT_TIP, value));
    EXPECT_EQ(value, "core.tip");
    // /p/top.v lists no tip, so there is no TIP argument and value is left unused.
    EXPECT_FALSE(cap->get_design_file(*cap->get_entity("top"))
                     ->get_argument(HDB_SOURCE_FILE::ARGUMENT_TIP, value));

    // A variable's option of one section and IP settings file.
    HDB_STRING_OPTION const* option =
        cap->get_string_option(HDB_SECTION::IP_SETTINGS, "IP_TOOL_NAME", "b.tip");
    // The tip file picks between the two IP_TOOL_NAME entries of section 6: "b.tip" gives "pll",
    // not "fifo".
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->value, "pll");
    // A name that matches under a tip file with no entries still yields nothing.
    EXPECT_EQ(cap->get_string_option(HDB_SECTION::IP_SETTINGS, "IP_TOOL_NAME", "c.tip"), nullptr);
    // No section is numbered 3, so nothing matches even though the name and tip exist in section
    // 6.
    EXPECT_EQ(cap->get_string_option(3, "IP_TOOL_NAME", "a.tip"), nullptr);
}

TEST(Hierdb, EachDesignUnitKnowsItsPlaceAmongTheUnitsFromZero) {
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap = HDB_CMP_ACTION_PT_INSTANCE::parse(DESIGN);
    std::deque<HDB_DESIGN_UNIT> const& units = cap->get_design_units();
    ASSERT_EQ(units.size(), 3u);
    for (size_t at = 0; at < units.size(); ++at) {
        // Positions count from zero in list order and include the unit that has no file, so "core"
        // in "old" has position 2.
        EXPECT_EQ(units[at].position, at) << units[at].name << " in " << units[at].library;
    }
}

TEST(Hierdb, EachInstanceKnowsTheDesignUnitItsLibraryAndNameGive) {
    // Units of one name in two libraries, and a unit found by its name alone
    // when the instance's library has none of that name.
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap = HDB_CMP_ACTION_PT_INSTANCE::parse(R"({
      "version": 1,
      "design_units": [{"name": "top", "library": "work"},
                       {"name": "core", "library": "ip"},
                       {"name": "core", "library": "old"},
                       {"name": "fifo", "library": "ip"}],
      "root": {"name": "top", "entity": "top", "library": "work", "children": [
        {"name": "u_ip", "entity": "core", "library": "ip"},
        {"name": "u_old", "entity": "core", "library": "old"},
        {"name": "u_other", "entity": "core", "library": "lib"},
        {"name": "u_fifo", "entity": "fifo", "library": "work"},
        {"name": "u_none", "entity": "ram", "library": "ip"},
        {"name": "q"}]}})");
    // One row per instance: its full path and the name and library of the unit it should resolve
    // to.
    struct CASE {
        char const* instance;
        char const* name; // null: no unit
        char const* library;
    } const cases[] = {
        {"top", "top", "work"},       {"top|u_ip", "core", "ip"},
        {"top|u_old", "core", "old"}, {"top|u_other", "core", "ip"},
        {"top|u_fifo", "fifo", "ip"}, {"top|u_none", nullptr, nullptr},
        {"top|q", nullptr, nullptr},
    };
    for (CASE const& c : cases) {
        HDB_INSTANCE_NAME const* instance = cap->get_instance_name(c.instance);
        ASSERT_NE(instance, nullptr) << c.instance;
        // A copy of the instance, which is none of the hierarchy's own, has
        // the same unit.
        HDB_INSTANCE_NAME const copy = *instance;
        // The hierarchy's own instance and a copy made outside it are asked the same question and
        // must give the same unit.
        for (HDB_INSTANCE_NAME const* asked : {instance, &copy}) {
            HDB_DESIGN_UNIT const* unit = cap->get_design_unit(*asked);
            // get_design_unit must agree with a lookup by the instance's source component and
            // library.
            EXPECT_EQ(unit, cap->find_design_unit(instance->get_source_component(),
                                                  instance->get_library()))
                << c.instance;
            // u_none names a unit listed nowhere and q names no entity, so both resolve to null.
            if (c.name == nullptr) {
                EXPECT_EQ(unit, nullptr) << c.instance;
                continue;
            }
            ASSERT_NE(unit, nullptr) << c.instance;
            EXPECT_EQ(unit->name, c.name) << c.instance;
            EXPECT_EQ(unit->library, c.library) << c.instance;
        }
    }
    // An instance of another hierarchy is looked up by its names, not by the
    // position it carries from its own.
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> other = HDB_CMP_ACTION_PT_INSTANCE::parse(R"({
      "version": 1,
      "design_units": [{"name": "fifo", "library": "ip"}, {"name": "top", "library": "work"}],
      "root": {"name": "top", "entity": "top", "library": "work"}})");
    // In the other hierarchy top sits at position 1, where cap holds "core" in "ip"; finding top
    // in work shows that the lookup uses names.
    HDB_DESIGN_UNIT const* top = cap->get_design_unit(*other->get_root());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top, cap->find_design_unit("top", "work"));
}

// A tip file matches regardless of letter case, while an option name must match exactly; within a
// section, the later of two entries for the same name and file wins.
TEST(Hierdb, TheLastOptionOfAnIpSettingsFileWinsWhateverTheCaseOfItsName) {
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap = HDB_CMP_ACTION_PT_INSTANCE::parse(R"({
      "version": 1,
      "sections": [
        {"number": 6, "string_options": [
          {"name": "IP_TOOL_VERSION", "value": "12.0", "tip": "/p/ip/a.tip"},
          {"name": "IP_TOOL_VERSION", "value": "13.0", "tip": "/P/IP/A.TIP"},
          {"name": "IP_TOOL_NAME", "value": "fifo", "tip": "/p/ip/a.tip"}]},
        {"number": 5, "string_options": [
          {"name": "IP_TOOL_VERSION", "value": "14.0", "tip": "/p/ip/a.tip"}]},
        {"number": 6, "string_options": [
          {"name": "IP_TOOL_VERSION", "value": "", "tip": "/p/ip/b.tip"}]}]})");
    struct CASE {
        int section;
        char const* name;
        char const* tip;
        char const* value; // null: none
    } const cases[] = {
        {6, "IP_TOOL_VERSION", "/p/ip/a.tip", "13.0"},
        {6, "IP_TOOL_VERSION", "/p/Ip/A.tip", "13.0"},
        {5, "IP_TOOL_VERSION", "/P/ip/a.tip", "14.0"},
        {6, "IP_TOOL_NAME", "/p/ip/A.tip", "fifo"},
        {6, "IP_TOOL_VERSION", "/p/ip/b.tip", ""},
        {6, "IP_TOOL_ENV", "/p/ip/a.tip", nullptr},
        {6, "ip_tool_version", "/p/ip/a.tip", nullptr},
        {6, "IP_TOOL_VERSION", "/p/ip/a.ti", nullptr},
    };
    // Each row either expects no option or expects exactly the value given.
    for (CASE const& c : cases) {
        HDB_STRING_OPTION const* option = cap->get_string_option(c.section, c.name, c.tip);
        if (c.value == nullptr) {
            EXPECT_EQ(option, nullptr) << c.name << " " << c.tip;
        } else {
            ASSERT_NE(option, nullptr) << c.name << " " << c.tip;
            EXPECT_EQ(option->value, c.value) << c.name << " " << c.tip;
        }
    }
}

// The reader must not depend on member order; files are listed after the unit that indexes them,
// and every unknown member, however nested, is skipped.
TEST(Hierdb, MembersInAnyOrderAndUnknownMembersReadAlike) {
    // The members of DESIGN in another order (a design unit before the files
    // it names, an instance's name after its children), among members of
    // every kind that the reader does not know.
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap = HDB_CMP_ACTION_PT_INSTANCE::parse(R"({
      "root": {"children": [
          {"string_options": [{"tip": "core.tip", "value": "fifo", "name": "IP_TOOL_NAME"}],
           "flags": [2, 1], "library": "ip",
           "children": [{"schema": "macrofunction", "name": "r", "extra": [[{"a": 1}], {}]}],
           "entity": "core", "name": "u1"},
          {"entity": "top", "name": "u2", "notes": null}],
        "library": "work", "entity": "top", "name": "top", "size": 3.5},
      "generator": {"name": "c", "options": [true, false, "x", 1, {"deep": [[[]]]}]},
      "design_units": [{"file": 1, "library": "ip", "name": "core"},
                       {"name": "top", "library": "work", "file": 0},
                       {"library": "old", "name": "core"}],
      "sections": [{"string_options": [{"name": "IP_TOOL_NAME", "value": "pll", "tip": "b.tip"}],
                    "number": 6}],
      "files": [{"path": "/p/top.v"}, {"flags": [16, 8], "tip": "core.tip", "path": "/p/ip/core.v"}],
      "libraries": ["work", "ip"],
      "last_compilation_successful": false,
      "version": 1})");
    EXPECT_FALSE(cap->get_last_compilation_successful());
    std::vector<std::string> names;
    for (auto const& instance : cap->get_instances()) {
        names.push_back(std::to_string(instance->get_name_id()) + " " + instance->full_name + " " +
                        std::to_string(instance->depth) + " " + instance->get_source_component() +
                        " " + std::to_string(instance->flags.bits()));
    }
    // u1's flags [2, 1] give bits (1<<1)|(1<<2) = 6; r names no entity, so its source component is
    // empty, which leaves two spaces in its row.
    EXPECT_EQ(names, (std::vector<std::string>{"1 top 0 top 0", "2 top|u1 1 core 6",
                                               "3 top|u1|r 2  0", "4 top|u2 1 top 0"}));
    EXPECT_TRUE(cap->get_instance_name("top|u1|r")->get_schema().is_macrofunction());
    std::string value;
    EXPECT_TRUE(cap->get_instance_name("top|u1")->get_string_option("IP_TOOL_NAME", value));
    EXPECT_EQ(value, "fifo");
    HDB_DESIGN_UNIT const* core = cap->find_design_unit("core", "work");
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(cap->get_design_file(*core)->get_full_path(), "/p/ip/core.v");
    // Bits 8 and 16 give 256 + 65536 = 65792, whatever order the list gives them in.
    EXPECT_EQ(cap->get_design_file(*core)->get_flags().bits(), (1u << 8) | (1u << 16));
    EXPECT_EQ(cap->get_string_option(6, "IP_TOOL_NAME", "b.tip")->value, "pll");
    EXPECT_EQ(cap->get_libraries(), (std::vector<std::string>{"work", "ip"}));
}

// read_pdb reads <db folder>/<revision>.hier and resolves relative file names against the db
// folder's parent; absolute names stay as written.
TEST(Hierdb, RelativeFileNamesAreTakenFromTheProjectFolderWhateverTheCurrentFolder) {
    TEST_WORKSPACE workspace;
    std::string const project = workspace.path("p");
    std::filesystem::create_directories(project + "/db");
    std::filesystem::create_directories(workspace.path("elsewhere"));
    std::ofstream(project + "/db/rev.hier") << R"({"version": 1,
      "files": [{"path": "ip/core.v", "tip": "ip/../ip/core.tip"}, {"path": "/abs/top.v"},
                {"path": "../shared/lib.v"}],
      "sections": [{"number": 6, "string_options": [
                     {"name": "IP_TOOL_NAME", "value": "fifo", "tip": "IP/Core.tip"}]}],
      "root": {"name": "top", "string_options": [
                 {"name": "IP_TOOL_NAME", "value": "fifo", "tip": "ip/core.tip"}]}})";
    // getcwd fails with null if the path does not fit the buffer; the ASSERT then stops the test
    // before any chdir.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The test reads from an unrelated folder, so a name resolved against the current folder would
    // come out wrong.
    ASSERT_EQ(chdir(workspace.path("elsewhere").c_str()), 0);
    std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE> cap =
        HDB_CMP_ACTION_PT_INSTANCE::read_pdb(project + "/db", "rev", 0);
    // The folder is restored before any further ASSERT so that a failure cannot leave later tests
    // in the wrong folder.
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_NE(cap, nullptr);
    auto const& files = cap->get_files();
    ASSERT_EQ(files.size(), 3u);
    // "ip/core.v" becomes <project>/ip/core.v, and the tip's "ip/../ip" collapses to
    // <project>/ip/core.tip.
    EXPECT_EQ(files[0].get_full_path(), project + "/ip/core.v");
    EXPECT_EQ(files[0].tip_file, project + "/ip/core.tip");
    EXPECT_EQ(files[1].get_full_path(), "/abs/top.v");
    // "../shared/lib.v" climbs out of the project folder into the workspace.
    EXPECT_EQ(files[2].get_full_path(), workspace.path("shared/lib.v"));
    // The compiled IP settings name the same file (ignoring case).
    HDB_STRING_OPTION const* option =
        cap->get_string_option(HDB_SECTION::IP_SETTINGS, "IP_TOOL_NAME", files[0].tip_file);
    ASSERT_NE(option, nullptr);
    // The stored tip keeps the case it was written in; only the comparison ignores case.
    EXPECT_EQ(option->tip_file, project + "/IP/Core.tip");
    // Tip files in an instance's options are resolved against the project folder as well.
    EXPECT_EQ(cap->get_root()->get_string_options()[0].tip_file, project + "/ip/core.tip");
    // Parsed without a project folder, names stay as written.
    EXPECT_EQ(HDB_CMP_ACTION_PT_INSTANCE::parse(test_read_file(project + "/db/rev.hier"))
                  ->get_files()[0]
                  .get_full_path(),
              "ip/core.v");
}

// A document whose root has `levels` levels of instances below it.
std::string nested(int levels) {
    // For levels = 2 the result is {"version": 1, "root": {"name": "a", "children": [{"name": "a",
    // "children": [{"name": "leaf"}]}]}}, with the leaf at depth 2.
    std::string text = R"({"version": 1, "root": )";
    for (int i = 0; i < levels; ++i) {
        text += R"({"name": "a", "children": [)";
    }
    text += R"({"name": "leaf"})";
    for (int i = 0; i < levels; ++i) {
        text += "]}";
    }
    // Closes the outer document object.
    return text + "}";
}

TEST(Hierdb, ATreeTooDeepToWalkIsRefused) {
    // Far deeper than any design nests.
    try {
        // 100000 levels are refused with an error rather than walked.
        HDB_CMP_ACTION_PT_INSTANCE::parse(nested(100000));
        ADD_FAILURE() << "accepted";
    } catch (std::runtime_error const& error) {
        EXPECT_NE(std::string(error.what()).find("deeper than"), std::string::npos) << error.what();
    }
    // A tree exactly HDB_MAX_DEPTH levels deep is still read, so the limit is inclusive.
    EXPECT_NE(HDB_CMP_ACTION_PT_INSTANCE::parse(nested(HDB_MAX_DEPTH))->get_root(), nullptr);
}

// Each row pairs a document with a fragment that the error message must contain.
TEST(Hierdb, RefusesMalformedDocumentsWithAReason) {
    struct CASE {
        char const* text;
        char const* reason;
    } const cases[] = {
        {"", "parse"},
        {"[1]", "not an object"},
        {"{}", "no format version"},
        {R"({"version": 2})", "format version 2"},
        {R"({"version": 1, "last_compilation_successful": "yes"})", "true or false"},
        {R"({"version": 1, "root": {"name": "t", "flags": [32]}})", "bit number"},
        // Not wrapped to a small bit number.
        {R"({"version": 1, "root": {"name": "t", "flags": [4294967296]}})", "bit number"},
        {R"({"version": 1, "files": [{"path": "f", "flags": [4294967304]}]})", "bit number"},
        {R"({"version": 1, "sections": [{"string_options": []}]})", "no number"},
        // A number too large for any type is refused, not thrown past the reader.
        {R"({"version": 1e400})", "overflow"},
        {R"({"version": 1, "root": {"name": "t", "children": [{"name": "a"}, {"name": "a"}]}})",
         "listed twice"},
        {R"({"version": 1, "root": {"entity": "t"}})", "has no name"},
        {R"({"version": 1, "design_units": [{"name": "t", "file": 0}]})", "names no listed file"},
        {R"({"version": 1, "design_units": [{"name": "t", "file": -1}]})", "names no listed file"},
        {R"({"version": 1, "design_units": [{"name": "t", "file": 0.5}]})", "names no listed file"},
        // Checked once every file is known.
        {R"({"design_units": [{"file": 1}], "files": [{"path": "a"}], "version": 1})",
         "names no listed file"},
        {R"({"version": 1, "root": {"name": "t", "children": {"name": "a"}}})",
         "\"children\" is not a list"},
        {R"({"version": 1, "root": {"name": "t", "children": ["a"]}})", "not an object"},
        {R"({"version": 1, "root": {"name": "t", "entity": 7}})", "\"entity\" is not a text"},
        {R"({"version": 1, "files": {"path": "a"}})", "\"files\" is not a list"},
        {R"({"version": 1, "files": [{"path": ["a"]}]})", "\"path\" is not a text"},
        {R"({"version": 1, "libraries": [null]})", "a library is not a text"},
        {R"({"version": 1, "sections": [{"number": -1}]})", "no number"},
        {R"({"version": 1, "sections": [{"number": 6, "string_options": [3]}]})",
         "a string option is not an object"},
        // A member given twice would leave it unclear which one holds.
        {R"({"version": 1, "root": {"name": "a"}, "root": {"name": "b"}})", "given twice"},
        {R"({"version": 1, "root": {"name": "a", "name": "b"}})", "given twice"},
        {R"({"version": 1, "version": 1})", "given twice"},
        // Nothing may follow the document.
        {R"({"version": 1} {})", "parse"},
    };
    // Each document must throw std::runtime_error; any other exception type escapes and fails the
    // test.
    for (CASE const& c : cases) {
        try {
            HDB_CMP_ACTION_PT_INSTANCE::parse(c.text);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (std::runtime_error const& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
                << c.text << ": " << error.what();
        }
    }
}

// The registry reads the active revision's hierarchy from the project's db folder and counts the
// copies it has lent.
TEST(Hierdb, TheRegistryLendsTheOpenRevisionsHierarchy) {
    TEST_WORKSPACE workspace;
    std::string project = workspace.path("p");
    std::filesystem::create_directories(project + "/db");
    std::ofstream(project + "/db/rev.hier") << DESIGN;
    DBMUI_MANAGER* dbmui = DBMUI_MANAGER::get_dbmui_manager(0);
    std::string revision;
    // The hook captures revision by reference, so later assignments change which revision the
    // registry sees.
    dbmui_set_active_revision_hook([&revision] { return revision; });
    // The project path is set with a trailing slash; the db folder is reported as <project>/db.
    gen_set_project_dir_path((project + "/").c_str());
    EXPECT_EQ(gen_get_db_dir_full_name(), project + "/db");

    // While the revision is empty, nothing is lent.
    EXPECT_EQ(dbmui->get_hdb_cmp_action_pt_instance("t", 0, false, nullptr),
              nullptr); // no revision
    revision = "rev";
    HDB_CMP_ACTION_PT_INSTANCE* cap = dbmui->get_hdb_cmp_action_pt_instance("t", 0, false, nullptr);
    ASSERT_NE(cap, nullptr);
    EXPECT_NE(cap->get_instance_name("top|u1"), nullptr);
    // Each successful loan raises the lent count.
    EXPECT_EQ(dbmui->get_lent_count(), 1);
    // Returning the loan nulls the caller's pointer and lowers the count back to 0.
    dbmui->unget_hdb_cmp_action_pt_instance(&cap, "t");
    EXPECT_EQ(cap, nullptr);
    EXPECT_EQ(dbmui->get_lent_count(), 0);

    // The log is cleared so that only the warning from the next lookup is counted.
    msg_log_clear();
    revision = "other"; // no file: none lent, a warning names the file
    EXPECT_EQ(dbmui->get_hdb_cmp_action_pt_instance("t", 0, false, nullptr), nullptr);
    std::vector<MSG_LOG_ENTRY> log = msg_log_entries();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].severity, 'W');
    // The warning names the path it tried, <project>/db/other.hier.
    EXPECT_NE(log[0].text.find(project + "/db/other.hier"), std::string::npos) << log[0].text;

    // The hook and the project path are global, so both are reset for the tests that follow.
    dbmui_set_active_revision_hook(nullptr);
    gen_set_project_dir_path("");
}
} // namespace
