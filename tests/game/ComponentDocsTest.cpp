// docs/components.md lists every component type a scene file may name, with its
// designer fields, their kinds, allowed values and defaults, and its operations
// callable by name.
// It is generated from the registry, and this test keeps it current: when a field
// changes, it fails and says how to write the file again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "game/GameTypes.h"

namespace {

std::string cell(std::string s) {
    // A bare pipe would end the table cell. Each one grows to two characters, so the search goes
    // on two places later; one place later it would find the same pipe again and never end. In
    // "a|b" the pipe is at 1 and the next search starts at 3.
    for (size_t i = 0; (i = s.find('|', i)) != std::string::npos; i += 2) s.replace(i, 1, "\\|");
    return s;
}

void describeTypes(std::ostringstream& out, const eng::ComponentRegistry& registry) {
    for (const eng::TypeInfo* t : registry.all()) {
        out << "### " << t->name << "\n\n";
        if (t->base) out << "Builds on `" << t->base->name << "`.\n\n";
        if (!t->create) out << "Abstract: scene files use the types built on it.\n\n";
        if (!t->fields.empty()) {
            // Defaults are read from a newly made component, so they are what the constructor
            // leaves. A type without a create function has none to read, and its default column
            // stays empty.
            std::unique_ptr<eng::Component> fresh = t->create ? t->create() : nullptr;
            out << "| field | kind | default |\n|---|---|---|\n";
            std::string caption;
            for (const eng::FieldInfo& f : t->fields) {
                // A heading row is written only when the caption changes. A field with an empty
                // caption writes none and stays under the last heading.
                if (!f.caption.empty() && f.caption != caption) {
                    caption = f.caption;
                    out << "| **" << cell(caption) << "** | | |\n";
                }
                std::string def = fresh ? f.write(*fresh).dump() : "";
                // Text of 60 bytes stays whole; 61 become 57 and three dots. The cut comes before
                // the pipes are escaped, so it can't part a backslash from its pipe.
                if (def.size() > 60) def = def.substr(0, 57) + "...";
                std::string kind = f.typeName;
                if (f.rule.ranged()) kind += ", " + f.rule.describe();
                if (f.rule.assetName) kind += ", a file name (no folders)";
                out << "| `" << f.name << "` | " << cell(kind) << " | "
                    << (def.empty() ? "" : "`" + cell(def) + "`") << " |\n";
            }
            out << "\n";
        }
        if (!t->ops.empty() || !t->routines.empty()) {
            out << "Operations by name:";
            // Shared by both loops: a space before the first name, commas after it, also when
            // there are only routines.
            const char* sep = " ";
            for (auto& [name, op] : t->ops) {
                out << sep << "`" << name << (op.takesArgument ? "(arg)" : "") << "`";
                sep = ", ";
            }
            for (auto& [name, r] : t->routines) {
                out << sep << "`" << name << "` (sequence)";
                sep = ", ";
            }
            out << ".\n\n";
        }
    }
}

std::string componentReference() {
    // Two registries, so that the engine's and the game's types each get their own section.
    eng::ComponentRegistry engineTypes, gameTypes;
    eng::registerEngineTypes(engineTypes);
    game::registerGameTypes(gameTypes);
    std::ostringstream out;
    out << "# Component reference\n\n"
           "Every component type a scene or template file may name (`\"type\": ...`), with its\n"
           "designer fields, their kinds (as levels.md names them) with the values allowed, and\n"
           "the values a component has when the file leaves a field out. A value outside its\n"
           "range stops the load with the file and the pointer; for vectors, colours and lists\n"
           "the range is of every entry. Choices are written by name (any case) or number.\n"
           "References are object paths (see levels.md); template references name a file in\n"
           "`assets/templates/`. Operations by name can be bound from files (button clicks)\n"
           "and are used by delayed calls.\n\n"
           "This file is generated from the code. After changing a component, write it again\n"
           "with `WS_UPDATE_DOCS=1 build/debug/tests/test_game "
           "--gtest_filter='ComponentDocs.*'`.\n\n"
           "## Engine components\n\n";
    describeTypes(out, engineTypes);
    out << "## Game components\n\n";
    describeTypes(out, gameTypes);
    return out.str();
}

TEST(ComponentDocs, ReferenceMatchesTheRegistry) {
    const std::string path = std::string(WS_SOURCE_DIR) + "/docs/components.md";
    const std::string now = componentReference();
    // Being set is enough, whatever the value. The skip ends the test here, so a run that writes
    // the file doesn't pass as a comparison.
    if (std::getenv("WS_UPDATE_DOCS")) {
        std::ofstream(path) << now;
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path);
    std::stringstream on;
    on << in.rdbuf();
    // Compared byte for byte, so the order in which the registry lists types matters too. A file
    // that can't be read gives an empty string and fails here as well.
    EXPECT_EQ(on.str(), now) << path << " is out of date; write it again with\n"
                             << "  WS_UPDATE_DOCS=1 build/debug/tests/test_game "
                                "--gtest_filter='ComponentDocs.*'";
}

}  // namespace
