// The registered classes a script can declare (their own handler gives script messages or natives), in the
// engine and game areas from rendering to navigation, each declared by some script of the built demo data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <span>
#include <string>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"

class eApplication;
// The whole game is linked for its class records; no application runs.
eApplication* createGameApplication() { return nullptr; }

namespace {
namespace fs = std::filesystem;

// The area of each source folder, from rendering (4) to navigation and AI groups (15); the longest prefix wins.
const std::map<std::string, int> FOLDER_AREAS = {
    {"engine/render", 4},  {"engine/app", 5},    {"engine/input", 5},  {"engine/script", 6}, {"engine/physics", 7},
    {"engine/gadgets", 8}, {"engine/sound", 9},  {"engine/movie", 9},  {"framework", 10},    {"session", 10},
    {"ui", 10},            {"camera", 11},       {"hero", 12},         {"combat", 12},       {"effects", 13},
    {"net", 14},           {"match", 14},        {"engine/navi", 15},
};

// Script-facing classes that no demo script declares, with the reason.
struct LeftOut {
  const char* name;
  const char* reason;
};
const LeftOut TOOLS_ONLY[] = {
    {"eCameraTarget", "the base of the follow and snow cameras: the game camera drives only a camera controller, so a "
                      "target of its own is never read; every demo hero's follow camera is one"},
};
// Objects the game itself makes and owns, which a script reaches by name and never declares.
const LeftOut MADE_BY_THE_GAME[] = {
    {"Key", "the start-up static gadget of the key states"},
    {"eMeshInstanceMgr", "the start-up static gadget of the mesh instances"},
    {"eMusicManager", "the start-up static gadget of the music tracks"},
    {"eNaviWorld", "the start-up static gadget of the navigation meshes"},
    {"eAutosaver", "the start-up static gadget of the autosave"},
    {"eSlowMotionCtrl", "the start-up static gadget of the slow motion"},
    {"eObjectThrowerPool", "the start-up static gadget of the throwers"},
    {"eUIManager", "the start-up static gadget of the HUD"},
    {"eHOF", "the start-up static gadget of the hall of fame"},
    {"eLevelList", "the level list singleton"},
    {"eMPGame", "the split-screen game singleton"},
    {"eGameCamera", "each player's game camera, made by the level start"},
    {"eNaviMesh", "read from the level's navigation file"},
};

struct Row {
  const char* id;
  const char* name;
};
const Row ROWS[] = {
#define E_CLASS_ROW(id, name, uid, base, kind, handler) {#id, name},
#include "core/lang/ClassTable.inc"
#undef E_CLASS_ROW
};

// The names of the statuses, messages, events, listeners and natives a class handler declares.
class NameCollector : public eEnumMsg {
 public:
  std::set<std::string> names;
  void enumStatus(const char* n, const eTypeInfo*) override { names.insert(n); }
  void enumMessage(const char* n, const eTypeInfo*) override { names.insert(n); }
  void enumEvent(const char* n, const eTypeInfo*) override { names.insert(n); }
  void enumSimpleProc(const char* n, eSimpleProc, const eTypeInfo*, uint32_t) override { names.insert(n); }
  void enumStackProc(const char* n, eStackProc, const eTypeInfo*, uint32_t) override { names.insert(n); }
  void enumListener(const char* n, int (*)(eObject*, eMsg*), const eTypeInfo*) override { names.insert(n); }
};

std::set<std::string> declaredNames(const eTypeInfo* record) {
  NameCollector collector;
  if (eClassHandler handler = record ? record->classHandler() : nullptr) handler(nullptr, &collector);
  return collector.names;
}

// Script-facing: its handler declares a name its base's does not.
bool isScriptFacing(const eTypeInfo* record) {
  const std::set<std::string> own = declaredNames(record);
  const std::set<std::string> inherited = declaredNames(record->base);
  for (const std::string& name : own)
    if (!inherited.count(name)) return true;
  return false;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The area of each row, from the source folder that binds it.
std::map<std::string, int> rowAreas() {
  const std::regex binding(R"(E_IMPLEMENT_TABLE_(?:CLASS|ABSTRACT)\((\w+),\s*(\w+)|eClassBinder \w+\((\w+)::staticTypeInfo)");
  std::map<std::string, int> areas;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(PAMMARO_SOURCE_DIR)) {
    if (entry.path().extension() != ".cpp") continue;
    const std::string folder = fs::relative(entry.path().parent_path(), PAMMARO_SOURCE_DIR).generic_string() + "/";
    int area = 0;
    size_t matched = 0;
    for (const auto& [prefix, a] : FOLDER_AREAS)
      if (folder.compare(0, prefix.size() + 1, prefix + "/") == 0 && prefix.size() > matched) {
        area = a;
        matched = prefix.size();
      }
    if (!area) continue;
    const std::string text = readFile(entry.path());
    for (std::sregex_iterator m(text.begin(), text.end(), binding), end; m != end; ++m)
      areas[(*m)[2].matched ? (*m)[2].str() : (*m)[3].str()] = area;
  }
  return areas;
}

// Every script of the built demo data, the ones the data builder writes among them.
std::string demoScripts() {
  std::string all;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(PAMMARO_MEDIA_DIR))
    if (entry.is_regular_file() && entry.path().extension() == ".def") all += readFile(entry.path()) + "\n";
  return all;
}

// The level archives the demo ships, which hold the nodes a level maker places.
std::string demoLevels() {
  std::string all;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(PAMMARO_MEDIA_DIR) / "build"))
    if (entry.is_regular_file() && entry.path().extension() == ".ar") all += readFile(entry.path());
  return all;
}

// A script's own class is an Actor; gadgets and nodes are declared by their class names.
bool declares(const std::string& scripts, const std::string& name) {
  if (name == "Actor") return std::regex_search(scripts, std::regex(R"(\bactor\s+\w+)"));
  const std::regex declaration("\\b(gadget|node|extends)\\s+" + std::regex_replace(name, std::regex(R"([<>])"), "\\$&") +
                               "\\b");
  return std::regex_search(scripts, declaration);
}

// A node that is no gadget counts as used when a level archive holds one: archives store an object as its uid.
bool placedInLevel(const std::string& levels, const eTypeInfo* record) {
  static const eTypeInfo* gadget = eTypeInfo::findByName("Gadget");
  if (record->uid == eTypeInfo::NO_UID || (gadget && record->isKindOf(gadget))) return false;
  char uid[4];
  for (int i = 0; i < 4; ++i) uid[i] = char((record->uid >> (8 * i)) & 0xFF);
  return levels.find(std::string(uid, 4)) != std::string::npos;
}

struct Census {
  std::map<std::string, int> missing;  // class -> area
  std::set<std::string> scriptFacing;
  std::set<std::string> declared;
};

Census takeCensus() {
  const std::map<std::string, int> areas = rowAreas();
  const std::string scripts = demoScripts();
  const std::string levels = demoLevels();
  Census census;
  for (const Row& row : ROWS) {
    const auto area = areas.find(row.id);
    if (area == areas.end()) continue;
    const eTypeInfo* record = eTypeInfo::findByName(row.name);
    if (!record || record->flags != eTypeInfo::CLASS || !record->create || !isScriptFacing(record)) continue;
    census.scriptFacing.insert(row.name);
    if (declares(scripts, row.name) || placedInLevel(levels, record))
      census.declared.insert(row.name);
    else
      census.missing[row.name] = area->second;
  }
  return census;
}
}  // namespace

TEST(DemoClasses, EveryScriptFacingClassIsDeclaredByADemoScriptOrListedAsToolsOnly) {
  Census census = takeCensus();
  ASSERT_GT(census.scriptFacing.size(), 100u) << "the census found too few script-facing classes";
  for (const auto& table : {std::span<const LeftOut>(TOOLS_ONLY), std::span<const LeftOut>(MADE_BY_THE_GAME)})
    for (const LeftOut& left : table) {
      EXPECT_TRUE(census.scriptFacing.count(left.name)) << left.name << " is listed as left out but is no script-facing class";
      EXPECT_FALSE(census.declared.count(left.name)) << left.name << " is listed as left out but a demo script declares it";
      census.missing.erase(left.name);
    }
  std::string list;
  for (const auto& [name, area] : census.missing) list += "  " + std::to_string(area) + " " + name + "\n";
  EXPECT_TRUE(census.missing.empty()) << census.missing.size() << " script-facing classes in no demo script:\n" << list;
}
