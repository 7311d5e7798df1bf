#pragma once
// Preprocessor: the token stream that the parser and the ini readers read, over the scanner of one
// script file: one-token defines, includes, token macros with versions by argument count, and "##".
#include <iosfwd>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/scanner/Scanner.h"

class ScriptSymbols;

// A token macro: one version of a name, told apart by its parameter count.
class Macro : public eRefCounter {
 public:
  // "name/count( a, b )".
  eString description() const;
  // Index of the parameter the identifier names, or -1.
  int parameterIndex(const TokenRecord& token) const;

  eString name;
  eArray<eString> parameters;
  eArray<TokenRecord> body;
};

// One active macro call.
class MacroExpandContext : public eRefCounter {
 public:
  // "name/count(arg, arg)", each argument as the texts of its tokens.
  eString description() const;
  // Same macro and argument tokens.
  bool sameCall(const MacroExpandContext& other) const;

  eRefPtr<Macro> macro;
  eArray<eArray<TokenRecord>> arguments;
  int bodyPosition = 0;
  int argument = -1;  // being substituted, or -1
  int argumentPosition = 0;
};

struct DefineEntry {
  eString name;
  TokenRecord token;
};

class Preprocessor : public Tokenizer {
 public:
  // Files suspended by #include at once.
  static constexpr int MAX_INCLUDE_DEPTH = 32;
  // Macro calls expanded or reading their arguments at once.
  static constexpr int MAX_MACRO_DEPTH = 200;
  // Tokens that macro expansions may hand out in one pass over the file.
  static constexpr int MAX_EXPANDED_TOKENS = 1 << 20;

  // The file name, or inline source beginning with '?'.
  Preprocessor(ScriptSymbols& symbols, const char* fileName);
  Preprocessor(const Preprocessor&) = delete;
  Preprocessor& operator=(const Preprocessor&) = delete;
  ~Preprocessor() override;

  int nextToken(TokenValue* value, TokenLocation* location) override;
  const eString& fileName() const override { return m_current->fileName(); }
  int line() const override { return m_current->line(); }
  void printPosition(std::ostream& out) const override;
  // False when the main source surely holds no directive ('#' nowhere in it); then the main scanner's tokens are
  // the preprocessor's, and reading them from the scanner itself leaves the preprocessor where it would be.
  bool mayHoldDirectives() const { return m_mainScanner.contains('#'); }
  Scanner& mainScanner() { return m_mainScanner; }
  // Rewinds every scanner and forgets defines and macros; the same includes then reuse their scanners.
  virtual void reset();
  // Fatal report at the current file and line, naming the token when one is given.
  [[noreturn]] virtual void reportError(const char* message, const TokenRecord* token = nullptr);

 private:
  // The next token after directives, defines and macro calls, starting with the scanned token when one is given.
  int nextProcessedToken(TokenValue* value, TokenLocation* location, const TokenRecord* first);
  bool readSource(TokenRecord& token);
  void readDirective();
  void defineConstant();
  void includeFile();
  void defineMacro();
  // Reads the arguments and pushes the call; false when the name stands as a plain identifier.
  bool expandCall(const TokenRecord& name);
  bool readArguments(const TokenRecord& name, eArray<eArray<TokenRecord>>& arguments);
  bool nextExpanded(MacroExpandContext& context, TokenRecord& token);
  void pasteTokens(MacroExpandContext& context, TokenRecord& left);
  bool joinTokens(TokenRecord& left, const TokenRecord& right);
  const DefineEntry* findDefine(const char* name) const;
  bool namesMacro(const char* name) const;
  eString expansionText() const;
  void enterMacroLevel();

  ScriptSymbols& m_symbols;
  Scanner m_mainScanner;
  Scanner* m_current;
  eArray<DefineEntry> m_defines;
  eArray<eRefPtr<Macro>> m_macros;
  eArray<Scanner*> m_openedScanners;
  eArray<Scanner*> m_includeStack;
  int m_reuseIndex = 0;
  eArray<eRefPtr<MacroExpandContext>> m_expansions;
  int m_argumentReaders = 0;  // macro calls whose arguments are being read
  int m_expandedTokens = 0;
  TokenRecord m_pending{};     // a token read ahead by a call without arguments
  bool m_hasPending = false;
};

// Prints the preprocessed tokens of the file on the console, then runs the "preprocess" stage summary.
void dumpPreprocessed(ScriptSymbols& symbols, const char* fileName);
