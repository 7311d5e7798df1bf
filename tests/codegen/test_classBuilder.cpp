// Class declarations: states and their overriding rules, fields, node references, when-handlers and property
// assignments, on a class being built.
#include <gmock/gmock.h>


#include "CodeGenTestUtil.h"
#include "engine/script/compiler/ClassBuilder.h"
#include "engine/script/compiler/Scope.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/When.h"

namespace {
using testing::HasSubstr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class ClassBuilder : public CodeGenFixture {
 protected:
  ClassBuilder() {
    script()->setFileName("scripts/Test.def");
    script()->setName("Test");
    // The class is opened and given its root scope here, so a test can declare into the root state
    // at once.
    beginClass(ctx, script());
    pushScope(ctx, script());
  }
  ~ClassBuilder() override {
    for (SyntaxNode* n : m_decls) freeTree(n);
  }

  // Hands a declaration tree to the fixture. The trees live until the end of the test because the
  // context keeps pointers to the state declarations and a later pass enters them again.
  SyntaxNode* keep(SyntaxNode* n) {
    m_decls.push_back(n);
    return n;
  }
  SyntaxNode* stateDecl(const char* name, uint16_t modifiers = 0) {
    SyntaxNode* n = keep(makeNode(NODE_STATE, ident(name)));
    n->setModifiers(modifiers);
    return n;
  }
  // The declared state becomes the current one. Without a leaveState call the next declaration
  // nests inside it.
  State* declare(const char* name, uint16_t modifiers = 0) { return declareState(ctx, stateDecl(name, modifiers)); }
  // A state the class inherited: not declared by this compile.
  State* inherited(const char* name, uint16_t flags = 0) {
    // Added to the script directly and not through declareState, so it lacks FLAG_NEW and no
    // declaration is recorded for it. That is how a state from a base class looks to the builder.
    eRefPtr<State> s = new State(name);
    script()->addState(s.get());
    ctx.currentState->addChild(s.get());
    s->setFlags(flags);
    return s.get();
  }
  void prop(const char* gadget, const char* name, SyntaxNode* value) {
    // The gadget name "misc" addresses the settings of the class itself; other names must be
    // declared gadgets.
    declareProp(ctx, keep(makeNode(NODE_PROP, nullptr, ident(name), value)), gadget);
  }
  // Clears what it returns, so the next check sees only the messages of its own step.
  std::string takeDiagnostics() {
    std::string text = diagnostics();
    discardDiagnostics();
    return text;
  }

 private:
  std::vector<SyntaxNode*> m_decls;
};

TEST_F(ClassBuilder, StatesNestUnderTheCurrentStateAndRecordTheirIndex) {
  SyntaxNode* decl = stateDecl("walk", MOD_DEFAULT);
  State* walk = declareState(ctx, decl);
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(ctx.currentState, walk);
  // The class is the root state with index 0, so the first declared state gets index 1 and parent
  // index 0.
  EXPECT_EQ(walk->index(), 1);
  EXPECT_EQ(walk->parentIndex(), 0);
  EXPECT_EQ(walk->level(), 1);
  EXPECT_EQ(walk->flags(), State::FLAG_DEFAULT | State::FLAG_NEW);
  // The index is also written into the declaration, which lets a later pass find the state from
  // its tree.
  EXPECT_EQ(decl->value, 1);
  EXPECT_EQ(ctx.states.count(), 1);
  leaveState(ctx);
  EXPECT_EQ(ctx.currentState, script());
  EXPECT_EQ(takeDiagnostics(), "");
}

// Three situations: an inherited state with and without the modifier, the modifier with nothing to
// override, and a second declaration in the same class. The errors do not stop the build, so each
// step still leaves the state it entered.
TEST_F(ClassBuilder, OverridingRulesForStates) {
  State* base = inherited("run");
  State* again = declare("run");
  EXPECT_EQ(again, base) << "an inherited state is overridden in place";
  EXPECT_THAT(takeDiagnostics(), HasSubstr("overriding state 'run' requires explicit <overridden> modifier."));
  leaveState(ctx);

  inherited("jump");
  declare("jump", MOD_OVERRIDDEN);
  EXPECT_EQ(takeDiagnostics(), "");
  leaveState(ctx);

  declare("fly", MOD_OVERRIDDEN);
  EXPECT_THAT(takeDiagnostics(), HasSubstr("state 'fly' has <overridden> modifier, but not found in super context."));
  leaveState(ctx);
  // The failed override above created fly all the same. This declaration therefore meets a state
  // of the same class, and the modifier would not matter here.
  declare("fly");
  EXPECT_THAT(takeDiagnostics(), HasSubstr("state 'fly' already declared elsewhere."));
  leaveState(ctx);
}

TEST_F(ClassBuilder, ASecondDefaultChildIsAnErrorOnlyInTheSameClass) {
  // Inherited default: the walk state below takes the flag from it without a message. run then
  // meets a default declared in this same class, and that is the error.
  State* old = inherited("idle", State::FLAG_DEFAULT);
  declare("walk", MOD_DEFAULT);
  leaveState(ctx);
  EXPECT_EQ(takeDiagnostics(), "");
  EXPECT_FALSE(old->flags() & State::FLAG_DEFAULT) << "the inherited default gives way";
  declare("run", MOD_DEFAULT);
  leaveState(ctx);
  EXPECT_THAT(takeDiagnostics(), HasSubstr("<default> state already present."));
}

TEST_F(ClassBuilder, StatesNestElevenLevelsDeep) {
  // Nothing is left between the declarations, so each state nests in the one before. The root is
  // level 0, which makes level 11 the last of the twelve.
  for (int level = 1; level < MAX_STATE_LEVELS; ++level) declare(("s" + std::to_string(level)).c_str());
  EXPECT_EQ(ctx.currentState->level(), 11);
  EXPECT_EQ(takeDiagnostics(), "");
  declare("tooDeep");
  EXPECT_THAT(takeDiagnostics(), HasSubstr("actor too deep: max 12 levels."));
}

// Fields are looked up through the current state. _speed is found while walk is open, is not
// attributed to the root, and disappears from view once walk is left.
TEST_F(ClassBuilder, FieldsBelongToTheirStateAndComeBackAsSymbols) {
  State* walk = declare("walk");
  const int speed = declareField(ctx, "_speed", T(TYPE_FLOAT), MOD_PERSISTENT);
  EXPECT_EQ(findFieldIndex(ctx, "_speed"), speed);
  EXPECT_EQ(findFieldOfState(ctx, "_speed", walk->index()), speed);
  EXPECT_EQ(findFieldOfState(ctx, "_speed", 0), -1);
  leaveState(ctx);
  EXPECT_EQ(findFieldIndex(ctx, "_speed"), -1);

  // The second pass enters the state again from its recorded declaration and turns its fields into
  // symbols, which is how code inside the state finds them by name.
  enterStateScope(ctx, ctx.stateDecls[0]);
  EXPECT_EQ(ctx.currentState, walk);
  declareStateFields(ctx);
  ScriptSymbol* s = findSymbol(ctx, "_speed");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->kind, SYM_FIELD);
  EXPECT_EQ(s->index, speed);
  // The fixture's fields fill cells 0 to 5 (1 + 3 + 1 + 1), so the next free cell is 6.
  EXPECT_EQ(script()->fields()[speed].cell(), 6) << "after the fixture's six cells";
}

TEST_F(ClassBuilder, MiscPropertiesSetTheClassSettings) {
  prop("misc", "xref", lit(1, TYPE_BOOL));
  // An int literal is accepted for a float setting and stored as 3.0.
  prop("misc", "box.x", lit(3));
  prop("misc", "desc", lits("a door"));
  prop("misc", "multiplayerType", lit(2));
  EXPECT_EQ(takeDiagnostics(), "");
  EXPECT_TRUE(script()->getBoolConst("xref", false));
  EXPECT_FLOAT_EQ(script()->getFloatConst("box.x", 0), 3.0f);
  EXPECT_EQ(script()->getStringProp("desc", ""), eString("a door"));
  EXPECT_EQ(script()->getIntConst("multiplayerType", 0), 2);

  struct Case {
    const char* property;
    SyntaxNode* value;
    const char* message;
  };
  // Rows run in order on one class. The last row depends on the xref assigned at the top of the
  // test; the first row fails before that matters, because its value is a variable and not a
  // literal.
  const Case cases[] = {
      {"xref", local(0, TYPE_BOOL, "_flag"), "'misc.xref': misc prop must be initialized with literal."},
      {"light", lit(2), "prop 'misc.light' requires -bool- value."},
      {"multiplayerType", litf(2.5f), "prop 'misc.multiplayerType' requires -int- value."},
      {"box.y", lits("x"), "prop 'misc.box.y' requires -float- or -int- value."},
      {"mesh", lit(1), "prop 'misc.mesh' requires -string- value."},
      {"nonsense", lit(1), "unknown prop 'misc.nonsense'."},
      {"xref", lit(0, TYPE_BOOL), "prop 'misc.xref' already defined."},
  };
  for (const Case& c : cases) {
    prop("misc", c.property, c.value);
    EXPECT_THAT(takeDiagnostics(), HasSubstr(c.message)) << c.property;
  }

  // A derived class replaces what its base assigned without a message.
  for (eRefPtr<Property>& p : script()->properties()) p->setAssignedHere(false);
  // With the marks cleared above, the existing properties look inherited, so the new value
  // replaces the old one.
  prop("misc", "xref", lit(0, TYPE_BOOL));
  EXPECT_EQ(takeDiagnostics(), "");
  EXPECT_FALSE(script()->getBoolConst("xref", true));
}

// A gadget property is stored with the slot of its gadget as target. Slots follow declaration
// order: clock is 0 and legs is 1.
TEST_F(ClassBuilder, GadgetPropertiesTargetTheGadgetsSlot) {
  declareGadget(ctx, eTypeInfo::findByName("Timer"), "clock");
  declareGadget(ctx, eTypeInfo::findByName("Anim"), "legs");
  ASSERT_EQ(script()->gadgetDecls().count(), 2);
  EXPECT_EQ(script()->gadgetDecls()[1].slot, 1);
  prop("legs", "startFrame", lit(3));
  EXPECT_EQ(takeDiagnostics(), "");
  ASSERT_EQ(script()->properties().count(), 1);
  const Property* p = script()->properties()[0].get();
  EXPECT_EQ(p->target(), 1);
  EXPECT_EQ(p->kind(), Property::KIND_FLOAT);
  // The int literal 3 was converted for the float property, so the raw value holds the bits of 3.0
  // and has to be read back as a float.
  EXPECT_FLOAT_EQ(cellToFloat(ScriptCell(int32_t(p->rawValue()))), 3.0f);
  EXPECT_GT(p->applyOffset(), Property::APPLY_POLL);
  prop("legs", "useRandomFrame", lit(2));
  EXPECT_THAT(takeDiagnostics(), HasSubstr("prop 'legs.useRandomFrame' requires -bool- value."));

  // An unknown property of a known gadget prints the properties the gadget does have, besides the
  // diagnostic. That list goes to standard output and is captured here.
  CaptureStdout();
  prop("legs", "noSuchProperty", lit(1));
  const std::string out = GetCapturedStdout();
  EXPECT_THAT(takeDiagnostics(), HasSubstr("unknown prop 'legs.noSuchProperty'."));
  // Each property on a line of its own, padded by 39 less the lengths of the gadget and type names.
  EXPECT_THAT(out, HasSubstr("\n" + std::string(39 - 4 - 5, ' ') + "float legs.startFrame\n"));
  // Type names of different length end in the same column: "bool" is preceded by 31 spaces and
  // "float" by 30.
  EXPECT_THAT(out, HasSubstr("\n" + std::string(39 - 4 - 4, ' ') + "bool legs.useRandomFrame\n"));
  prop("nobody", "x", lit(1));
  EXPECT_THAT(takeDiagnostics(), HasSubstr("unknown prop 'nobody.x'."));
}

TEST_F(ClassBuilder, NodeReferencesAndTheirOverrides) {
  auto nodeDecl = [&](const char* cls, const char* name, uint16_t modifiers = 0) {
    SyntaxNode* n = keep(makeNode(NODE_NODE, ident(cls), ident(name), lits("path/to")));
    n->setModifiers(modifiers);
    declareNode(ctx, n);
  };
  nodeDecl("eNode", "door");
  EXPECT_EQ(takeDiagnostics(), "");
  ScriptSymbol* door = findSymbol(ctx, "door");
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->kind, SYM_NODE);
  // The symbol's index leads to the path, which is stored in the script.
  EXPECT_EQ(script()->nodePath(door->index), eString("path/to"));
  EXPECT_EQ(script()->nodeDecls().count(), 1);

  nodeDecl("eNode", "door");
  EXPECT_THAT(takeDiagnostics(), HasSubstr("node/actor 'door' already declared."));
  // Clearing the two marks turns the symbol into an inherited one. The same declaration now asks
  // for the modifier instead of being reported as a duplicate.
  door->declaredHere = false;  // as a base class's node appears in a derived class
  door->overridden = false;
  nodeDecl("eNode", "door");
  EXPECT_THAT(takeDiagnostics(), HasSubstr("overriding node/actor 'door' requires explicit <overridden> modifier."));
  nodeDecl("eNode", "window", MOD_OVERRIDDEN);
  EXPECT_THAT(takeDiagnostics(),
              HasSubstr("node/actor 'window' has <overridden> modifier, but not found in super context."));
  nodeDecl("NoSuchClass", "ghost");
  EXPECT_THAT(takeDiagnostics(), HasSubstr("Class 'NoSuchClass' is not registered."));
  // A node of an unknown class leaves no symbol behind, so later uses of the name do not find a
  // half-made node.
  EXPECT_EQ(findSymbol(ctx, "ghost"), nullptr);
  // Gadgets and nodes share one set of names.
  declareGadget(ctx, eTypeInfo::findByName("Timer"), "clock");
  nodeDecl("eNode", "clock");
  EXPECT_THAT(takeDiagnostics(), HasSubstr("Node name 'clock' already used."));
}

TEST_F(ClassBuilder, WhenHandlersReplaceOnlyInheritedEquals) {
  eRefPtr<Fnct> inheritedHandler = new Fnct("hit", T(TYPE_VOID));
  // A new function carries a mark of its own class; with the flags at zero this handler counts as
  // inherited.
  inheritedHandler->flags = 0;
  // A handler identifies its message by the index of the name among the string constants. The
  // three handlers use the same index and are therefore equal.
  const int16_t message = int16_t(script()->addStringConst("hit"));
  SyntaxNode* decl = keep(makeNode(NODE_WHEN, ident("me"), ident("hit")));
  eRefPtr<When> first = new WhenMe(inheritedHandler.get(), message);
  declareWhen(ctx, first.get(), decl);
  eRefPtr<Fnct> ownHandler = new Fnct("hit", T(TYPE_VOID));
  eRefPtr<When> second = new WhenMe(ownHandler.get(), message);
  // Takes the place of the inherited handler in the list instead of being appended, so one message
  // still has a single handler.
  declareWhen(ctx, second.get(), decl);
  EXPECT_EQ(takeDiagnostics(), "");
  ASSERT_EQ(script()->handlers().count(), 1);
  EXPECT_EQ(script()->handlers()[0].get(), second.get());

  // Now the handler in place belongs to this class, so an equal one is an error and the earlier
  // one stays.
  eRefPtr<When> third = new WhenMe(new Fnct("hit", T(TYPE_VOID)), message);
  declareWhen(ctx, third.get(), decl);
  EXPECT_THAT(takeDiagnostics(), HasSubstr("when 'me.hit' already defined."));
  EXPECT_EQ(script()->handlers()[0].get(), second.get());
}

}  // namespace
