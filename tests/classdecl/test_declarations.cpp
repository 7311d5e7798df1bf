// The script interfaces of the built classes: what each class declares on "enum", in order and with its
// payload classes and signature codes, and a compiled use of every declared message and native method.
#include <gmock/gmock.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "compiler/CompilerTestUtil.h"
#include "core/lang/EnumMsg.h"
#include "engine/script/compiler/Features.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/vm/ScriptApi.h"

namespace {
using Declarations = std::vector<std::string>;

// Every declaration as one line: kind, name, payload class or signature code.
class RecordingEnumMsg : public eEnumMsg {
 public:
  // Lines stand in the order the handlers report them, and the tests compare whole vectors, so a
  // moved declaration fails as surely as a lost one.
  Declarations lines;

  void enumStatus(const char* name, const eTypeInfo* paramClass) override { add("status", name, paramClass); }
  void enumMessage(const char* name, const eTypeInfo* paramClass) override { add("msg", name, paramClass); }
  void enumEvent(const char* name, const eTypeInfo* paramClass) override { add("event", name, paramClass); }
  // The procedure pointer and its type stay out of the line. The signature is written as the plain
  // decimal number it arrives as, so "native getAlpha 6" is the whole record of that method.
  void enumSimpleProc(const char* name, eSimpleProc, const eTypeInfo*, uint32_t signature) override {
    lines.push_back(std::string("native ") + name + " " + std::to_string(signature));
  }
  void enumStackProc(const char* name, eStackProc, const eTypeInfo*, uint32_t signature) override {
    lines.push_back(std::string("stack ") + name + " " + std::to_string(signature));
  }

 private:
  // A null payload class leaves the bare name. Overloads of one message therefore stay apart: "msg
  // play" and "msg play(eFloat)" are two different lines.
  void add(const char* kind, const char* name, const eTypeInfo* paramClass) {
    std::string line = std::string(kind) + " " + name;
    if (paramClass) line += std::string("(") + paramClass->name + ")";
    lines.push_back(line);
  }
};

// Looks the class up by name and calls its handler directly with a recording message. A class that
// is not registered, or has no handler, gives one marker line, so the comparison fails with a
// readable text instead of a null dereference.
Declarations declarationsOf(const char* className) {
  const eTypeInfo* record = eTypeInfo::findByName(className);
  if (!record || !record->classHandler()) return {"<no handler>"};
  RecordingEnumMsg msg;
  // The recorder lives on the stack. This reference is taken and not given back, so a handler that
  // takes and drops one of its own still leaves the count above zero.
  msg.ref();
  // No object is passed, because the enumeration describes the class and not an instance.
  record->classHandler()(nullptr, &msg);
  return msg.lines;
}

// Own declarations come first and the inherited ones follow, which is the order the handlers are
// expected to report. The left list is a copy, so the constants below stay unchanged.
Declarations operator+(Declarations own, const Declarations& inherited) {
  own.insert(own.end(), inherited.begin(), inherited.end());
  return own;
}

const Declarations NODE = {
    "msg show", "msg hide", "msg enable", "msg disable", "msg disableForever",
    "native setAlpha 151", "native getAlpha 6", "native getName 13", "native setName 326", "native detach 1",
    "native getParent 8",
};
// Constants in one source file are initialised in the order they are written, so a list that ends
// in another one must stand below it. GROUP would get an empty tail if it were moved above NODE.
const Declarations GROUP = Declarations{
    "msg detachChild(eString2)", "msg detachChild(eNode)", "msg findAndDetachChild(eString2)", "msg reattachMe",
    "msg reattachAsFirst", "native attachChild1 201", "native numChildren 5", "native getIthChild 133",
} + NODE;
const Declarations TRANSFORM = Declarations{
    "stack setPosP 476", "stack setRotQ 551", "native setSclF 151", "stack getPos 19", "stack getRot 22",
    "native getScl 6", "stack getWorldPos 19", "stack getWorldRot 22", "native getWorldScl 6",
} + GROUP;
// A message that accepts several payload classes has one line for each of them, as play has three
// and setRate has two.
const Declarations PIVOT = Declarations{
    "msg play", "msg play(eFloat)", "msg play(eString2)", "msg pause", "msg resume", "msg restart",
    "msg setPos(eTransform)", "msg setRot(eTransform)", "msg setScl(eFloat)", "msg setRotZ(eFloat)",
    "msg setInitialPosRot(eTransform)",
    "native getRotZ 6", "native numTracks 5", "native isAtEndOfTrack 2", "native setOuterTime 151",
    "native restartOuterAnim 1", "native pauseOuterAnim 1", "native resumeOuterAnim 1",
    "msg setCtrlBlendEnabled", "msg setCtrlBlendDisabled", "msg disableRelativeCtrl", "msg enableRelativeCtrl",
    "msg enableSRPInheritance", "msg disableSRPInheritance", "msg enableAnimInheritance",
    "msg disableAnimInheritance",
    "stack setInitialPos 476", "stack setInitialRot 551", "native setInitialScl 151", "stack getInitialPos 19",
    "stack getInitialRot 22", "native getInitialScl 6",
    "msg setRate(eFloatPair)", "msg setRate(eFloat)",
} + TRANSFORM;
}  // namespace

// An expected list that is just a base's list, such as PIVOT for eScene, states that the class
// adds nothing of its own. A new declaration in a base must be entered once, in that base's list,
// and reaches the derived classes through operator+.
TEST(ScriptDeclarations, EachClassDeclaresItsInterfaceThenItsBaseHandlers) {
  const struct {
    const char* className;
    Declarations expected;
  } cases[] = {
      {"eNode", NODE},
      {"eGroup", GROUP},
      {"eTransform", TRANSFORM},
      {"ePivot", PIVOT},
      {"eScene", PIVOT},
      {"eObserver", TRANSFORM},
      {"eProxy", TRANSFORM},
      {"eMultiTransform", GROUP},
      {"eEnvironment", Declarations{"msg setEmissiveColor(eFloat)"} + GROUP},
      {"eBoxZone", Declarations{"msg execEnterActions", "msg execLeaveActions", "msg emptyInsideInfo",
                                "msg setActorClass(eString2)"} + NODE},
      {"eTriMesh", NODE},
      {"eOmniLight", Declarations{"stack setPosition 476"} + NODE},
      {"eModelProxy", Declarations{"msg setModel(eString2)", "native setSndEmiterAttenuation 151"} + NODE},
      {"Actor", Declarations{"msg sleep", "msg awake", "msg setLocalPos(eFloatTriple)", "native getOwner 9",
                             "native setDegradationDist 151", "native getDegradationDist 6",
                             "native setNoDegradation 1", "native enableTwoSidedAlphaDrawing 1"} + PIVOT},
  };
  for (const auto& c : cases) EXPECT_EQ(declarationsOf(c.className), c.expected) << c.className;
}

namespace {
// A script expression of the type, for an argument of a native method; empty when the test has none.
std::string argumentOf(int type) {
  // The names returned here must match the variables and nodes that the generated source declares:
  // _w, _p, _v, _q, anyNode and anyGadget. An actor argument needs no declaration, because "me" is
  // the generated actor itself.
  switch (type) {
    case TYPE_BOOL: return "true";
    case TYPE_INT: return "1";
    case TYPE_FLOAT: return "1.5";
    case TYPE_STR: return "\"a\"";
    case TYPE_WSTR: return "_w";
    case TYPE_NODE: return "anyNode";
    case TYPE_ACTOR: return "me";
    case TYPE_GADGET: return "anyGadget";
    case TYPE_PT3F: return "_p";
    case TYPE_VEC3F: return "_v";
    case TYPE_QUATF: return "_q";
    default: return "";
  }
}

// The class of a use: its declarations and the call of every message and native method of the class.
struct ClassUse {
  std::string declarations;
  std::string calls;
  // Names of declarations for which no argument could be made, each with a leading space. It must
  // be empty for the class to pass.
  std::string unsupported;
};

// Turns the features of a class into script text: one call line for each message and native
// method, plus the declarations those calls refer to. The feature list is owned here and freed on
// return.
ClassUse useOf(const eTypeInfo* record) {
  std::unique_ptr<FeatureList> features(extractFeatures(record));
  ClassUse use;
  // The generated class is an actor already, so for Actor the calls go to "me" and no target is
  // declared. Gadgets are declared without a path, while nodes get the path ".".
  const bool isActor = record == Actor::staticTypeInfo();
  const char* target = isActor ? "me" : "target";
  if (!isActor)
    use.declarations = std::string(record->isKindOf(Gadget::staticTypeInfo()) ? "gadget " : "node ") +
                       record->name + (record->isKindOf(Gadget::staticTypeInfo()) ? " target\n" : " target(\".\")\n");
  // Keyed by payload class, so two messages that take the same class share one declared variable.
  std::map<const eTypeInfo*, std::string> payloads;
  for (const ClassFeature& f : features->features) {
    std::string args;
    if (f.kind == FEATURE_NATIVE_FNCT) {
      // The stack flag shares the number with the type digits and has to go before the number is
      // divided.
      const uint32_t signature = nativeSymbolTable[f.data].signature & ~STACK_PROC_BIT;
      // The lowest digit is the return type, and the first division drops it. The remaining digits
      // are the arguments, first one lowest. For TYPE_FLOAT * SIGNATURE_DIGITS + TYPE_FLOAT the
      // loop runs once and args becomes "1.5".
      for (uint32_t digits = signature / SIGNATURE_DIGITS; digits; digits /= SIGNATURE_DIGITS) {
        const std::string arg = argumentOf(int(digits % SIGNATURE_DIGITS));
        if (arg.empty()) use.unsupported += std::string(" ") + f.name.c_str();
        args += (args.empty() ? "" : ", ") + arg;
      }
    } else if (f.kind == FEATURE_MSG) {
      const eTypeInfo* p = f.paramClass;
      // A message without payload keeps its empty argument list. This branch has to come first,
      // since the isKindOf calls further down dereference the payload class.
      if (!p) {
      } else if (p == eFloat::staticTypeInfo()) {
        args = "1.5";
      } else if (p == eFloatPair::staticTypeInfo()) {
        args = "1.5, 2.5";
      } else if (p == eFloatTriple::staticTypeInfo()) {
        args = "1.5, 2.5, 3.5";
      } else if (p == eString2::staticTypeInfo()) {
        args = "\"a\"";
      } else if (p == Gadget::staticTypeInfo()) {
        args = "anyGadget";  // a message that takes any gadget takes the Timer
      } else if (p->isKindOf(eNode::staticTypeInfo()) || p->isKindOf(Gadget::staticTypeInfo())) {
        std::string& name = payloads[p];
        if (name.empty()) {
          // The lookup above has already inserted the empty entry, so the size counts it and the
          // first variable is payload1.
          name = "payload" + std::to_string(payloads.size());
          use.declarations += p->isKindOf(Gadget::staticTypeInfo())
                                  ? std::string("gadget ") + p->name + " " + name + "\n"
                                  : std::string("node ") + p->name + " " + name + "(\"a\")\n";
        }
        args = name;
      } else {
        use.unsupported += std::string(" ") + f.name.c_str() + "(" + p->name + ")";
      }
    } else {
      // Other kinds of feature cannot be called and add no line.
      continue;
    }
    use.calls += std::string("    ") + target + "." + f.name.c_str() + "(" + args + ")\n";
  }
  return use;
}
}  // namespace

TEST(ScriptDeclarations, EveryDeclaredMessageAndNativeOfEveryBuiltClassCompiles) {
  CompilerFiles files;
  std::set<std::string> used;
  for (int i = 0; i < eTypeInfo::registryCount(); ++i) {
    const eTypeInfo* record = eTypeInfo::registryAt(i);
    // Classes without a create function cannot be instantiated, so no target of such a class is
    // declared.
    if (!record->create) continue;
    if (!record->isKindOf(eNode::staticTypeInfo()) && !record->isKindOf(Gadget::staticTypeInfo())) continue;
    const ClassUse use = useOf(record);
    EXPECT_EQ(use.unsupported, "") << record->name << ": no script argument for these declarations";
    if (use.calls.empty()) continue;
    used.insert(record->name);
    const std::string source = "?actor Uses {\n  wstr _w\n  pt3f _p\n  vec3f _v\n  quatf _q\n  node eNode anyNode(\"a\")\n"
                               "  gadget Timer anyGadget\n" + use.declarations + "  void useAll() {\n" +
                               use.calls + "  }\n}\n";
    // The source goes into the failure message, because it is generated and can be read nowhere
    // else.
    EXPECT_EQ(compileError(source.c_str()), "<no error>") << record->name << ":\n" << source;
    // Each round compiles a class of the same name, Uses, so the one just compiled is dropped
    // before the next round.
    eResourceStorage::instance().clearAll();
    releaseScriptClasses();
  }
  // The loop skips a class with nothing to call. This list keeps it from passing merely because
  // the features of these classes were no longer found.
  for (const char* name : {"eNode", "eGroup", "eTransform", "ePivot", "eScene", "eBoxZone", "eEnvironment",
                           "eOmniLight", "Actor", "Float", "Anim", "eMeshInstanceMgr"})
    EXPECT_TRUE(used.count(name)) << name << " declares no message and no native method";
}

TEST(ScriptDeclarations, EveryNodeClassAnswersTheNodeVocabulary) {
  for (int i = 0; i < eTypeInfo::registryCount(); ++i) {
    const eTypeInfo* record = eTypeInfo::registryAt(i);
    if (!record->create || !record->isKindOf(eNode::staticTypeInfo())) continue;
    std::unique_ptr<FeatureList> features(extractFeatures(record));
    EXPECT_NE(features->find("show", FEATURE_MSG), nullptr) << record->name;
  }
}
