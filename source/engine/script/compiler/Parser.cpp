/*
 * Turns one script source into a syntax tree, trying the hand-written parser first and running the
 * generated one over the same source when that gives up or may not be tried. The parse entry and
 * the callbacks of the generated parser share the single s_parser state, so parses cannot overlap,
 * and setCompileContext has to come before parseScript. An exception of the tokenizer is parked
 * while the generated parser unwinds and is rethrown afterwards. A tree is handed out only when no
 * diagnostic was counted.
 */
#include "engine/script/compiler/Parser.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "ParserTables.h"
#include "core/platform/Log.h"
#include "core/scanner/ErrorList.h"
#include "core/scanner/Preprocessor.h"
#include "core/scanner/SymbolTable.h"
#include "engine/script/compiler/ParserInternal.h"
#include "engine/script/compiler/ScriptCompileContext.h"
#include "engine/script/compiler/parseActions.h"

namespace {
// A longer message is cut by vsnprintf to 2047 characters and the terminator.
constexpr int MESSAGE_WORK_AREA = 2048;

struct ParserState {
  ScriptCompileContext* context = nullptr;
  Preprocessor* preprocessor = nullptr;
  eString compiledFile;
  SyntaxNode* root = nullptr;
  SyntaxNode* classNode = nullptr;
  std::exception_ptr tokenizerFailure;
  bool descentParsing = true;
  bool lastByDescent = false;
};
ParserState s_parser;

// Diagnostics of the hand-written parse, printed when it succeeds; when it gives up, the generated parser reads the
// source again and they come again in their places among its own.
std::vector<eString> s_held;

// Holds back the diagnostics of the hand-written parse while it lives.
class DiagnosticHold {
 public:
  DiagnosticHold() { holdDiagnostics(&s_held); }
  // Runs on an exception too, so later diagnostics never keep flowing into s_held.
  ~DiagnosticHold() { holdDiagnostics(nullptr); }
  DiagnosticHold(const DiagnosticHold&) = delete;
  DiagnosticHold& operator=(const DiagnosticHold&) = delete;
};

int32_t rootHeight(const SyntaxNode* first) {
  int32_t height = 0;
  for (; first; first = first->next)
    if (first->height() > height) height = first->height();
  return height;
}

// Reports the first node deeper than MAX_TREE_DEPTH, visiting a node, its children from the last to the first,
// then its next sibling; recursion stops at that depth. True once reported.
bool reportTooDeep(const SyntaxNode* first, int depth) {
  for (const SyntaxNode* node = first; node; node = node->next) {
    // Siblings are walked by the loop and only children recurse, so a long statement list costs no
    // stack. Counting starts at 1: a node with 999 ancestors passes, its child is reported.
    if (depth > MAX_TREE_DEPTH) {
      reportAtNode(node, "nesting too deep (MAX_TREE_DEPTH=%i).", MAX_TREE_DEPTH);
      return true;
    }
    for (int i = 3; i >= 0; --i)
      if (node->child(i) && reportTooDeep(node->child(i), depth + 1)) return true;
  }
  return false;
}

// The trees belong to the arena of the context they were parsed in.
void discardTrees() { s_parser.root = s_parser.classNode = nullptr; }
}  // namespace

// A null node leaves the list as it is. The node may itself head a chain: appending B, already
// linked to C, makes C the last; with B as last, the next append would cut C off.
NodeList listAppend(NodeList list, SyntaxNode* node) {
  if (!node) return list;
  if (list.last)
    list.last->next = node;
  else
    list.first = node;
  list.last = lastSibling(node);
  return list;
}

// The bits come back unfiltered, those outside allowed included.
uint16_t takeModifiers(const SourcePosition& at, ModifierSet set, uint16_t allowed, const char* what) {
  if (!set.bits && !set.duplicates) return 0;
  for (int bit = 0; bit < MODIFIER_BIT_COUNT; ++bit)
    if (set.duplicates & (1u << bit)) reportAt(at, "duplicated modifier <%s> present.", modifierNames[bit]);
  checkModifiers(at, set.bits, allowed, what);
  return set.bits;
}

void refuseModifiers(const SourcePosition& at, ModifierSet set) {
  // Zero bits are passed so that this call deals with the duplicates alone; rejectModifiers then
  // handles the bits themselves.
  takeModifiers(at, ModifierSet{0, set.duplicates}, 0, "");
  rejectModifiers(at, set.bits);
}

int parserNextToken() {
  if (s_parser.tokenizerFailure) return END_OF_INPUT;
  TokenValue value{};
  TokenLocation location{};
  int code;
  try {
    code = s_parser.preprocessor->nextToken(&value, &location);
  } catch (...) {
    // Ends the parse quietly so that the parser releases its stack; the failure is rethrown afterwards.
    s_parser.tokenizerFailure = std::current_exception();
    return END_OF_INPUT;
  }
  // Written only after a successful read, so after a failure both still describe the last good
  // token.
  brullval.token = value;
  brullloc = location;
  return code;
}

void parserSyntaxError(const char* message) {
  // The END_OF_INPUT given after a tokenizer failure can itself look like a syntax error;
  // reporting that would blame the script's grammar for a failed read.
  if (s_parser.tokenizerFailure) return;
  if (strcmp(message, "memory exhausted") == 0) {
    parserReportAt(brullloc, "parser stack overflow");
    return;
  }
  // Left pending rather than reported, so that a more specific diagnostic of the same line can
  // replace it.
  setPendingSyntaxError("parse error", brullloc);
}

void parserReportAt(const SourcePosition& at, const char* fmt, ...) {
  char message[MESSAGE_WORK_AREA];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(message, sizeof message, fmt, ap);
  va_end(ap);
  // The text is already formatted; passing it through "%s" keeps a percent sign in it from being
  // read as a format again.
  reportAt(at, "%s", message);
}

void parserSetRoot(SyntaxNode* root, SyntaxNode* classNode) {
  s_parser.root = root;
  s_parser.classNode = classNode;
}

const char* parserIntern(const char* text) { return s_parser.context->symbols.internString(text); }

SyntaxNode* parseScript(const char* fileName) {
  discardTrees();
  s_parser.tokenizerFailure = nullptr;
  const eString shownName = s_parser.compiledFile.length() ? s_parser.compiledFile : eString(fileName);
  if (!s_parser.context) eFatal("%s: parse failed: no compile context.", fileName);
  int result = 0;
  bool parsedByDescent;
  {
    Preprocessor preprocessor(s_parser.context->symbols, fileName);
    s_parser.preprocessor = &preprocessor;
    parserResetErrorCount();
    // The token code of "return" can be changed through setReturnToken, so it is saved here to let
    // a second pass start from the same code as the first.
    SymbolEntry* returnEntry = s_parser.context->symbols.findIdentifier("return");
    const int returnToken = returnEntry ? returnEntry->tokenCode : 0;
    s_held.clear();
    {
      const DiagnosticHold hold;
      parsedByDescent = s_parser.descentParsing && !preprocessor.mayHoldDirectives() &&
                        parseByDescent(preprocessor.mainScanner(), &s_parser.root, &s_parser.classNode);
    }
    if (parsedByDescent) {
      // The hold ended with the block above, so these go out as ordinary reports instead of back
      // into the list being walked.
      for (const eString& text : s_held) reportDiagnosticText(text);
    } else {
      // The generated parser reads the source again and gives the diagnostics.
      discardTrees();
      if (returnEntry) returnEntry->tokenCode = returnToken;
      preprocessor.reset();
      // Gives an error raised before the first token a position in this source, not one left from
      // an earlier parse.
      brullloc.fileName = parserIntern(preprocessor.fileName().c_str());
      brullloc.line = 1;
      brullloc.column = 0;
      result = brulparse();
    }
    s_held.clear();
    // The preprocessor is a local of this block, so the shared pointer must not outlive it.
    s_parser.preprocessor = nullptr;
  }
  s_parser.lastByDescent = parsedByDescent;
  if (s_parser.tokenizerFailure) {
    // The fatal error that stopped the tokenizer ends the stage.
    discardDiagnostics();
    discardTrees();
    std::rethrow_exception(std::exchange(s_parser.tokenizerFailure, nullptr));
  }
  // Has to precede the diagnostic count below, so that a syntax error still pending is counted and
  // the tree dropped.
  flushPendingSyntaxError();
  // A tree of the hand-written parser is walked only when its height exceeds the limit; one of the
  // generated parser always is.
  if (!parsedByDescent || rootHeight(s_parser.root) > MAX_TREE_DEPTH) reportTooDeep(s_parser.root, 1);
  if (diagnosticCount() > 0) discardTrees();
  stageSummary("parse", shownName.c_str());
  if (parserErrorCount() > 0) {
    eLogf_SetLocation("parse.y", __LINE__);
    eLogf_Error("%s: parse failed: returns %i, yynerrs=%i\n", shownName.c_str(), result, parserErrorCount());
  }
  if (!s_parser.root) {
    eLogf_SetLocation("parse.y", __LINE__);
    eLogf_Error("%s: parse failed: actor has not been parsed.", shownName.c_str());
  }
  // The root is handed over and forgotten, while the class node stays for parsedClassNode until
  // the next parse discards it.
  return std::exchange(s_parser.root, nullptr);
}

void setDescentParsing(bool on) { s_parser.descentParsing = on; }
bool lastParseByDescent() { return s_parser.lastByDescent; }

SyntaxNode* parsedClassNode() { return s_parser.classNode; }

void setCompileContext(ScriptCompileContext* context) { s_parser.context = context; }
ScriptCompileContext* compileContext() { return s_parser.context; }

// Null clears the name, and parseScript then shows its own argument instead.
void setCompiledFileName(const char* name) { s_parser.compiledFile = name ? name : ""; }
const char* compiledFileName() { return s_parser.compiledFile.c_str(); }

void setReturnToken(int tokenCode) {
  if (SymbolEntry* entry = s_parser.context ? s_parser.context->symbols.findIdentifier("return") : nullptr)
    entry->tokenCode = tokenCode;
}

// The grammar's token numbers are the scanner's.
static_assert(int(P_TOK_IMPORT) == int(TOK_IMPORT) && int(P_vreturn) == int(vreturn) &&
              int(P_TOK_FUNCTION) == int(TOK_FUNCTION) && int(P_FLOAT_LITERAL) == int(FLOAT_LITERAL) &&
              int(P_TYPE_NAME) == int(TYPE_NAME));
