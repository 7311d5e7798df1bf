/*
 * Turns the read-me's RTF into plain UTF-8 text. readMeText finds and loads the file for the
 * current language and hands it to rtfToText, which walks the bytes once, keeping a stack of
 * hidden flags, one per open group. Text, escapes and line breaks are written out when the
 * innermost group is visible.
 */
#include "ReadMe.h"

#include <cstdint>
#include <vector>

#include "IniFile.h"
#include "Launcher.h"
#include "Paths.h"

namespace launcher {

namespace {

constexpr std::string_view HIDDEN_GROUPS[] = {"fonttbl", "colortbl", "stylesheet", "info",   "pict",
                                              "object",  "header",   "footer",     "themedata", "listtable",
                                              "listoverridetable", "rsidtbl", "latentstyles", "datastore"};
// Groups nested deeper push no further flag, which bounds the stack.
constexpr std::size_t MAX_RTF_DEPTH = 256;

// Three bytes are enough, as the caller passes 16-bit codes: 0xE9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isEightBit(char c) { return static_cast<unsigned char>(c) >= 0x80; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string rtfToText(std::string_view rtf) {
  std::string out;
  std::vector<bool> hidden{false};
  bool groupStart = false;
  size_t skipAfterUnicode = 0;
  for (size_t i = 0; i < rtf.size();) {
    char c = rtf[i];
    if (c == '{') {
      // An inner group inherits the hidden state, so everything nested in a font table stays
      // hidden too.
      if (hidden.size() < MAX_RTF_DEPTH) hidden.push_back(hidden.back());
      groupStart = true;
      ++i;
      continue;
    }
    if (c == '}') {
      // The bottom entry is never removed, so hidden.back() stays valid after a stray '}'.
      if (hidden.size() > 1) hidden.pop_back();
      groupStart = false;
      ++i;
      continue;
    }
    // True only for the item right after '{', the place where a group's name or \* can hide it.
    bool atGroupStart = groupStart;
    groupStart = false;
    if (c == '\\' && i + 1 < rtf.size()) {
      char next = rtf[i + 1];
      if (isLetter(next)) {
        size_t start = i + 1, end = start;
        while (end < rtf.size() && isLetter(rtf[end])) ++end;
        std::string_view word = rtf.substr(start, end - start);
        size_t numberStart = end;
        if (end < rtf.size() && (rtf[end] == '-' || (rtf[end] >= '0' && rtf[end] <= '9'))) ++end;
        while (end < rtf.size() && rtf[end] >= '0' && rtf[end] <= '9') ++end;
        int value = numberStart < end ? parseInteger(rtf.substr(numberStart, end - numberStart)).value_or(0) : 0;
        // One space after a control word ends the word and is not text.
        if (end < rtf.size() && rtf[end] == ' ') ++end;
        i = end;
        if (atGroupStart)
          for (std::string_view h : HIDDEN_GROUPS)
            if (word == h) hidden.back() = true;
        if (hidden.back()) continue;
        if (word == "par" || word == "line") {
          out += '\n';
        } else if (word == "tab") {
          out += '\t';
        } else if (word == "u") {
          // RTF writes codes above 32767 as negative numbers: -3913 becomes 61623 (0xF0B7). The
          // next character is a substitute for readers without Unicode and is skipped.
          appendUtf8(out, static_cast<uint16_t>(value));
          skipAfterUnicode = 1;
        }
        continue;
      }
      // Steps over the backslash and its symbol, so for \' the two hex digits are now at i and i +
      // 1.
      i += 2;
      if (next == '*') {
        if (atGroupStart) hidden.back() = true;
      } else if (next == '\'' && i + 1 < rtf.size() && hexValue(rtf[i]) >= 0 && hexValue(rtf[i + 1]) >= 0) {
        // \'e9 gives 14 * 16 + 9 = 233.
        char byte = static_cast<char>(hexValue(rtf[i]) * 16 + hexValue(rtf[i + 1]));
        i += 2;
        if (skipAfterUnicode > 0) {
          --skipAfterUnicode;
        } else if (!hidden.back()) {
          out += windowsTextToUtf8(std::string(1, byte));
        }
      } else if (!hidden.back() && (next == '\\' || next == '{' || next == '}')) {
        out += next;
      } else if (!hidden.back() && next == '~') {
        out += ' ';
      }
      continue;
    }
    ++i;
    // Line ends in the file are mere layout; tested before the skip so that they don't use up the
    // substitute.
    if (hidden.back() || c == '\r' || c == '\n') continue;
    if (skipAfterUnicode > 0) {
      --skipAfterUnicode;
      continue;
    }
    if (!isEightBit(c)) {
      out += c;
      continue;
    }
    // Raw 8-bit text: UTF-8 as it is, anything else as Windows-1252.
    size_t end = i;
    while (end < rtf.size() && isEightBit(rtf[end])) ++end;
    // i is already past c, so the run starts at i - 1. It is converted in one piece to keep
    // multi-byte characters together.
    out += windowsTextToUtf8(rtf.substr(i - 1, end - i + 1));
    i = end;
  }
  return out;
}

std::optional<std::string> readMeText(const Launcher& launcher) {
  std::string name = "data/READ_ME_" + launcher.language() + ".RTF";
  std::string text;
  // An unreadable file or one above MAX_READ_ME_SIZE gets the same message as a missing one.
  if (!fileExists(launcher.path(name)) || !readFile(launcher.path(name), text, MAX_READ_ME_SIZE)) {
    launcher.showMessage(launcher.translate("file_not_found") + " data\\READ_ME_" + launcher.language() + ".RTF");
    return std::nullopt;
  }
  return rtfToText(text);
}

}  // namespace launcher
