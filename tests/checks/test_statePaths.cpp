// State paths: lookup below the current state and outwards, succ_of/pred_of offsets, the depth limit.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/scanner/ErrorList.h"
#include "engine/script/compiler/Features.h"
#include "engine/script/compiler/SyntaxNode.h"
#include "engine/script/vm/Script.h"

namespace {

class StateTree : public testing::Test {
 protected:
  // The script is its own top state and is added first. Below it stand a with a1 to a3, b with b1,
  // and a chain from c1 down to c13. The order of adding matters, since succ_of and pred_of step
  // through siblings in that order.
  StateTree() : script(new Script) {
    script->addState(script.get());
    State* a = add(script.get(), "a");
    for (const char* name : {"a1", "a2", "a3"}) add(a, name);
    add(add(script.get(), "b"), "b1");
    State* chain = script.get();
    for (int level = 1; level <= 13; ++level) chain = add(chain, ("c" + std::to_string(level)).c_str());
  }
  // The path nodes are freed by hand, as they are plain pointers. Pending diagnostics are dropped
  // so that they do not count in the next test, which may expect none.
  ~StateTree() override {
    for (SyntaxNode* path : paths) freeTree(path);
    discardDiagnostics();
  }

  State* add(State* parent, const char* name) {
    auto* state = new State(name);
    script->addState(state);
    parent->addChild(state);
    return state;
  }

  // The state of a "::"-separated path from the top.
  State* find(const std::string& qualified) {
    State* state = script.get();
    // Walks one name per round and stops with null at the first one missing. For "a::a1" the start
    // goes from 0 to 3 and then to 7, past the length of 5, which ends the loop.
    for (size_t at = 0; state && at <= qualified.size();) {
      size_t end = qualified.find("::", at);
      if (end == std::string::npos) end = qualified.size();
      state = state->findChild(qualified.substr(at, end - at).c_str());
      at = end + 2;
    }
    return state;
  }

  // "a::b" with "+"/"-" prefixes for succ_of/pred_of on an element.
  SyntaxNode* path(const std::vector<std::string>& elements) {
    SyntaxNode* first = nullptr;
    // Points at the link to fill next, so the first node needs no special case.
    SyntaxNode** tail = &first;
    for (const std::string& element : elements) {
      size_t at = 0;
      int offset = 0;
      while (at < element.size() && (element[at] == '+' || element[at] == '-')) offset += element[at++] == '+' ? 1 : -1;
      // The nodes keep bare pointers to these names. A deque leaves its existing elements in place
      // when it grows at the end, so the pointers stay valid; a vector could move the strings.
      kept.push_back(element.substr(at));
      SyntaxNode* node = makeNode(NODE_IDENTIFIER);
      node->name = kept.back().c_str();
      // The signs add up, so "++a2" gives 2 and "-a1" gives -1.
      node->value = offset;
      *tail = node;
      tail = &node->next;
    }
    paths.push_back(first);
    return first;
  }

  eRefPtr<Script> script;
  std::vector<SyntaxNode*> paths;
  std::deque<std::string> kept;  // the names the path nodes point at
};

}  // namespace

TEST_F(StateTree, ResolvesRelativeAndCyclicPaths) {
  // The search starts among the children of the current state and moves outwards. Offsets wrap
  // around: two steps on from a2 pass a3 and reach a1, and one step back from a1 reaches a3. The
  // last row starts 12 levels down, from where the top can still be reached.
  const struct {
    const char* from;
    std::vector<std::string> path;
    const char* target;
  } cases[] = {
      {"a", {"a1"}, "a::a1"},
      {"a", {"+a3"}, "a::a1"},
      {"a", {"-a1"}, "a::a3"},
      {"a", {"++a2"}, "a::a1"},
      {"a::a1", {"a2"}, "a::a2"},
      {"a::a1", {"b", "b1"}, "b::b1"},
      {"b::b1", {"a", "-a1"}, "a::a3"},
      {"a", {"+b"}, "c1"},
      {"c1::c2::c3::c4::c5::c6::c7::c8::c9::c10::c11::c12", {"a"}, "a"},
  };
  for (const auto& c : cases) {
    State* from = find(c.from);
    ASSERT_NE(from, nullptr) << c.from;
    State* target = resolveStatePath(from, path(c.path), script.get());
    ASSERT_NE(target, nullptr) << c.from << " -> " << c.target;
    EXPECT_EQ(target, find(c.target)) << c.from << " -> " << c.target;
  }
  EXPECT_EQ(diagnosticCount(), 0);
}

TEST_F(StateTree, ReportsMissingPathsAndTooDeepSearches) {
  // From b, a1 is not found because the search looks at children of b and of the top, not inside
  // the sibling a. One level below the deepest start that works, c13 gives the depth error
  // although a exists.
  const struct {
    const char* from;
    std::vector<std::string> path;
    const char* message;
  } cases[] = {
      {"a", {"zz"}, "state 'zz' cannot be found."},
      {"a::a2", {"a", "zz"}, "state 'a::zz' cannot be found."},
      {"b", {"a1"}, "state 'a1' cannot be found."},
      {"c1::c2::c3::c4::c5::c6::c7::c8::c9::c10::c11::c12::c13", {"a"}, "actor too deep."},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    State* from = find(c.from);
    ASSERT_NE(from, nullptr) << c.from;
    State* target = resolveStatePath(from, path(c.path), script.get());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(target, nullptr) << c.message;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}
