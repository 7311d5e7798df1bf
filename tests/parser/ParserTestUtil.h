#pragma once
// Parses inline script sources with a fresh compile context; answers tree dumps and fatal reports.
#include <gtest/gtest.h>

#include <string>

#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "core/scanner/ErrorList.h"
#include "engine/script/compiler/Parser.h"
#include "engine/script/compiler/ScriptCompileContext.h"

class ParserTest : public testing::Test {
 public:
  void SetUp() override {
    setCompileContext(&m_context);
    setCompiledFileName("test.def");
  }
  void TearDown() override {
    discardDiagnostics();
    setCompileContext(nullptr);
    setCompiledFileName(nullptr);
  }

  // The root list of the source, or null with the fatal report in m_error.
  SyntaxNode* parse(const std::string& source) { return parseKey("?" + source); }

  // The root list of a file (or of inline source beginning with '?').
  SyntaxNode* parseKey(const std::string& key) {
    m_source = key;
    m_error.clear();
    testing::internal::CaptureStdout();
    SyntaxNode* root = nullptr;
    try {
      root = parseScript(m_source.c_str());
    } catch (const eException& e) {
      m_error = withoutFileName(e.getMessage().c_str());
    }
    m_printed = testing::internal::GetCapturedStdout();
    return root;
  }

  // The tree dump of the source, or its fatal report.
  std::string dumpOf(const std::string& source) {
    SyntaxNode* root = parse(source);
    if (!root) return m_error;
    testing::internal::CaptureStdout();
    dumpTree(root, 0);
    freeTree(root);
    return testing::internal::GetCapturedStdout();
  }

  // The fatal report of the source, or "<no error>".
  std::string errorOf(const std::string& source) {
    SyntaxNode* root = parse(source);
    freeTree(root);
    return root ? "<no error>" : m_error;
  }

  // Diagnostics name the inline source as their file; the tests show only the position.
  std::string withoutFileName(std::string text) const {
    const std::string prefix = std::string(getGameDirectory().c_str()) + m_source;
    for (size_t at; (at = text.find(prefix)) != std::string::npos;) text.erase(at, prefix.size());
    return text;
  }

  ScriptCompileContext m_context;
  std::string m_source;
  std::string m_error;
  std::string m_printed;
};
