// Value gadgets driven by compiled scripts: comparisons, arithmetic, the fatal texts, commits and restarts.
#include <algorithm>

#include "ScriptedGadgets.h"
#include "core/FatalMessage.h"
#include "engine/gadgets/ValueGadgets.h"

namespace {
// The second line printed is 3 * 4 = 12, plus 1 is 13, less 0.5 is 12.5, halved is 6.25. lt and gt
// take a number or another Float.
constexpr const char* COMPARER = R"(?actor Comparer {
  gadget Float f
  gadget Float g
  enter {
    f.set(3.0)
    g.set(4.0)
    println(f.lt(4.0), f.gt(4.0), f.le(3.0), f.ge(3.0), f.eq(3.0), f.ne(3.0), f.lt(g), f.gt(g))
    f.mul(g)
    f.inc()
    f.sub(0.5)
    f.div(2.0)
    println(f.get())
    f.print()
  }
}
)";

constexpr const char* DIVIDER = R"(?actor Divider {
  gadget Float f
  enter {
    f.set(2.0)
    f.div(0.0)
  }
}
)";

// Three kinds of float that differ only in what a restart leaves in them. change() writes after
// the commit, so that the committed and the current value differ.
constexpr const char* KEEPER = R"(?actor Keeper {
  gadget Float plain
  gadget SessionFloat kept
  gadget CommitableFloat committed
  enter {
    plain.set(5.0)
    kept.set(5.0)
    committed.set(3.0)
  }
  void change() {
    committed.set(7.0)
  }
  void show() {
    println(plain.get(), " ", kept.get(), " ", committed.get())
  }
}
)";
}  // namespace

TEST(ScriptedValues, AScriptComparesAndComputesWithFloats) {
  ScriptedScene s;
  Actor* a = s.add(COMPARER);
  ASSERT_TRUE(a);
  EXPECT_EQ(ScriptedScene::start(a), "truefalsetruetruetruefalsetruefalse\n6.25\nFloat::print: f: 6.25\n");
}

TEST(ScriptedValues, DivisionByZeroIsFatalAndNamesTheActorAndTheGadget) {
  ScriptedScene s;
  Actor* a = s.add(DIVIDER);
  ASSERT_TRUE(a);
  EXPECT_EQ(fatalMessageOf([&] { ScriptedScene::start(a); }), "Division by zero: $/Divider / Float: f");
}

TEST(ScriptedValues, ARestartKeepsTheSessionValueAndTakesBackTheCommittedOne) {
  ScriptedScene s;
  // The cells belong to the host and outlive a test, so values left by earlier tests are cleared.
  std::fill_n(theGadgetHost().committedFloatCells(), eGadgetHost::COMMITTED_FLOATS, 0.0f);
  Actor* a = s.add(KEEPER);
  ASSERT_TRUE(a);
  ScriptedScene::start(a);
  // Commits 3; the 7 written afterwards is not committed.
  s.scene->commit();
  ScriptedScene::call(a, "change");
  EXPECT_EQ(ScriptedScene::call(a, "show"), "5 5 7\n");
  a->restart(&a->anim());
  std::string values;
  for (const eRefPtr<Gadget>& g : a->gadgets)
    if (g && g->isKindOf<Float>()) values += std::to_string(int(static_cast<Float*>(g.get())->value()));
  // In order of declaration: plain is back at 0, kept still holds 5 and committed returns to 3. A
  // plain value of 0 also shows that the restart did not run enter again.
  EXPECT_EQ(values, "053");
}
