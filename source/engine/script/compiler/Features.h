#pragma once
// Class features: the sorted tables through which native classes and script classes offer properties,
// messages, statuses, events, constants and native methods to scripts; the class fields table; state paths
// and shift targets.
#include <cstdint>
#include <vector>

#include "core/lang/Array.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/String.h"
#include "engine/script/vm/ScriptApi.h"

class Script;
class ScriptCompileContext;
class State;
class eTypeInfo;
struct SyntaxNode;

enum FeatureKind : int32_t {
  FEATURE_PROP = 0,
  FEATURE_MSG = 1,
  FEATURE_STATUS = 2,
  FEATURE_EVENT = 3,
  FEATURE_CONST = 4,
  FEATURE_GADGET = 5,
  FEATURE_GLOBAL_GADGET = 6,
  FEATURE_NODE = 7,
  FEATURE_GLOBAL_NODE = 8,
  FEATURE_FIELD = 9,
  FEATURE_NATIVE_FNCT = 10,
  FEATURE_KIND_COUNT = 11,
};
extern const char* const featureKindNames[FEATURE_KIND_COUNT];

constexpr uint32_t featureKindBit(int kind) { return 1u << kind; }

struct ClassFeature {
  int32_t kind = FEATURE_PROP;
  int32_t type = 0;  // script type code of the property, result or constant
  eString name;
  // Property: apply offset; constant: the int or the float bits; native method: native symbol index.
  int32_t data = 0;
  // A message's permitted senders ("." for the class itself, else a class name); null: any sender.
  eArray<eString>* senders = nullptr;
  // The single parameter of a status, message or event; the required class of a node or gadget property.
  const eTypeInfo* paramClass = nullptr;

  ClassFeature() = default;
  ClassFeature(const ClassFeature& other);
  ClassFeature& operator=(const ClassFeature& other);
  // Moves hand the sender list over, so that sorting and growing a list copy none.
  ClassFeature(ClassFeature&& other) noexcept;
  ClassFeature& operator=(ClassFeature&& other) noexcept;
  ~ClassFeature();

  float floatValue() const;
};

struct FeatureList {
  const eTypeInfo* typeInfo = nullptr;  // the described class
  eArray<ClassFeature> features;

  FeatureList() = default;
  explicit FeatureList(const eTypeInfo* described) : typeInfo(described) {}

  int count() const { return features.count(); }
  const ClassFeature& operator[](int i) const { return features[i]; }

  ClassFeature& add(int kind, int type, const char* name);
  // Stable sort by name in byte order.
  void sort();
  // The same, for a list whose entries before the first given one are sorted already.
  void sortFrom(int firstUnsorted);
  // Any entry of the name, or null.
  const ClassFeature* find(const char* name) const;
  // The entry of exactly that kind.
  const ClassFeature* find(const char* name, int kind) const;
  // The first entry of the name whose kind is in the mask and whose parameter class is the given one or a
  // base of it (both absent counting as equal).
  const ClassFeature* find(const char* name, const eTypeInfo* paramClass, uint32_t kindMask) const;
  // The parameter signatures of every entry of the name with a kind in the mask, each in parentheses,
  // joined by " or ".
  eString candidates(const char* name, uint32_t kindMask) const;
  // The entries of the name as the range [first, end); first == end when absent.
  void range(const char* name, int& first, int& end) const;
};

// The signature text of a parameter class: "float", "float, float", "float, float, float", "str", the
// class name, or "" for none.
eString parameterSignature(const eTypeInfo* paramClass);
// The fixed parameter classes of the four signatures; null for other texts.
const eTypeInfo* signatureParameterClass(const char* signature);

// Collects the features a native class declares in its answer to "enum".
class ExtractEnumMsg : public eEnumMsg {
 public:
  // A native routine as the class named it.
  struct Routine {
    const char* name;
    eNativeProc function;
    uint32_t signature;
    int symbol;  // its native symbol index
  };

  // With a routine list, the named routines are appended to it in the class's order.
  explicit ExtractEnumMsg(FeatureList* list, std::vector<Routine>* routines = nullptr)
      : m_list(list), m_routines(routines) {}
  // Whether a fault of the answer was reported (a feature declared twice, a routine of too many arguments).
  bool reportedFault() const { return m_reportedFault; }

  void enumStatus(const char* name, const eTypeInfo* paramClass) override;
  void enumMessage(const char* name, const eTypeInfo* paramClass) override;
  void enumEvent(const char* name, const eTypeInfo* paramClass) override;
  void enumBoolProp(const char* name, int applyOffset, bool defaultValue) override;
  void enumFloatProp(const char* name, int applyOffset, float defaultValue) override;
  void enumIntProp(const char* name, int applyOffset, int32_t defaultValue) override;
  void enumStringProp(const char* name, int applyOffset, const char* defaultValue) override;
  void enumNodeProp(const char* name, int applyOffset, const eTypeInfo* requiredClass) override;
  void enumGadgetProp(const char* name, int applyOffset, const eTypeInfo* requiredClass) override;
  void enumFloatConst(const char* name, float value) override;
  void enumIntConst(const char* name, int32_t value) override;
  void enumSimpleProc(const char* name, eSimpleProc proc, const eTypeInfo* ownerClass, uint32_t signature) override;
  void enumStackProc(const char* name, eStackProc proc, const eTypeInfo* ownerClass, uint32_t signature) override;
  virtual void addNativeFunction(const char* name, eNativeProc function, uint32_t signature);

 private:
  ClassFeature& addChecked(int kind, int type, const char* name, const eTypeInfo* extra);
  FeatureList* m_list;
  std::vector<Routine>* m_routines;
  bool m_reportedFault = false;
};

// Collects the messages a gadget class listens to.
class EnumListenersEnumMsg : public eEnumMsg {
 public:
  explicit EnumListenersEnumMsg(FeatureList* list) : m_list(list) {}
  void enumListener(const char* name, int (*handler)(eObject* receiver, eMsg* msg),
                    const eTypeInfo* paramClass) override;

 private:
  FeatureList* m_list;
};

// The sorted features of a native class (new; the caller owns it).
FeatureList* extractFeatures(const eTypeInfo* nativeClass);
// The features of Actor plus the messages the script class's gadgets listen to and its when-handlers
// accept, sorted (new; the caller owns it).
FeatureList* scriptClassFeatures(Script* script);

// The class fields a "misc" prop sets, or null.
const ClassFeature* findClassField(const char* name);
const FeatureList& classFieldsTable();
// One console line per property of the list, right-aligned: type name, class name, '.', property name.
void listProperties(const FeatureList* features, const char* className);

// The target of a state path (identifier nodes, succ_of/pred_of offsets in their value) seen from the
// state, searched outwards; null with the error reported at the path.
State* resolveStatePath(State* from, SyntaxNode* path, Script* script);
// Fills the shift-target tables of the class's states and the shift nodes' table indices.
void resolveShiftTargets(SyntaxNode* tree, ScriptCompileContext& ctx);

// Search levels of resolveStatePath before "actor too deep.".
constexpr int MAX_STATE_PATH_DEPTH = 12;
