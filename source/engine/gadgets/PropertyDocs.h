#pragma once
// The property documentation: one HTML page of every gadget and scene-node class with the properties, events,
// messages, statuses, constants, native functions and listeners its class handler declares, what it inherits,
// and links between the classes.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/lang/EnumMsg.h"

class eTypeInfo;

// Collects a class's declarations by category, in declaration order, and writes them as the page's lists.
class DumpEnumMsgHTML : public eEnumMsg {
 public:
  enum Category : int { PROPERTIES = 0, EVENTS, MESSAGES, STATUSES, CONSTANTS, FUNCTIONS, LISTENERS, CATEGORY_COUNT };
  static const char* const HEADINGS[CATEGORY_COUNT];

  struct Entry {
    std::string name;
    std::string description;
    std::string text;
  };

  explicit DumpEnumMsgHTML(std::ostream& out) : m_out(out) {}

  void enumStatus(const char* name, const eTypeInfo* paramClass) override;
  void enumMessage(const char* name, const eTypeInfo* paramClass) override;
  void enumEvent(const char* name, const eTypeInfo* paramClass) override;
  void enumBoolProp(const char* name, int applyOffset, bool defaultValue) override;
  void enumFloatProp(const char* name, int applyOffset, float defaultValue) override;
  void enumIntProp(const char* name, int applyOffset, int32_t defaultValue) override;
  void enumStringProp(const char* name, int applyOffset, const char* defaultValue) override;
  void enumNodeProp(const char* name, int applyOffset, const eTypeInfo* requiredClass) override;
  void enumGadgetProp(const char* name, int applyOffset, const eTypeInfo* requiredClass) override;
  void enumFloatConst(const char* name, float value) override;
  void enumIntConst(const char* name, int32_t value) override;
  void enumSimpleProc(const char* name, eSimpleProc proc, const eTypeInfo* ownerClass, uint32_t signature) override;
  void enumStackProc(const char* name, eStackProc proc, const eTypeInfo* ownerClass, uint32_t signature) override;
  void enumListener(const char* name, int (*handler)(eObject* receiver, eMsg* msg),
                    const eTypeInfo* paramClass) override;

  // Sets the description of the last entry of the category that received the last entry.
  void setDescription(const std::string& text);
  bool contains(const std::string& name) const;
  void writeEntries(const eTypeInfo* type, int category, bool inherited);
  void writeSections(const eTypeInfo* type);
  const std::vector<Entry>& entries(int category) const { return m_entries[category]; }

 private:
  void add(int category, const char* name, const std::string& text);

  std::ostream& m_out;
  int m_lastCategory = -1;
  std::vector<Entry> m_entries[CATEGORY_COUNT];
};

// A native method's signature as the page shows it: result type, the method's name, the argument types.
std::string signatureText(const char* name, uint32_t signature);
// The page's classes: Gadget and its subclasses first, then eNode and its subclasses, each by name.
std::vector<const eTypeInfo*> documentedClasses();
void generateHtmlDocumentation(std::ostream& out);
