/*
 * Turns the raw tokens of nested scanners into the stream that callers read. nextToken passes
 * plain tokens straight on and sends the rest through nextProcessedToken, which carries out
 * directives, replaces defined names and starts macro calls. readSource feeds it from the
 * innermost active expansion first, then from the current scanner. Call arguments are read through
 * nextToken again, so expansion recurses there, while a macro body is stored raw and processed as
 * it is handed out. Scanners opened by includes live until destruction; reset rewinds them for a
 * further pass, which must meet the same includes in the same order.
 */
#include "core/scanner/Preprocessor.h"

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "core/platform/Log.h"
#include "core/scanner/ErrorList.h"
#include "core/scanner/SymbolTable.h"

namespace {
const char* const POSITION_SEPARATOR =
    " // ---------------------------------------------------------------------------";
const char* const EXPANSION_ITEM = "\n     -   ";

// Callers test this before they read value.symbol, which literals do not set.
bool isIdentifier(const TokenRecord& t) { return t.code == IDENTIFIER; }

// The characters of an int literal as written, or its value when the location holds no digits.
eString intSourceText(const TokenRecord& t) {
  // The span covers leading zeros and a suffix, so pasting 007 to a gives a007 and pasting 5s
  // gives a5s, a spelling that the value alone has lost. A token put in place of a defined name
  // keeps the location of that name, whose text starts with no digit, so the value is printed:
  // with N defined as 007, an argument N pastes as 7.
  const TokenLocation& l = t.location;
  const int length = l.lastColumn - l.firstColumn + 1;
  if (l.text && l.firstLine == l.lastLine && length > 0 && l.text[0] >= '0' && l.text[0] <= '9')
    return eString(l.text, size_t(length));
  return eString::format("%i", t.value.intValue);
}

eString tokenText(const TokenRecord& t) { return tokenToText(t.code, t.value); }
}  // namespace

eString Macro::description() const {
  eString text = name + eString::format("/%i(", parameters.count());
  for (int i = 0; i < parameters.count(); ++i) {
    text += i ? ", " : " ";
    text += parameters[i];
  }
  text += " )";
  return text;
}

// Compares the spelling and returns the first match, so of two parameters with one name only the
// first is ever substituted.
int Macro::parameterIndex(const TokenRecord& token) const {
  if (!isIdentifier(token)) return -1;
  for (int i = 0; i < parameters.count(); ++i)
    if (strcmp(parameters[i].c_str(), token.value.symbol->name) == 0) return i;
  return -1;
}

eString MacroExpandContext::description() const {
  std::string text = macro->name.c_str();
  text += "/" + std::to_string(arguments.count()) + "(";
  for (int i = 0; i < arguments.count(); ++i) {
    if (i) text += ", ";
    // The tokens of one argument are joined without spaces: a + b reads a+b.
    for (const TokenRecord& t : arguments[i]) text += tokenText(t).c_str();
  }
  text += ")";
  return eString(text.c_str(), text.size());
}

// Positions do not count: a new call stands at the start of the body, while the active call it
// repeats is already partway through.
bool MacroExpandContext::sameCall(const MacroExpandContext& other) const {
  if (macro != other.macro || arguments.count() != other.arguments.count()) return false;
  for (int i = 0; i < arguments.count(); ++i) {
    const eArray<TokenRecord>& a = arguments[i];
    const eArray<TokenRecord>& b = other.arguments[i];
    if (a.count() != b.count()) return false;
    for (int k = 0; k < a.count(); ++k)
      if (!(a[k] == b[k])) return false;
  }
  return true;
}

Preprocessor::Preprocessor(ScriptSymbols& symbols, const char* fileName)
    : m_symbols(symbols), m_mainScanner(symbols, fileName), m_current(&m_mainScanner) {}

// Token records point into the text buffers of the scanners, so the expansions and macros that
// hold such records go before the scanners. m_openedScanners owns its entries; m_includeStack and
// m_current only borrow them.
Preprocessor::~Preprocessor() {
  m_expansions.clear();
  m_macros.clear();
  for (Scanner* s : m_openedScanners) delete s;
}

// Starts another pass over the same text without loading a file again: the opened scanners stay in
// their list, rewound, and m_reuseIndex starts over so that includeFile hands them out in the
// order they were opened. The token budget of expansions starts over too.
void Preprocessor::reset() {
  m_mainScanner.reset();
  for (Scanner* s : m_openedScanners) s->reset();
  m_defines.clear();
  m_includeStack.clear();
  m_macros.clear();
  m_expansions.clear();
  m_reuseIndex = 0;
  m_argumentReaders = 0;
  m_expandedTokens = 0;
  m_hasPending = false;
  m_current = &m_mainScanner;
}

// Yields the next raw token, or false at the end of the main source, when the token holds
// END_OF_INPUT. An expansion stays on the stack until a read finds it empty, so a call that ends a
// macro's body still sees that macro as active.
bool Preprocessor::readSource(TokenRecord& token) {
  while (m_expansions.count()) {
    if (nextExpanded(*m_expansions.last(), token)) {
      if (++m_expandedTokens > MAX_EXPANDED_TOKENS)
        reportError(
            eString::format("macro expansion longer than MAX_EXPANDED_TOKENS (%i) tokens.", MAX_EXPANDED_TOKENS).c_str());
      return true;
    }
    m_expansions.pop();
  }
  for (;;) {
    m_current->readToken(token);
    // The end of an included file is no token for the caller: the file that included it goes on
    // where it was suspended.
    if (token.code != END_OF_INPUT || m_current == &m_mainScanner) return token.code != END_OF_INPUT;
    m_current = m_includeStack.last();
    m_includeStack.pop();
  }
}

int Preprocessor::nextToken(TokenValue* value, TokenLocation* location) {
  // A waiting token or an active expansion comes before the scanner, so the direct read below is
  // valid only when there is neither.
  if (m_hasPending || m_expansions.count()) return nextProcessedToken(value, location, nullptr);
  // Most tokens come straight from the scanner: no directive, define or macro call starts with them.
  const int code = m_current->nextToken(value, location);
  if (code != END_OF_INPUT && code != '#' && (code != IDENTIFIER || (!m_defines.count() && !m_macros.count())))
    return code;
  TokenRecord first{*value, *location, code};
  // END_OF_INPUT is passed on as well, because it may end just an included file. The token is
  // already consumed and goes along as the first one to process.
  return nextProcessedToken(value, location, &first);
}

int Preprocessor::nextProcessedToken(TokenValue* value, TokenLocation* location, const TokenRecord* first) {
  TokenRecord t;
  if (first) t = *first;
  for (;;) {
    if (first) {
      first = nullptr;
      if (t.code == END_OF_INPUT) {
        if (m_current == &m_mainScanner) break;
        m_current = m_includeStack.last();
        m_includeStack.pop();
        continue;
      }
    } else {
      // A waiting token is returned without a lookup. It may be a macro name for which no version
      // fitted, and looking it up again would start the same failing call once more.
      if (m_hasPending) {
        m_hasPending = false;
        t = m_pending;
        break;
      }
      if (!readSource(t)) break;
    }
    if (t.code == IDENTIFIER) {
      if (const DefineEntry* d = findDefine(t.value.symbol->name)) {
        // Only value and code are replaced; the location stays at the use, so messages point
        // there. The replacement is not looked up again here: with A defined as B and B as 1,
        // reading A yields the identifier B. A define also wins over a macro of the same name.
        t.value = d->token.value;
        t.code = d->token.code;
        break;
      }
      // True means the name is used up, and the loop goes on with whatever the call left: an
      // expansion, a waiting token or nothing. False lets the name through as a plain identifier.
      if (namesMacro(t.value.symbol->name) && expandCall(t)) continue;
      break;
    }
    if (t.code == '#') {
      readDirective();
      continue;
    }
    break;
  }
  *value = t.value;
  *location = t.location;
  return t.code;
}

// The words of a directive come from the scanner itself, so defines and macros do not apply to
// them.
void Preprocessor::readDirective() {
  TokenRecord word;
  m_current->readToken(word);
  if (!isIdentifier(word)) {
    reportAt(word.location, "identifier expected for preprocessor directive.");
    return;
  }
  const char* name = word.value.symbol->name;
  if (strcmp(name, "define") == 0)
    defineConstant();
  else if (strcmp(name, "include") == 0)
    includeFile();
  else if (strcmp(name, "macro") == 0)
    defineMacro();
  else
    reportAt(word.location, "invalid preprocessor directive");
}

void Preprocessor::defineConstant() {
  TokenRecord name;
  m_current->readToken(name);
  if (!isIdentifier(name)) {
    reportAt(name.location, "Identifier expected for <define> declaration.");
    return;
  }
  // The first definition stays in force. The value after a duplicate is still read, as it would
  // otherwise stay in the stream as ordinary tokens.
  const bool duplicate = findDefine(name.value.symbol->name) != nullptr;
  if (duplicate) reportAt(name.location, "duplicated <define> '%s'.", name.value.symbol->name);
  TokenRecord value;
  // Line breaks are not tokens, so the value is simply the next token, even when it stands on a
  // later line.
  m_current->readToken(value);
  if (value.code == '-' || value.code == '+') {
    const int sign = value.code;
    m_current->readToken(value);
    if (value.code != INT_LITERAL && value.code != FLOAT_LITERAL) {
      reportAt(value.location, "float or int literal expected after '%c'.", sign);
      return;
    }
    // The scanner delivers a sign and a number as two tokens, while a define holds one, so the
    // sign is folded into the literal: '-' and 5 become -5. The int case negates in unsigned
    // arithmetic, where the lowest int cannot overflow.
    if (sign == '-') {
      if (value.code == INT_LITERAL)
        value.value.intValue = int32_t(0u - uint32_t(value.value.intValue));
      else
        value.value.floatValue = -value.value.floatValue;
    }
  }
  if (!duplicate && value.code != END_OF_INPUT) m_defines.append(DefineEntry{name.value.symbol->name, value});
}

void Preprocessor::includeFile() {
  TokenRecord path;
  m_current->readToken(path);
  if (path.code != STRING_LITERAL) {
    reportAt(path.location, "string expected after <include>.");
    return;
  }
  // Checked before a scanner is reused or opened, so it holds for both ways. A file that includes
  // itself ends here too.
  if (m_includeStack.count() >= MAX_INCLUDE_DEPTH) {
    reportError(eString::format("#include nested deeper than MAX_INCLUDE_DEPTH (%i).", MAX_INCLUDE_DEPTH).c_str(),
                &path);
  }
  // In a pass after reset the scanners are taken by order alone, and the path is not compared.
  // Each include has its own scanner, even when two name the same file, so their read positions
  // stay apart.
  if (m_reuseIndex < m_openedScanners.count()) {
    m_includeStack.append(m_current);
    m_current = m_openedScanners[m_reuseIndex++];
    return;
  }
  eString resolved = path.value.string;
  // A bare name is looked for beside the including file: from game/ui/main, the path defs becomes
  // game/ui/defs. A path with a slash or backslash is used as written. Inline source, beginning
  // with '?', has no directory, so the prefix is empty.
  if (!strchr(path.value.string, '/') && !strchr(path.value.string, '\\')) {
    const char* including = m_current->fileName().c_str();
    const char* end = including[0] == '?' ? including : including + strlen(including);
    while (end > including && end[-1] != '/' && end[-1] != '\\') --end;
    resolved = eString(including, size_t(end - including)) + path.value.string;
  }
  m_symbols.addSourceFile(resolved);
  Scanner* scanner = new Scanner(m_symbols, resolved.c_str());
  m_openedScanners.append(scanner);
  m_includeStack.append(m_current);
  m_current = scanner;
  ++m_reuseIndex;
}

void Preprocessor::defineMacro() {
  TokenRecord t;
  m_current->readToken(t);
  if (!isIdentifier(t)) {
    reportAt(t.location, "must be identifier for macro name");
    return;
  }
  eRefPtr<Macro> macro(new Macro);
  macro->name = t.value.symbol->name;
  const TokenLocation at = t.location;

  m_current->readToken(t);
  if (t.code == '(') {
    m_current->readToken(t);
    while (t.code != ')' && t.code != END_OF_INPUT) {
      // After a missing comma is reported, the loop goes on with the token already read, so the
      // next parameter is not lost.
      if (isIdentifier(t)) {
        if (macro->parameterIndex(t) >= 0) reportAt(t.location, "argname duplicated");
        macro->parameters.append(t.value.symbol->name);
        m_current->readToken(t);
        if (t.code == ',') {
          m_current->readToken(t);
        } else if (t.code != ')') {
          reportAt(t.location, "'%c' expected", ',');
        }
      } else {
        reportAt(t.location, "'%c' expected", ')');
        break;
      }
    }
    if (t.code == ')') m_current->readToken(t);
  } else {
    reportAt(t.location, "'%c' expected", '(');
  }

  if (t.code != '{') {
    reportAt(t.location, "'%c' expected.", '{');
  } else {
    // The outer braces delimit the body and are not stored; inner pairs are. The source { a { b }
    // } gives the body a { b }.
    int depth = 1;
    for (;;) {
      m_current->readToken(t);
      if (t.code == END_OF_INPUT) {
        reportAt(t.location, "unexpected <end of file> in definition of macro '%s'.", macro->name.c_str());
        break;
      }
      if (t.code == '{') ++depth;
      if (t.code == '}' && --depth == 0) break;
      // Tokens are stored raw, with the '#' pairs of pastes among them. Names in the body meet the
      // defines and macros that exist when the body is handed out, not those at this point.
      macro->body.append(t);
    }
  }

  // Versions of one name may coexist when their parameter counts differ. A version with an equal
  // count is reported and still appended, but expandCall takes the first that fits, so the earlier
  // one stays in use.
  for (const eRefPtr<Macro>& m : m_macros) {
    if (m->name == macro->name && m->parameters.count() == macro->parameters.count()) {
      reportAt(at, "<macro> '%s' redefined.", m->description().c_str());
      break;
    }
  }
  m_macros.append(macro);
}

// Must run before a level is added, so that at most MAX_MACRO_DEPTH are open. Argument readers
// count along with expansions because each one is a nested run of readArguments, nextToken and
// expandCall on the program stack.
void Preprocessor::enterMacroLevel() {
  if (m_expansions.count() + m_argumentReaders >= MAX_MACRO_DEPTH)
    reportError(eString::format("macro expansion nested deeper than MAX_MACRO_DEPTH (%i).", MAX_MACRO_DEPTH).c_str());
}

// Splits the call's tokens at top-level commas: f(a, (b, c)) has two arguments. Since they come
// through nextToken, defines and inner calls are already expanded, and a comma that such an
// expansion yields at the top level separates arguments as well. False means that no complete list
// was read.
bool Preprocessor::readArguments(const TokenRecord& name, eArray<eArray<TokenRecord>>& arguments) {
  TokenRecord t;
  t.code = nextToken(&t.value, &t.location);
  if (t.code != '(') {
    reportAt(t.location, "'%c' expected", '(');
    m_pending = t;
    m_hasPending = t.code != END_OF_INPUT;
    return false;
  }
  enterMacroLevel();
  ++m_argumentReaders;
  eArray<TokenRecord> current;
  int depth = 0;
  bool closed = false;
  for (;;) {
    t.code = nextToken(&t.value, &t.location);
    if (t.code == END_OF_INPUT) {
      reportAt(name.location, "<end of file> while parsing macro args.");
      break;
    }
    if (depth == 0 && t.code == ')') {
      // An empty list counts as no argument, so f() picks the version without parameters. Once a
      // comma was seen, the last argument counts even when empty: f(a,) has two and f(,) has two
      // empty ones.
      if (current.count() || arguments.count()) arguments.append(current);
      closed = true;
      break;
    }
    if (depth == 0 && t.code == ',') {
      arguments.append(current);
      current.clear();
      continue;
    }
    // Parentheses and braces share one depth, so a comma inside either belongs to the argument.
    if (t.code == '(' || t.code == '{') ++depth;
    if ((t.code == ')' || t.code == '}') && depth > 0) --depth;
    current.append(t);
  }
  --m_argumentReaders;
  return closed;
}

bool Preprocessor::expandCall(const TokenRecord& name) {
  eArray<eArray<TokenRecord>> arguments;
  if (!readArguments(name, arguments)) return false;
  const char* text = name.value.symbol->name;
  Macro* version = nullptr;
  for (const eRefPtr<Macro>& m : m_macros) {
    if (strcmp(m->name.c_str(), text) == 0 && m->parameters.count() == arguments.count()) {
      version = m.get();
      break;
    }
  }
  if (!version) {
    eString possibilities;
    for (const eRefPtr<Macro>& m : m_macros) {
      if (strcmp(m->name.c_str(), text) != 0) continue;
      if (possibilities.length()) possibilities += "\n";
      possibilities += m->description();
    }
    reportAt(name.location, "version of macro '%s'/%i not found.\npossibilities:\n%s", text, arguments.count(),
             possibilities.c_str());
    // The name goes back as a waiting token and reaches the caller as a plain identifier; the
    // arguments already read are dropped.
    m_pending = name;
    m_hasPending = true;
    return true;
  }
  // A call with an empty body yields nothing, and no expansion is needed for it.
  if (version->body.count() == 0) return true;
  eRefPtr<MacroExpandContext> call(new MacroExpandContext);
  call->macro = version;
  call->arguments.swap(arguments);
  // Has to come before the push, or the call would match itself. With f(x) defined as { f(x) },
  // the call f(1) meets an active f(1) and is dropped. Recursion whose arguments keep changing is
  // not found here; MAX_MACRO_DEPTH and MAX_EXPANDED_TOKENS stop it.
  for (const eRefPtr<MacroExpandContext>& active : m_expansions) {
    if (active->sameCall(*call)) {
      reportAt(name.location, "infinity recursion calling '%s'.", call->description().c_str());
      return true;
    }
  }
  enterMacroLevel();
  m_expansions.append(call);
  return true;
}

// Hands out one token of the call and keeps its place in the context between calls. While
// context.argument is set, tokens come from that argument; otherwise from the body, where a
// parameter name is replaced by its argument. Argument tokens are not compared with the parameter
// names again.
bool Preprocessor::nextExpanded(MacroExpandContext& context, TokenRecord& token) {
  if (context.argument >= 0) {
    const eArray<TokenRecord>& argument = context.arguments[context.argument];
    if (context.argumentPosition < argument.count()) {
      token = argument[context.argumentPosition++];
      if (context.argumentPosition == argument.count()) {
        // Cleared before the paste, because pasteTokens may set it again when the right side is an
        // argument of several tokens.
        context.argument = -1;
        pasteTokens(context, token);
      }
      return true;
    }
    context.argument = -1;
  }
  const eArray<TokenRecord>& body = context.macro->body;
  while (context.bodyPosition < body.count()) {
    const TokenRecord& next = body[context.bodyPosition++];
    const int parameter = context.macro->parameterIndex(next);
    if (parameter < 0) {
      token = next;
      pasteTokens(context, token);
      return true;
    }
    const eArray<TokenRecord>& argument = context.arguments[parameter];
    if (argument.count() == 0) continue;
    token = argument[0];
    if (argument.count() == 1) {
      pasteTokens(context, token);
    } else {
      // The first token is already handed out, so the rest starts at 1. A paste after the
      // parameter applies to the last token of the argument and waits until that one is reached.
      context.argument = parameter;
      context.argumentPosition = 1;
    }
    return true;
  }
  return false;
}

// Joins to left whatever follows it after "##", which the scanner delivers as two '#' tokens. In a
// ## x ## b with x as 1, a and 1 give a1, then b gives a1b. With x as p + q, the first join gives
// ap and the argument is left active at position 1; '+' follows, and q is joined with b when
// nextExpanded reaches it.
void Preprocessor::pasteTokens(MacroExpandContext& context, TokenRecord& left) {
  const eArray<TokenRecord>& body = context.macro->body;
  while (context.bodyPosition + 3 <= body.count() && body[context.bodyPosition].code == '#' &&
         body[context.bodyPosition + 1].code == '#' && body[context.bodyPosition + 2].code != '#') {
    context.bodyPosition += 2;
    TokenRecord right = body[context.bodyPosition++];
    const int parameter = context.macro->parameterIndex(right);
    if (parameter >= 0) {
      const eArray<TokenRecord>& argument = context.arguments[parameter];
      // An empty argument on the right leaves left unchanged, and a further paste may still
      // follow.
      if (argument.count() == 0) continue;
      right = argument[0];
      if (argument.count() > 1) {
        joinTokens(left, right);
        context.argument = parameter;
        context.argumentPosition = 1;
        return;
      }
    }
    joinTokens(left, right);
  }
}

// The left side decides the kind of the result: an identifier takes an identifier or int and stays
// an identifier; a string takes a string, identifier or int and stays a string. Other pairs are
// reported and leave left as it was.
bool Preprocessor::joinTokens(TokenRecord& left, const TokenRecord& right) {
  eString joined;
  int code = 0;
  if (left.code == IDENTIFIER && right.code == IDENTIFIER) {
    joined = eString(left.value.symbol->name) + right.value.symbol->name;
    code = IDENTIFIER;
  } else if (left.code == IDENTIFIER && right.code == INT_LITERAL) {
    joined = eString(left.value.symbol->name) + intSourceText(right);
    code = IDENTIFIER;
  } else if (left.code == STRING_LITERAL &&
             (right.code == STRING_LITERAL || right.code == IDENTIFIER || right.code == INT_LITERAL)) {
    joined = eString(left.value.string) +
             (right.code == INT_LITERAL ? intSourceText(right) : tokenText(right));
    code = STRING_LITERAL;
  } else {
    reportAt(left.location, "unable to concatenate.");
    return false;
  }
  if (code == IDENTIFIER)
    left.value.symbol = m_symbols.pastedIdentifier(joined.c_str());
  else
    left.value.string = m_symbols.internString(joined.c_str());
  left.code = code;
  // The joined token spans from the start of the left part to the end of the right one.
  left.location.lastLine = right.location.lastLine;
  left.location.lastColumn = right.location.lastColumn;
  return true;
}

// The result points into m_defines, so it is for use before that list changes.
const DefineEntry* Preprocessor::findDefine(const char* name) const {
  for (const DefineEntry& d : m_defines)
    if (strcmp(d.name.c_str(), name) == 0) return &d;
  return nullptr;
}

bool Preprocessor::namesMacro(const char* name) const {
  for (const eRefPtr<Macro>& m : m_macros)
    if (strcmp(m->name.c_str(), name) == 0) return true;
  return false;
}

eString Preprocessor::expansionText() const {
  std::string text;
  for (const eRefPtr<MacroExpandContext>& c : m_expansions) {
    text += EXPANSION_ITEM;
    text += c->description().c_str();
  }
  return eString(text.c_str(), text.size());
}

void Preprocessor::printPosition(std::ostream& out) const {
  out << POSITION_SEPARATOR << "\n"
      << "Preprocessor: file: " << fileName().c_str() << "(" << line() << ")." << "\n\n";
  if (m_expansions.count()) out << "macro expand context: " << expansionText().c_str() << "\n\n";
  if (m_includeStack.count()) {
    out << "include files context: \n";
    // The stack holds the suspended files from the outside in, so #0 is the main source.
    for (int i = 0; i < m_includeStack.count(); ++i)
      out << "#" << i << ": " << m_includeStack[i]->fileName().c_str() << "(" << m_includeStack[i]->line() << ")\n";
  }
  out << POSITION_SEPARATOR << "\n";
}

// The position is that of the current scanner, which during an expansion has already read past the
// call; the list of active calls and the token's own location tell the rest.
void Preprocessor::reportError(const char* message, const TokenRecord* token) {
  eString text = "Preprocessor error:\n" + fileName() + eString::format("(%i): ", line()) + message;
  const bool expanding = m_expansions.count() > 0;
  if (expanding) text += "\nwhile expanding macro: " + expansionText();
  if (token) {
    text += "\ntoken:\n";
    text += token->location.fileName;
    text += eString::format("(%i,%i).", token->location.firstLine, token->location.firstColumn + errorColumnOffset());
  }
  if (expanding) text += "\n";
  reportFatal("Preprocessor", __LINE__, text.c_str());
}

namespace {
// The console layout of the preprocessed token stream.
class TokenDump {
 public:
  static constexpr int INDENT_STEP = 4;
  static constexpr int MIN_LINE_LENGTH = 40;
  static constexpr int MAX_LINE_LENGTH = 120;

  void put(int code, const TokenValue& value) {
    if (code == '{') {
      openLine();
      write("{");
      endLine();
      m_indent += INDENT_STEP;
    } else if (code == '}') {
      openLine();
      // Reduced before the brace is written, so that it lines up with its opening one; a surplus
      // closing brace leaves the indentation at zero.
      m_indent = m_indent >= INDENT_STEP ? m_indent - INDENT_STEP : 0;
      write("}");
      endLine();
    } else {
      if (startsLine(code)) openLine();
      // Without the space two neighbouring names would read as one word.
      if (m_length > 0 && isNamed(m_lastCode) && isNamed(code)) write(" ");
      write(code == STRING_LITERAL ? "\"" + tokenToText(code, value) + "\"" : tokenToText(code, value));
      // The width left beside the indentation, but no less than MIN_LINE_LENGTH: at indentation 20
      // a line breaks after passing 100 characters, at 100 after passing 40.
      const int limit = MAX_LINE_LENGTH - m_indent > MIN_LINE_LENGTH ? MAX_LINE_LENGTH - m_indent : MIN_LINE_LENGTH;
      if (m_length > limit) endLine();
    }
    m_lastCode = code;
  }

  void finish() { openLine(); }

 private:
  static bool isNamed(int code) { return code >= FIRST_NAMED_TOKEN; }

  bool startsLine(int code) const {
    switch (code) {
      case TOK_GADGET: case TOK_PROP: case TOK_ENTER: case TOK_UPDATE: case TOK_LEAVE: case TOK_IF:
      case TOK_NODE: case TOK_WHEN: case TOK_HANDLE: case TOK_INITIAL:
        return true;
      case TOK_ELSE:
        // An else right after an if token stays on the line of that if.
        return m_lastCode != TOK_IF;
    }
    return false;
  }

  // Ends a line that holds text.
  void openLine() {
    if (m_length > 0) endLine();
  }

  void endLine() {
    printf("\n");
    m_length = 0;
  }

  void write(const eString& text) {
    if (m_length == 0) printf("%*s", m_indent, "");
    printf("%s", text.c_str());
    m_length += text.length();
  }

  int m_indent = 0;
  int m_length = 0;  // characters on the line after the indentation
  int m_lastCode = END_OF_INPUT;
};
}  // namespace

void dumpPreprocessed(ScriptSymbols& symbols, const char* fileName) {
  {
    // The inner block ends the preprocessor, and with it its scanners and their buffers, before
    // the stage summary runs.
    Preprocessor preprocessor(symbols, fileName);
    TokenDump dump;
    TokenValue value;
    TokenLocation location;
    for (int code; (code = preprocessor.nextToken(&value, &location)) != END_OF_INPUT;) dump.put(code, value);
    dump.finish();
    fflush(stdout);
  }
  stageSummary("preprocess", fileName);
}
