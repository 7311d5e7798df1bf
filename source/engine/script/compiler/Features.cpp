/*
 * Builds lists of the named features a class offers to scripts, and turns the state paths of shift
 * statements into table entries. A native class's handler is called with a message object whose
 * enum methods append features. The list is then sorted by name and the answer cached, and
 * scriptClassFeatures extends a copy with what a script's gadgets and handlers contribute. Lookups
 * are binary searches, so a list must be sorted after its last addition and before the first find.
 * The second half walks the syntax tree, resolves each shift's path outward from the state it
 * stands in, and fills the states' shift tables, which derived states inherit from their bases.
 */
#include "engine/script/compiler/Features.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/scene/Node.h"
#include "engine/script/compiler/ScriptCompileContext.h"
#include "engine/script/compiler/SyntaxNode.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"
#include "engine/script/vm/ScriptType.h"

// Indexed by feature kind, so the order here must follow the FEATURE_ constants; addChecked prints
// these names in its error.
const char* const featureKindNames[FEATURE_KIND_COUNT] = {
    "prop", "msg", "status", "event", "const", "gadget", "global_gadget", "node", "global_node", "field",
    "native_fnct",
};

namespace {

// Byte order of unsigned characters, as the binary search compares.
int compareNames(const char* a, const char* b) { return std::strcmp(a, b); }

// Fatal errors of the collector carry the collector's own source name.
constexpr const char* COLLECTOR_SOURCE = "extractFeatures.cpp";

}  // namespace

ClassFeature::ClassFeature(const ClassFeature& other)
    : kind(other.kind), type(other.type), name(other.name), data(other.data),
      senders(other.senders ? new eArray<eString>(*other.senders) : nullptr), paramClass(other.paramClass) {}

// The senders array is owned by one feature alone, so an assignment makes its own copy and frees
// the old one.
ClassFeature& ClassFeature::operator=(const ClassFeature& other) {
  if (this != &other) {
    // The copy is made before anything is freed or changed, so a throwing allocation leaves this
    // feature as it was.
    eArray<eString>* copy = other.senders ? new eArray<eString>(*other.senders) : nullptr;
    delete senders;
    kind = other.kind;
    type = other.type;
    name = other.name;
    data = other.data;
    senders = copy;
    paramClass = other.paramClass;
  }
  return *this;
}

// Sorting and merging move elements around; taking over the senders pointer spares a new array for
// each move.
ClassFeature::ClassFeature(ClassFeature&& other) noexcept
    : kind(other.kind), type(other.type), name(other.name), data(other.data), senders(other.senders),
      paramClass(other.paramClass) {
  // Without this, both features would delete the same array.
  other.senders = nullptr;
}

ClassFeature& ClassFeature::operator=(ClassFeature&& other) noexcept {
  if (this != &other) {
    delete senders;
    kind = other.kind;
    type = other.type;
    name = other.name;
    data = other.data;
    senders = other.senders;
    other.senders = nullptr;
    paramClass = other.paramClass;
  }
  return *this;
}

ClassFeature::~ClassFeature() { delete senders; }

// Reads the bits that enumFloatConst stored, without converting the number: 1.0f is kept as the
// integer 0x3F800000 and comes back as 1.0f. It has meaning only for features whose data was
// stored as float bits.
float ClassFeature::floatValue() const {
  float value;
  std::memcpy(&value, &data, sizeof value);
  return value;
}

// Appends at the end and so breaks the name order until the next sort. The returned reference
// points into the array, which may move when it grows, so finish with it before adding again.
ClassFeature& FeatureList::add(int kind, int type, const char* name) {
  ClassFeature feature;
  feature.kind = kind;
  feature.type = type;
  feature.name = name;
  features.append(feature);
  return features.last();
}

namespace {
bool namedBefore(const ClassFeature& a, const ClassFeature& b) { return compareNames(a.name.c_str(), b.name.c_str()) < 0; }
}  // namespace

// The sort is stable: features of equal name keep the order in which they were added, and the find
// methods return the first that fits.
void FeatureList::sort() { std::stable_sort(features.begin(), features.end(), namedBefore); }

// Sorts only the tail and merges it in, which is cheaper than a full sort when few features were
// added. Everything before firstUnsorted must already be sorted. If nothing was added,
// firstUnsorted equals the count and the list is left alone.
void FeatureList::sortFrom(int firstUnsorted) {
  if (firstUnsorted >= features.count()) return;
  ClassFeature* const middle = features.begin() + firstUnsorted;
  std::stable_sort(middle, features.end(), namedBefore);
  // Equal names keep the sorted part first, as a stable sort of the whole list would.
  std::inplace_merge(features.begin(), middle, features.end(), namedBefore);
}

// Gives the half-open range [first, end) of features with this name. The search finds the first
// entry not below the name, then steps over its equals. With names a, b, b, c and a search for b,
// low ends at 1 and end at 3. An absent name gives first == end, at the place where it would be
// inserted.
void FeatureList::range(const char* name, int& first, int& end) const {
  int low = 0;
  int high = features.count();
  while (low < high) {
    int mid = (low + high) / 2;
    if (compareNames(features[mid].name.c_str(), name) < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  first = low;
  end = low;
  while (end < features.count() && compareNames(features[end].name.c_str(), name) == 0) ++end;
}

const ClassFeature* FeatureList::find(const char* name) const {
  int first, end;
  range(name, first, end);
  return first < end ? &features[first] : nullptr;
}

// Features of different kinds may share a name, so the whole run of equal names is checked rather
// than its first entry only.
const ClassFeature* FeatureList::find(const char* name, int kind) const {
  int first, end;
  range(name, first, end);
  for (int i = first; i < end; ++i) {
    if (features[i].kind == kind) return &features[i];
  }
  return nullptr;
}

// A feature fits if its parameter class is the same, null matching null, or is a base of the given
// one. The first fit in list order wins, so among overloads the order of addition decides, not the
// closeness of the class.
const ClassFeature* FeatureList::find(const char* name, const eTypeInfo* paramClass, uint32_t kindMask) const {
  int first, end;
  range(name, first, end);
  for (int i = first; i < end; ++i) {
    const ClassFeature& f = features[i];
    if (!(kindMask & featureKindBit(f.kind))) continue;
    if (f.paramClass == paramClass || (f.paramClass && paramClass && paramClass->isKindOf(f.paramClass))) return &f;
  }
  return nullptr;
}

// Lists the parameter forms under which a name exists, for kinds in the mask. Two overloads taking
// a float and a string give "(float) or (str)"; no match gives an empty text.
eString FeatureList::candidates(const char* name, uint32_t kindMask) const {
  int first, end;
  range(name, first, end);
  eString text;
  for (int i = first; i < end; ++i) {
    const ClassFeature& f = features[i];
    if (!(kindMask & featureKindBit(f.kind))) continue;
    if (!text.isEmpty()) text.appendChars(" or ");
    text.appendChar('(');
    text.append(parameterSignature(f.paramClass));
    text.appendChar(')');
  }
  return text;
}

// The four value classes appear in script spelling, any other class under its own name. The
// spellings must stay equal to those in signatureParameterClass, which maps them back.
eString parameterSignature(const eTypeInfo* paramClass) {
  if (!paramClass) return "";
  if (paramClass == eFloat::staticTypeInfo()) return "float";
  if (paramClass == eFloatPair::staticTypeInfo()) return "float, float";
  if (paramClass == eFloatTriple::staticTypeInfo()) return "float, float, float";
  if (paramClass == eString2::staticTypeInfo()) return "str";
  return paramClass->name;
}

// Compares the whole text, spacing included, so "float,float" is not recognised. Null is the
// answer for every signature other than these four.
const eTypeInfo* signatureParameterClass(const char* signature) {
  if (std::strcmp(signature, "float") == 0) return eFloat::staticTypeInfo();
  if (std::strcmp(signature, "float, float") == 0) return eFloatPair::staticTypeInfo();
  if (std::strcmp(signature, "float, float, float") == 0) return eFloatTriple::staticTypeInfo();
  if (std::strcmp(signature, "str") == 0) return eString2::staticTypeInfo();
  return nullptr;
}

// A duplicate has the same name, kind, type and class; the same message with another parameter
// class counts as an overload and passes. The fault flag keeps extractFeatures from caching the
// answer.
ClassFeature& ExtractEnumMsg::addChecked(int kind, int type, const char* name, const eTypeInfo* extra) {
  for (const ClassFeature& f : m_list->features) {
    if (f.kind == kind && f.type == type && f.paramClass == extra && f.name.equals(name)) {
      m_reportedFault = true;
      eLogf_SetLocation(COLLECTOR_SOURCE, __LINE__);
      eLogf_Error("Class %s has duplicated feature '%s %s'.\n", m_list->typeInfo ? m_list->typeInfo->name : "?",
                  featureKindNames[kind], name);
    }
  }
  ClassFeature& f = m_list->add(kind, type, name);
  f.paramClass = extra;
  return f;
}

void ExtractEnumMsg::enumStatus(const char* name, const eTypeInfo* paramClass) {
  addChecked(FEATURE_STATUS, TYPE_BOOL, name, paramClass);
}
void ExtractEnumMsg::enumMessage(const char* name, const eTypeInfo* paramClass) {
  addChecked(FEATURE_MSG, TYPE_VOID, name, paramClass);
}
void ExtractEnumMsg::enumEvent(const char* name, const eTypeInfo* paramClass) {
  addChecked(FEATURE_EVENT, TYPE_VOID, name, paramClass);
}
// For properties, data holds the offset passed by the class; for constants it holds the value, and
// for native functions the symbol index. A reader must therefore check kind before using data. The
// default value passed here is not kept.
void ExtractEnumMsg::enumBoolProp(const char* name, int applyOffset, bool) {
  addChecked(FEATURE_PROP, TYPE_BOOL, name, nullptr).data = applyOffset;
}
void ExtractEnumMsg::enumFloatProp(const char* name, int applyOffset, float) {
  addChecked(FEATURE_PROP, TYPE_FLOAT, name, nullptr).data = applyOffset;
}
void ExtractEnumMsg::enumIntProp(const char* name, int applyOffset, int32_t) {
  addChecked(FEATURE_PROP, TYPE_INT, name, nullptr).data = applyOffset;
}
void ExtractEnumMsg::enumStringProp(const char* name, int applyOffset, const char*) {
  addChecked(FEATURE_PROP, TYPE_STR, name, nullptr).data = applyOffset;
}
// For node and gadget properties paramClass carries the required class, not a message parameter.
void ExtractEnumMsg::enumNodeProp(const char* name, int applyOffset, const eTypeInfo* requiredClass) {
  addChecked(FEATURE_PROP, TYPE_NODE, name, requiredClass).data = applyOffset;
}
void ExtractEnumMsg::enumGadgetProp(const char* name, int applyOffset, const eTypeInfo* requiredClass) {
  addChecked(FEATURE_PROP, TYPE_GADGET, name, requiredClass).data = applyOffset;
}
void ExtractEnumMsg::enumFloatConst(const char* name, float value) {
  int32_t bits;
  // Copies the bits, since a plain assignment would cut 2.5 down to 2.
  std::memcpy(&bits, &value, sizeof bits);
  addChecked(FEATURE_CONST, TYPE_FLOAT, name, nullptr).data = bits;
}
void ExtractEnumMsg::enumIntConst(const char* name, int32_t value) {
  addChecked(FEATURE_CONST, TYPE_INT, name, nullptr).data = value;
}
void ExtractEnumMsg::enumSimpleProc(const char* name, eSimpleProc proc, const eTypeInfo*, uint32_t signature) {
  if (signature > MAX_SIMPLE_SIGNATURE) {
    m_reportedFault = true;
    eLogf_SetLocation(COLLECTOR_SOURCE, __LINE__);
    eLogf_Error("'enumSimpleProc' cannot be used with more than 1 arg.\nUse 'enumStackProc'.");
  }
  addNativeFunction(name, reinterpret_cast<eNativeProc>(proc), signature);
}
// Both kinds of procedure are stored as the same pointer type, so this bit in the signature is
// what tells them apart. The pointer must be cast back to its real type before a call.
void ExtractEnumMsg::enumStackProc(const char* name, eStackProc proc, const eTypeInfo*, uint32_t signature) {
  addNativeFunction(name, reinterpret_cast<eNativeProc>(proc), signature | STACK_PROC_BIT);
}
void ExtractEnumMsg::addNativeFunction(const char* name, eNativeProc function, uint32_t signature) {
  // The lowest digit of the signature, in base SIGNATURE_DIGITS, becomes the feature's type. The
  // stack bit is masked out first so that it cannot alter the remainder.
  int type = int((signature & ~STACK_PROC_BIT) % SIGNATURE_DIGITS);
  ClassFeature& f = addChecked(FEATURE_NATIVE_FNCT, type, name, nullptr);
  f.data = internScriptSymbol(name, function, signature);
  // Records the symbol index given now, so that copyExtraction can later translate it to the index
  // given to a copy.
  if (m_routines) m_routines->push_back(Routine{name, function, signature, f.data});
}

// Adds without the duplicate check of addChecked, since several gadgets of a script may listen to
// the same message.
void EnumListenersEnumMsg::enumListener(const char* name, int (*)(eObject*, eMsg*), const eTypeInfo* paramClass) {
  m_list->add(FEATURE_MSG, TYPE_VOID, name).paramClass = paramClass;
}

namespace {
// A native class answers "enum" the same way every time, so each class is asked once. Its routines enter the
// native symbol table again for every copy, in the class's order, as a fresh answer would enter them.
struct NativeExtraction {
  FeatureList list;
  std::vector<ExtractEnumMsg::Routine> routines;
};

std::unordered_map<const eTypeInfo*, std::unique_ptr<NativeExtraction>>& nativeExtractions() {
  static std::unordered_map<const eTypeInfo*, std::unique_ptr<NativeExtraction>> extractions;
  return extractions;
}

// Gives the caller a list of its own whose native functions refer to newly interned symbols.
// symbolOf maps old index to new: if a routine was cached with symbol 5 and now gets 9,
// symbolOf[5] is 9 and every feature with data 5 is changed to 9. Each native function in the list
// has a recorded routine, so the lookup finds an entry.
FeatureList* copyExtraction(const NativeExtraction& extraction) {
  auto list = std::make_unique<FeatureList>(extraction.list);
  std::vector<int> symbolOf;
  for (const ExtractEnumMsg::Routine& r : extraction.routines) {
    if (size_t(r.symbol) >= symbolOf.size()) symbolOf.resize(size_t(r.symbol) + 1, -1);
    symbolOf[size_t(r.symbol)] = internScriptSymbol(r.name, r.function, r.signature);
  }
  for (ClassFeature& f : list->features)
    if (f.kind == FEATURE_NATIVE_FNCT) f.data = symbolOf[size_t(f.data)];
  return list.release();
}
}  // namespace

// The caller owns the returned list, which is sorted and may be changed freely, as the cache keeps
// a separate copy. A null class, or one without a handler, gives an empty list.
FeatureList* extractFeatures(const eTypeInfo* nativeClass) {
  auto& extractions = nativeExtractions();
  if (auto known = extractions.find(nativeClass); known != extractions.end()) return copyExtraction(*known->second);
  auto extraction = std::make_unique<NativeExtraction>();
  auto list = std::make_unique<FeatureList>(nativeClass);
  bool reportedFault = false;
  if (eClassHandler handler = nativeClass ? nativeClass->classHandler() : nullptr) {
    ExtractEnumMsg msg(list.get(), &extraction->routines);
    // The handler is called with no object, so it answers for the class rather than for an
    // instance.
    handler(nullptr, &msg);
    reportedFault = msg.reportedFault();
  }
  // Sorting before the list is cached means that later copies need no sorting.
  list->sort();
  // A class whose answer was reported is asked again, so that every extraction reports it.
  if (!reportedFault) {
    extraction->list = *list;
    extractions.emplace(nativeClass, std::move(extraction));
  }
  return list.release();
}

namespace {

// Adds to a script class's features the messages its gadgets listen to and its when-handlers accept.
class ExtractScriptAction : public StateAction {
 public:
  ExtractScriptAction(Script* script, FeatureList* list) : m_script(script), m_list(list) {}

  void visitState(State* state) override {
    // Gadget messages go in before this state's handlers, so that a handler for one of them finds
    // the existing entry instead of adding a second.
    addListeners(state);
    for (const eRefPtr<When>& when : state->handlers()) addHandlerMessage(when.get());
  }

 private:
  // Collects the chain of extended states from the state to its furthest base, then goes through
  // it backwards, so the gadgets of the base are asked first. For C extending B extending A the
  // order is A, B, C.
  void addListeners(State* state) {
    eArray<State*> chain;
    for (State* s = state; s; s = s->extendsBase()) chain.append(s);
    for (int i = chain.count() - 1; i >= 0; --i) {
      for (const GadgetDecl& decl : chain[i]->gadgetDecls()) {
        eClassHandler handler = decl.type ? decl.type->classHandler() : nullptr;
        if (!handler) continue;
        EnumListenersEnumMsg msg(m_list);
        handler(nullptr, &msg);
      }
    }
  }

  // Merges a handler into the message feature without parameter that has its name, or adds one. A
  // null senders list means that the message is not tied to particular senders. Handlers for "."
  // and then "door" collect both; a world handler drops the list, and later handlers leave it
  // null. The scan is linear because the list is not sorted while the script is traversed.
  void addHandlerMessage(When* when) {
    if (!when || when->isKindOf<WhenGadget>() || !isStringConst(when->message())) return;
    const eString& message = m_script->stringConst(when->message());
    bool world = when->isKindOf<WhenWorld>();
    eString sender = world ? eString() : senderText(when);
    for (ClassFeature& f : m_list->features) {
      if (f.kind != FEATURE_MSG || f.type != TYPE_VOID || f.paramClass || !(f.name == message)) continue;
      if (!f.senders) return;
      if (world) {
        delete f.senders;
        f.senders = nullptr;
      } else {
        f.senders->append(sender);
      }
      return;
    }
    ClassFeature& f = m_list->add(FEATURE_MSG, TYPE_VOID, message.c_str());
    if (!world) {
      f.senders = new eArray<eString>;
      f.senders->append(sender);
    }
  }

  // Only handlers for an actor class name their sender; other handlers reaching this point are
  // recorded as ".".
  eString senderText(When* when) const {
    if (!when->isKindOf<WhenActorClass>()) return ".";
    return isStringConst(when->sender()) ? m_script->stringConst(when->sender()) : eString();
  }

  bool isStringConst(int index) const { return index >= 0 && index < m_script->stringConstCount(); }

  Script* m_script;
  FeatureList* m_list;
};

}  // namespace

// Starts from the native features of Actor and adds those of the script. The caller owns the
// result.
FeatureList* scriptClassFeatures(Script* script) {
  std::unique_ptr<FeatureList> list(extractFeatures(Actor::staticTypeInfo()));
  // Everything up to this count is already sorted; sortFrom relies on it to merge in only what the
  // traversal appended.
  const int extracted = list->count();
  ExtractScriptAction action(script, list.get());
  script->traverse(action);
  list->sortFrom(extracted);
  return list.release();
}

// Built and sorted on the first call, then shared for the rest of the program. The rows may stand
// in any order, since the sort puts them in the order that find needs.
const FeatureList& classFieldsTable() {
  static const FeatureList table = [] {
    FeatureList list;
    static const struct {
      const char* name;
      int type;
    } fields[] = {
        {"box.x", TYPE_FLOAT},         {"box.y", TYPE_FLOAT},          {"box.z", TYPE_FLOAT},
        {"buildStaticALBox", TYPE_BOOL}, {"childName", TYPE_STR},        {"createActor", TYPE_BOOL},
        {"cylinder.height", TYPE_FLOAT}, {"cylinder.radius", TYPE_FLOAT}, {"desc", TYPE_STR},
        {"light", TYPE_BOOL},          {"mesh", TYPE_STR},             {"models", TYPE_STR},
        {"multiplayerType", TYPE_INT}, {"sphere.radius", TYPE_FLOAT},  {"xref", TYPE_BOOL},
    };
    for (const auto& field : fields) list.add(FEATURE_PROP, field.type, field.name);
    list.sort();
    return list;
  }();
  return table;
}

const ClassFeature* findClassField(const char* name) { return classFieldsTable().find(name, FEATURE_PROP); }

// Pads on the left so that lines end at the same column. "float Door.speed" has 16 characters and
// gets 23 spaces; a line of 39 or more gets none.
void listProperties(const FeatureList* features, const char* className) {
  if (!features) return;
  constexpr int ALIGN_COLUMNS = 39;
  for (const ClassFeature& f : features->features) {
    if (f.kind != FEATURE_PROP) continue;
    const char* typeName = nameOfType(f.type);
    int length = int(std::strlen(typeName) + 1 + std::strlen(className) + 1 + f.name.length());
    int pad = ALIGN_COLUMNS - length;
    std::printf("%*s%s %s.%s\n", pad > 0 ? pad : 0, "", typeName, className, f.name.c_str());
  }
}

namespace {

eString joinedPath(const SyntaxNode* path) {
  eString text;
  for (const SyntaxNode* element = path; element; element = element->next) {
    if (element != path) text.appendChars("::");
    text.appendChars(element->name ? element->name : "");
  }
  return text;
}

// The path's target below the start state, or null when an element is missing there.
State* resolveBelow(State* start, const SyntaxNode* path) {
  State* state = start;
  for (const SyntaxNode* element = path; element; element = element->next) {
    State* parent = state;
    state = element->name ? parent->findChild(element->name) : nullptr;
    if (!state) return nullptr;
    // A non-zero value moves to a sibling that many places on, wrapping at both ends.
    if (int offset = element->value) {
      const eArray<eRefPtr<State>>& siblings = parent->children();
      int n = siblings.count();
      int at = 0;
      while (at < n && siblings[at].get() != state) ++at;
      // The second addition handles negative offsets, whose remainder is negative in C++. With
      // three siblings, offset -1 from the first gives (-1 + 3) % 3 = 2, the last one.
      state = siblings[((at + offset) % n + n) % n].get();
    }
  }
  return state;
}

// The target of the path and the state from which it was found.
State* resolveFrom(State* from, SyntaxNode* path, Script* script, State*& foundFrom) {
  foundFrom = nullptr;
  if (!path) return nullptr;
  int depth = 0;
  for (State* start = from; start; start = start->getParentState(script), ++depth) {
    if (depth > MAX_STATE_PATH_DEPTH) {
      reportAtNode(path, "actor too deep.");
      return nullptr;
    }
    if (State* target = resolveBelow(start, path)) {
      foundFrom = start;
      return target;
    }
  }
  reportAtNode(path, "state '%s' cannot be found.", joinedPath(path).c_str());
  return nullptr;
}

// The nearest state containing both; the parent when they are the same state.
State* findCommonParentState(Script* script, State* a, State* b) {
  if (!a || !b) return nullptr;
  if (a == b) return a->getParentState(script);
  for (State* s = a; s; s = s->getParentState(script)) {
    if (b->hasAncestor(s, script)) return s;
  }
  return nullptr;
}

// Returns the position of the pair in this state's table, reusing an equal entry, so two shifts to
// the same target found from the same state share one. Indices are stored in 16 bits.
int addShiftEntry(State* state, int target, int commonAncestor) {
  eArray<ShiftEntry>& table = state->shiftTable();
  for (int i = 0; i < table.count(); ++i) {
    if (table[i].target == target && table[i].commonAncestor == commonAncestor) return i;
  }
  table.append(ShiftEntry{int16_t(target), int16_t(commonAncestor)});
  return table.count() - 1;
}

// Walks the tree with the innermost enclosing state at hand, because a shift's path is looked up
// from there and its entry belongs to that state's table.
class ShiftTargetResolver {
 public:
  // Kinds whose children are expressions only: no shift or state lies below them.
  static bool isExpression(int kind) {
    switch (kind) {
      case NODE_IDENTIFIER:
      case NODE_LITERAL:
      case NODE_ASSIGN:
      case NODE_VAR:
      case NODE_BIN_OP:
      case NODE_UN_OP:
      case NODE_ACCESS:
      case NODE_FN_INVOKE:
      case NODE_CTOR:
      case NODE_CAST:
      case NODE_NEW:
      case NODE_POSTFIX:
        return true;
      default:
        return false;
    }
  }

  explicit ShiftTargetResolver(Script* script) : m_script(script) {}

  // Goes through siblings in a loop and into children by recursion. The current state stays the
  // same for all siblings; a state or actor node changes it only for its own children.
  void walk(SyntaxNode* list, State* current) {
    for (SyntaxNode* node = list; node; node = node->next) {
      State* inner = current;
      if (node->kind == NODE_ACTOR) {
        inner = m_script;
      } else if (node->kind == NODE_STATE && node->boundObject()) {
        inner = static_cast<State*>(node->boundObject());
        // Must come before the children are walked: inherited entries have to take the first
        // positions in the derived table, ahead of those added by the state's own shifts.
        inheritShiftTargets(node, current, inner);
      } else if (node->kind == NODE_SHIFT) {
        resolveShift(node, current);
      }
      if (isExpression(node->kind)) continue;
      for (int i = 0; i < SyntaxNode::CHILD_SLOTS; ++i)
        if (SyntaxNode* child = node->child(i)) walk(child, inner);
    }
  }

 private:
  void resolveShift(SyntaxNode* node, State* current) {
    // Cleared first, so that a shift outside any state or with an unresolved path does not keep an
    // earlier value.
    node->value = 0;
    if (!current) return;
    State* from = nullptr;
    State* target = resolveFrom(current, node->child(0), m_script, from);
    if (target) node->value = addShiftEntry(current, target->index(), from->index());
  }

  // Copies the shift tables of the extended state, translating indices from the base's tree to the
  // derived one. Nothing happens without a base, or when the base is the script or the state
  // itself.
  void inheritShiftTargets(SyntaxNode* node, State* current, State* derived) {
    if (!node->child(1)) return;
    // The upper 16 bits of the value hold the base state's index: 0x00030002 gives state 3. The
    // unsigned cast keeps a set top bit from being extended as a sign.
    State* base = m_script->stateAt(int(uint32_t(node->value) >> 16));
    if (!base || base == m_script || base == derived) return;
    m_map.clear();
    // A base shift that leaves for the state around it should, in the derived state, lead to the
    // state around that one, so the two parents are paired too.
    if (State* baseParent = base->getParentState(m_script)) mapIndex(baseParent->index(), current->index());
    mapTrees(base, derived);
    copyTables(base, derived);
  }

  void mapIndex(int from, int to) { m_map.append(IndexPair{from, to}); }

  // States without a pair lie outside the copied tree and keep their index. With base 3 and child
  // 4 paired to 7 and 8, target 4 becomes 8 while target 2 stays 2.
  int mapped(int index) const {
    for (const IndexPair& pair : m_map) {
      if (pair.from == index) return pair.to;
    }
    return index;
  }

  // Pairs children by position, so the derived state's leading children must correspond to those
  // of the base in the same order. Surplus children on either side are left unpaired.
  void mapTrees(State* base, State* derived) {
    mapIndex(base->index(), derived->index());
    const eArray<eRefPtr<State>>& from = base->children();
    const eArray<eRefPtr<State>>& to = derived->children();
    for (int i = 0; i < from.count() && i < to.count(); ++i) mapTrees(from[i].get(), to[i].get());
  }

  // Appends the base entries from the derived table's current length on, so entry i corresponds to
  // entry i of the base. With one entry present and three in the base, entries 1 and 2 are copied.
  void copyTables(State* base, State* derived) {
    const eArray<ShiftEntry>& source = base->shiftTable();
    for (int i = derived->shiftTable().count(); i < source.count(); ++i) {
      State* target = m_script->stateAt(mapped(source[i].target));
      // Worked out anew, as the derived state has its own place in the tree. It is stored as -1 if
      // there is no target or no common parent.
      State* common = findCommonParentState(m_script, derived, target);
      derived->shiftTable().append(
          ShiftEntry{int16_t(target ? target->index() : source[i].target), int16_t(common ? common->index() : -1)});
    }
    const eArray<eRefPtr<State>>& from = base->children();
    const eArray<eRefPtr<State>>& to = derived->children();
    for (int i = 0; i < from.count() && i < to.count(); ++i) copyTables(from[i].get(), to[i].get());
  }

  struct IndexPair {
    int from;
    int to;
  };
  Script* m_script;
  eArray<IndexPair> m_map;
};

}  // namespace

// Serves callers that need only the target, not the state from which it was found.
State* resolveStatePath(State* from, SyntaxNode* path, Script* script) {
  State* foundFrom = nullptr;
  return resolveFrom(from, path, script, foundFrom);
}

// Skips the walk when no shift or state was seen. It needs states already bound to their nodes,
// and starts with no current state; the actor node then supplies the script itself.
void resolveShiftTargets(SyntaxNode* tree, ScriptCompileContext& ctx) {
  if (!ctx.shiftsOrStatesSeen) return;
  ShiftTargetResolver resolver(ctx.script.get());
  resolver.walk(tree, nullptr);
}
