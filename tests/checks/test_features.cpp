// Feature tables: collection from the "enum" answer, byte-order sorting, lookups and script-class messages.
#include <gtest/gtest.h>

#include <string>

#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/scene/Node.h"
#include "engine/script/compiler/Features.h"
#include "engine/script/runtime/When.h"
#include "engine/script/vm/Script.h"
#include "engine/script/vm/ScriptApi.h"
#include "engine/script/vm/ScriptType.h"

namespace {

// Only registered as a native routine; none of these tests runs it.
ScriptCell noProc(eObject*, ScriptCell argument) { return argument; }

// Answers the enumeration request and ignores other messages, for which enumRequest() gives null.
// The names come unsorted, speed is used for both a property and a message, and hit has two
// parameter classes, so that sorting and lookup have something to tell apart.
int describeDoor(eObject*, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumFloatProp("speed", 12, 1.0f);
    e->enumMessage("speed", nullptr);
    e->enumStatus("Open", nullptr);
    e->enumEvent("opened", eFloat::staticTypeInfo());
    e->enumIntConst("MAX", 7);
    e->enumMessage("hit", eFloat::staticTypeInfo());
    e->enumMessage("hit", eString2::staticTypeInfo());
    e->enumMessage("touch", eRefCounter::staticTypeInfo());
    e->enumSimpleProc("jump", &noProc, nullptr, nativeSignature(TYPE_VOID, TYPE_FLOAT));
  }
  return 0;
}

// A message may share its name with a property, so the second call is accepted. The third repeats
// both name and kind, and that is the duplicate.
int describeTwice(eObject*, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumFloatProp("speed", 0, 0);
    e->enumMessage("speed", nullptr);
    e->enumFloatProp("speed", 4, 0);
  }
  return 0;
}

// The signature is larger than the one for a single float, and the collector reports it as having
// more than one argument.
int describeWideProc(eObject*, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumSimpleProc("turn", &noProc, nullptr, 2 * 625 + nativeSignature(TYPE_VOID, TYPE_FLOAT));
  }
  return 0;
}

eTypeInfo doorClass("TestDoor", eTypeInfo::NO_UID, nullptr, nullptr, &describeDoor, eTypeInfo::CLASS);
eTypeInfo twiceClass("TestTwice", eTypeInfo::NO_UID, nullptr, nullptr, &describeTwice, eTypeInfo::CLASS);
eTypeInfo wideClass("TestWide", eTypeInfo::NO_UID, nullptr, nullptr, &describeWideProc, eTypeInfo::CLASS);

// Turns a fatal report, which arrives here as an exception, into text that the test can compare. A
// successful extraction hands over a list that has to be deleted by the caller.
std::string fatalOf(const eTypeInfo* type) {
  try {
    delete extractFeatures(type);
  } catch (const eErrorfException& e) {
    return e.getMessage().c_str();
  }
  return "<no error>";
}

}  // namespace

TEST(FeatureTable, SortsByBytesAndFindsByKind) {
  FeatureList* list = extractFeatures(&doorClass);
  std::string order;
  for (const ClassFeature& f : list->features) order += std::string(f.name.c_str()) + " ";
  // Bytes are compared, so upper case sorts before lower case: MAX and Open precede hit. Entries
  // with equal names stay next to each other.
  EXPECT_EQ(order, "MAX Open hit hit jump opened speed speed touch ");

  // Two entries are named speed, so the kind selects the property, whose data is the offset 12
  // given on enumeration.
  const ClassFeature* prop = list->find("speed", FEATURE_PROP);
  ASSERT_NE(prop, nullptr);
  EXPECT_EQ(prop->type, TYPE_FLOAT);
  EXPECT_EQ(prop->data, 12);
  ASSERT_NE(list->find("speed", FEATURE_MSG), nullptr);
  EXPECT_EQ(list->find("speed", FEATURE_CONST), nullptr);
  EXPECT_EQ(list->find("Open", FEATURE_STATUS)->type, TYPE_BOOL);
  EXPECT_EQ(list->find("MAX", FEATURE_CONST)->data, 7);
  EXPECT_EQ(list->find("opened", FEATURE_EVENT)->paramClass, eFloat::staticTypeInfo());
  // The lookup respects case: Open exists, open does not.
  EXPECT_EQ(list->find("open"), nullptr);

  const ClassFeature* jump = list->find("jump", FEATURE_NATIVE_FNCT);
  ASSERT_NE(jump, nullptr);
  EXPECT_EQ(jump->type, TYPE_VOID);
  // For a native function the data is a row of the symbol table, so its range is checked before it
  // is used as an index.
  ASSERT_GE(jump->data, 0);
  ASSERT_LT(jump->data, nativeSymbolTable.count());
  EXPECT_STREQ(nativeSymbolTable[jump->data].name, "jump");
  delete list;
}

// The part before the given index must already be sorted, as a, c, c is here. The tail c, b, a, c
// is sorted and merged into it, and equal names keep the order in which they were added.
TEST(FeatureTable, SortingATailMergesItAsAStableSortOfTheWholeList) {
  FeatureList merged;
  for (const char* name : {"a", "c", "c"}) merged.add(FEATURE_PROP, TYPE_INT, name);
  for (const char* name : {"c", "b", "a", "c"}) merged.add(FEATURE_MSG, TYPE_VOID, name);
  // Copied before either sort runs, so both lists start from the same order.
  FeatureList whole = merged;
  merged.sortFrom(3);
  whole.sort();
  std::string got, expected;
  // The kind is appended to the name, because otherwise the four entries named c would look alike
  // and their order could not be checked.
  for (const ClassFeature& f : merged.features) got += std::string(f.name.c_str()) + featureKindNames[f.kind] + " ";
  for (const ClassFeature& f : whole.features) expected += std::string(f.name.c_str()) + featureKindNames[f.kind] + " ";
  EXPECT_EQ(got, "aprop amsg bmsg cprop cprop cmsg cmsg ");
  EXPECT_EQ(got, expected);
}

TEST(FeatureTable, MatchesParameterClassesAndListsCandidates) {
  FeatureList* list = extractFeatures(&doorClass);
  // The mask lets one search cover several kinds, here messages and statuses.
  const uint32_t messages = featureKindBit(FEATURE_MSG) | featureKindBit(FEATURE_STATUS);
  EXPECT_EQ(list->find("hit", eFloat::staticTypeInfo(), messages)->paramClass, eFloat::staticTypeInfo());
  EXPECT_EQ(list->find("hit", eString2::staticTypeInfo(), messages)->paramClass, eString2::staticTypeInfo());
  // Both hit messages take a parameter, so a call without one matches neither.
  EXPECT_EQ(list->find("hit", nullptr, messages), nullptr);
  EXPECT_EQ(list->find("hit", eFloat::staticTypeInfo(), featureKindBit(FEATURE_STATUS)), nullptr);
  // A parameter of a derived class matches a feature that names its base.
  EXPECT_NE(list->find("touch", eFloat::staticTypeInfo(), messages), nullptr);
  EXPECT_EQ(list->find("touch", nullptr, messages), nullptr);
  // The candidates are limited by the mask as well: speed lists only its message without a
  // parameter, and jump, a native function, gives an empty text.
  EXPECT_STREQ(list->candidates("hit", messages).c_str(), "(float) or (str)");
  EXPECT_STREQ(list->candidates("speed", messages).c_str(), "()");
  EXPECT_STREQ(list->candidates("jump", messages).c_str(), "");
  delete list;
}

TEST(FeatureTable, CollectorFaultsAreFatal) {
  // Every extraction of a faulty class reports again.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(fatalOf(&twiceClass), "Class TestTwice has duplicated feature 'prop speed'.\n");
    EXPECT_EQ(fatalOf(&wideClass), "'enumSimpleProc' cannot be used with more than 1 arg.\nUse 'enumStackProc'.");
  }
}

TEST(FeatureTable, EveryExtractionInternsTheRoutinesAgain) {
  delete extractFeatures(&doorClass);
  // Empties the table and lets another routine take row 0, so jump has to land in row 1. A row
  // number remembered from the first extraction could now point at the wrong routine.
  clearScriptSymbolTable();
  internScriptSymbol("other", reinterpret_cast<eNativeProc>(&noProc), 0);
  FeatureList* list = extractFeatures(&doorClass);
  const ClassFeature* jump = list->find("jump", FEATURE_NATIVE_FNCT);
  ASSERT_NE(jump, nullptr);
  // Both rows hold the same routine address, but their names differ, so they are not merged.
  ASSERT_EQ(nativeSymbolTable.count(), 2);
  EXPECT_EQ(jump->data, 1);
  EXPECT_STREQ(nativeSymbolTable[1].name, "jump");
  delete list;
}

TEST(ClassFields, LookUpTheMiscSettings) {
  const struct {
    const char* name;
    int type;
  } cases[] = {{"box.x", TYPE_FLOAT}, {"buildStaticALBox", TYPE_BOOL}, {"childName", TYPE_STR},
               {"multiplayerType", TYPE_INT}, {"xref", TYPE_BOOL}, {"sphere.radius", TYPE_FLOAT}};
  for (const auto& c : cases) {
    const ClassFeature* f = findClassField(c.name);
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(f->type, c.type) << c.name;
    EXPECT_EQ(f->kind, FEATURE_PROP) << c.name;
  }
  // The count is fixed here, so adding or removing a setting means changing this number too.
  EXPECT_EQ(classFieldsTable().count(), 15);
  EXPECT_EQ(findClassField("Xref"), nullptr);
  // The dotted name is one whole key; its first part alone finds nothing.
  EXPECT_EQ(findClassField("box"), nullptr);
}

TEST(ScriptClassFeatures, WhenHandlersDecideTheSenders) {
  eRefPtr<Script> script(new Script);
  script->addState(script.get());
  // A handler refers to its message and class by their index in the script's string constants, so
  // these are added first.
  const int16_t died = int16_t(script->addStringConst("died"));
  const int16_t hit = int16_t(script->addStringConst("hit2"));
  const uint16_t enemy = uint16_t(script->addStringConst("Enemy"));
  // died has a world handler as well as a me handler. The world handler lifts the limit, so its
  // sender list is null, whereas hit2 gets the list ".", "Enemy" in handler order, with the dot
  // for me.
  script->handlers().append(eRefPtr<When>(new WhenWorld(nullptr, died)));
  script->handlers().append(eRefPtr<When>(new WhenMe(nullptr, died)));
  script->handlers().append(eRefPtr<When>(new WhenMe(nullptr, hit)));
  script->handlers().append(eRefPtr<When>(new WhenActorClass(nullptr, hit, enemy)));

  FeatureList* list = scriptClassFeatures(script.get());
  const ClassFeature* anySender = list->find("died", FEATURE_MSG);
  ASSERT_NE(anySender, nullptr);
  EXPECT_EQ(anySender->senders, nullptr);
  const ClassFeature* limited = list->find("hit2", FEATURE_MSG);
  ASSERT_NE(limited, nullptr);
  ASSERT_NE(limited->senders, nullptr);
  ASSERT_EQ(limited->senders->count(), 2);
  EXPECT_STREQ((*limited->senders)[0].c_str(), ".");
  EXPECT_STREQ((*limited->senders)[1].c_str(), "Enemy");
  delete list;
}

TEST(FeatureTable, PropertyListingRightAlignsEachLine) {
  FeatureList* list = extractFeatures(&doorClass);
  testing::internal::CaptureStdout();
  listProperties(list, "TestDoor");
  listProperties(list, "AClassNameLongerThanTheThirtyNineColumns");
  const std::string out = testing::internal::GetCapturedStdout();
  // "float TestDoor.speed" has 20 characters, so 19 spaces bring it to 39 columns. The longer line
  // exceeds that width and is printed whole without padding. Only the property is listed, not the
  // other features.
  EXPECT_EQ(out, std::string(19, ' ') + "float TestDoor.speed\nfloat AClassNameLongerThanTheThirtyNineColumns.speed\n");
  delete list;
}
