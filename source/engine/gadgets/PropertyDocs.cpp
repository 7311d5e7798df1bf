/*
 * Builds an HTML reference by asking each class to describe itself. generateHtmlDocumentation gets
 * the sorted class list, writes the index lists, then one section per class. For a section, the
 * class's handler is run with a DumpEnumMsgHTML, which files each declaration under a category;
 * writeSections then prints the categories. Own and inherited entries are told apart by running
 * the base's handler on a scratch collector and comparing names.
 */
#include "engine/gadgets/PropertyDocs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/lang/TypeInfo.h"
#include "engine/scene/Node.h"
#include "engine/script/runtime/Gadget.h"

// Indexed by Category, so the order must follow that enum.
const char* const DumpEnumMsgHTML::HEADINGS[CATEGORY_COUNT] = {"Properties", "Events",    "Messages", "Statuses",
                                                                "Constants",  "Functions", "Listeners"};

namespace {
// Indexed by one signature digit, so the position of a name is its type's code: 1 is void, 5 is
// int, 6 is float.
constexpr const char* TYPE_NAMES[SIGNATURE_DIGITS] = {
    "<error>", "void",  "bool",  "byte",  "short", "int",  "float", "gadget", "node",   "actor", "object", "char",
    "wchar",   "str",   "wstr",  "vec2f", "vec3f", "vec4f", "pt2f", "pt3f",   "planef", "linef", "quatf",  "ref",
    "list"};
constexpr const char* RULE = "<P><HR ALIGN=\"LEFT\" WIDTH=\"100%\" SIZE=1></P>";
constexpr int NBSP_PER_DEPTH = 4;

std::string className(const eTypeInfo* type) { return type ? type->name : ""; }

std::string formatted(const char* format, double value) {
  // Wide enough for the largest float: with %6.2f it takes 39 digits, a sign and three more
  // characters, 43 in all, after the 9 characters of "default: ".
  char text[64];
  snprintf(text, sizeof text, format, value);
  return text;
}

std::string formatted(const char* format, int value) {
  char text[64];
  snprintf(text, sizeof text, format, value);
  return text;
}

void line(std::ostream& out, const std::string& text) { out << text << "\n"; }

std::string link(const eTypeInfo* type) {
  return std::string("<A HREF=\"#") + type->name + "\">" + type->name + "</A>";
}

// The declarations a class's handler makes, its bases' included.
void collect(const eTypeInfo* type, DumpEnumMsgHTML& visitor) {
  if (eClassHandler handler = type->classHandler()) {
    // The visitor is on the caller's stack; this extra reference keeps the count from reaching
    // zero if the handler takes one and drops it.
    visitor.ref();
    handler(nullptr, &visitor);
  }
}

// A class deriving from Gadget sorts before one that does not; otherwise by name in byte order.
bool compareClassesForDocumentation(const eTypeInfo* a, const eTypeInfo* b) {
  const bool gadgetA = a->isKindOf(Gadget::staticTypeInfo()), gadgetB = b->isKindOf(Gadget::staticTypeInfo());
  if (gadgetA != gadgetB) return gadgetA;
  return strcmp(a->name, b->name) < 0;
}

void listItem(std::ostream& out, const eTypeInfo* type, int depth) {
  line(out, "<LI>");
  for (int i = 0; i < NBSP_PER_DEPTH * depth; ++i) out << "&nbsp;";
  line(out, std::string("</FONT> <A HREF=\"#") + type->name + "\"><FONT SIZE=2>" + type->name +
                "</FONT></A><FONT SIZE=2>");
  line(out, "</LI> ");
}

void writeTree(std::ostream& out, const std::vector<const eTypeInfo*>& classes, const eTypeInfo* type, int depth) {
  // Gadget itself is not listed, so its direct subclasses start at depth 0; eNode is listed at
  // depth 0 and its subclasses start at 1.
  if (type != Gadget::staticTypeInfo()) listItem(out, type, depth++);
  // Each level scans the whole sorted list, so siblings come out in name order.
  for (const eTypeInfo* c : classes)
    if (c->base == type) writeTree(out, classes, c, depth);
}

void writeSection(std::ostream& out, const eTypeInfo* type) {
  DumpEnumMsgHTML visitor(out);
  line(out, RULE);
  line(out, std::string("</FONT><B><FONT SIZE=4><P><A NAME=\"") + type->name + "\"></A>" + type->name + "</B></P>");
  out << " <FONT SIZE=2><P>";
  std::vector<const eTypeInfo*> ancestry;
  // Walks up to Gadget or eNode, then prints in reverse, root first: a class B under A under
  // Gadget gives Gadget::A::B.
  for (const eTypeInfo* t = type; t; t = t->base) {
    ancestry.push_back(t);
    if (t == Gadget::staticTypeInfo() || t == eNode::staticTypeInfo()) break;
  }
  std::string links;
  for (auto it = ancestry.rbegin(); it != ancestry.rend(); ++it) links += (links.empty() ? "" : "::") + link(*it);
  line(out, links);
  line(out, "</P></FONT SIZE>");
  collect(type, visitor);
  visitor.writeSections(type);
  line(out, "<BR><P></FONT><A HREF=\"#start\"><FONT SIZE=2>[Powrot]</FONT></A></P>");
}
}  // namespace

std::string signatureText(const char* name, uint32_t signature) {
  // The signature is a number in base SIGNATURE_DIGITS, lowest digit first: the result type, then
  // the arguments. With B for the base, 1 + 5*B + 6*B*B gives "void name( int, float )", and 1
  // alone gives "void name()".
  std::string text = std::string(TYPE_NAMES[signature % SIGNATURE_DIGITS]) + "&nbsp;&nbsp;&nbsp;" + name + "(";
  if (signature / SIGNATURE_DIGITS != 0) {
    text += std::string(" ") + TYPE_NAMES[(signature / SIGNATURE_DIGITS) % SIGNATURE_DIGITS];
    // The loop ends when the remaining digits are all zero, so a zero argument digit shows as
    // "<error>" only if a nonzero one follows.
    for (uint32_t rest = signature / (SIGNATURE_DIGITS * SIGNATURE_DIGITS); rest != 0; rest /= SIGNATURE_DIGITS)
      text += std::string(", ") + TYPE_NAMES[rest % SIGNATURE_DIGITS];
    text += " ";
  }
  return text + ")";
}

void DumpEnumMsgHTML::add(int category, const char* name, const std::string& text) {
  m_entries[category].push_back(Entry{name ? name : "", "", text});
  // setDescription uses this to find the entry just added.
  m_lastCategory = category;
}

void DumpEnumMsgHTML::enumStatus(const char* name, const eTypeInfo* c) { add(STATUSES, name, className(c)); }
void DumpEnumMsgHTML::enumMessage(const char* name, const eTypeInfo* c) { add(MESSAGES, name, className(c)); }
void DumpEnumMsgHTML::enumEvent(const char* name, const eTypeInfo* c) { add(EVENTS, name, className(c)); }
void DumpEnumMsgHTML::enumBoolProp(const char* name, int, bool value) {
  add(PROPERTIES, name, value ? "default: true" : "default: false");
}
void DumpEnumMsgHTML::enumFloatProp(const char* name, int, float value) {
  add(PROPERTIES, name, formatted("default: %6.2f", double(value)));
}
void DumpEnumMsgHTML::enumIntProp(const char* name, int, int32_t value) {
  add(PROPERTIES, name, formatted("default: %i", int(value)));
}
void DumpEnumMsgHTML::enumStringProp(const char* name, int, const char* value) {
  add(PROPERTIES, name, value ? value : "");
}
void DumpEnumMsgHTML::enumNodeProp(const char* name, int, const eTypeInfo* c) {
  add(PROPERTIES, name, "class: " + className(c));
}
void DumpEnumMsgHTML::enumGadgetProp(const char* name, int, const eTypeInfo* c) {
  add(PROPERTIES, name, "class: " + className(c));
}
void DumpEnumMsgHTML::enumFloatConst(const char* name, float value) {
  add(CONSTANTS, name, formatted("value: %6.2f", double(value)));
}
void DumpEnumMsgHTML::enumIntConst(const char* name, int32_t value) {
  add(CONSTANTS, name, formatted("value: %i", int(value)));
}
void DumpEnumMsgHTML::enumSimpleProc(const char* name, eSimpleProc, const eTypeInfo*, uint32_t signature) {
  // The whole signature text serves as the entry's name, so a method whose types differ from the
  // base's counts as the class's own.
  add(FUNCTIONS, signatureText(name, signature).c_str(), "");
}
void DumpEnumMsgHTML::enumStackProc(const char* name, eStackProc, const eTypeInfo*, uint32_t signature) {
  add(FUNCTIONS, signatureText(name, signature).c_str(), "");
}
void DumpEnumMsgHTML::enumListener(const char* name, int (*)(eObject*, eMsg*), const eTypeInfo* c) {
  add(LISTENERS, name, className(c));
}

void DumpEnumMsgHTML::setDescription(const std::string& text) {
  // Before the first entry there is nothing to describe, and the text is dropped.
  if (m_lastCategory >= 0 && !m_entries[m_lastCategory].empty()) m_entries[m_lastCategory].back().description = text;
}

bool DumpEnumMsgHTML::contains(const std::string& name) const {
  for (const std::vector<Entry>& list : m_entries)
    for (const Entry& e : list)
      if (e.name == name) return true;
  return false;
}

// Prints one category's own or inherited entries, depending on wantInherited. An entry is
// inherited when the direct base's handler declares the same name; Gadget's entries and those of a
// class with no base count as own.
void DumpEnumMsgHTML::writeEntries(const eTypeInfo* type, int category, bool wantInherited) {
  const eTypeInfo* gadget = Gadget::staticTypeInfo();
  bool opened = false;
  for (const Entry& entry : m_entries[category]) {
    const eTypeInfo* origin = type->base;
    bool inherited = false;
    if (type != gadget && origin) {
      // The scratch collector only gathers; it gets the stream because the constructor needs one.
      DumpEnumMsgHTML scratch(m_out);
      collect(origin, scratch);
      inherited = scratch.contains(entry.name);
      // A direct subclass of Gadget is also checked against Gadget's base, and origin then makes
      // the link point there.
      if (!inherited && origin == gadget && origin->base) {
        origin = origin->base;
        DumpEnumMsgHTML base(m_out);
        collect(origin, base);
        inherited = base.contains(entry.name);
      }
    }
    if (inherited != wantInherited) continue;
    if (!opened) {
      opened = true;
      // Closes the list left open by writeSections or by the pass before, so the heading stands
      // between lists; the new list is closed by the next pass or by writeSections. A pass with no
      // matching entries writes nothing.
      line(m_out, "</UL>");
      if (inherited) line(m_out, std::string("<P><B><I>Inherited from ") + className(type->base) + "</I></B></P>");
      line(m_out, "<UL>");
    }
    line(m_out, "<LI>");
    m_out << "<FONT SIZE=2><B>";
    m_out << (inherited ? std::string("<A HREF=\"#") + className(origin) + "\">" + entry.name + "</A>" : entry.name);
    m_out << "</B>";
    if (!entry.text.empty()) m_out << " (" << entry.text << ") ";
    if (!entry.description.empty()) m_out << " - <I>" << entry.description << "</I>";
    m_out << "</FONT>";
    line(m_out, "</LI> ");
  }
}

void DumpEnumMsgHTML::writeSections(const eTypeInfo* type) {
  for (int category = 0; category < CATEGORY_COUNT; ++category) {
    if (m_entries[category].empty()) continue;
    line(m_out, std::string("<P><B>") + HEADINGS[category] + ":</B></P>");
    line(m_out, "<UL>");
    writeEntries(type, category, false);
    writeEntries(type, category, true);
    line(m_out, "</UL>");
  }
}

std::vector<const eTypeInfo*> documentedClasses() {
  std::vector<const eTypeInfo*> classes;
  for (int i = 0; i < eTypeInfo::registryCount(); ++i) {
    const eTypeInfo* t = eTypeInfo::registryAt(i);
    if (t->isKindOf(Gadget::staticTypeInfo()) || t->isKindOf(eNode::staticTypeInfo())) classes.push_back(t);
  }
  // Stable, so classes of equal name keep their registry order.
  std::stable_sort(classes.begin(), classes.end(), compareClassesForDocumentation);
  return classes;
}

void generateHtmlDocumentation(std::ostream& out) {
  printf("generating html documentation. please wait...\n");
  for (const char* text :
       {"<HTML>", "<HEAD>", "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">",
        "<META NAME=\"Generator\" CONTENT=\"gantrell engine\">", "</HEAD>", "<BODY LINK=\"#0000ff\">",
        "<P><A NAME=\"start\"></A></P>", "<FONT SIZE=2><P>Opis naszych gadgetow</P>"})
    line(out, text);
  out << "<A HREF=\"#hierarchical\"> wersja hierarchiczna </A>";
  line(out, "<UL>");
  const std::vector<const eTypeInfo*> classes = documentedClasses();
  line(out, RULE);
  // The flat index lists gadgets only; nodes appear in the second tree below.
  for (const eTypeInfo* c : classes)
    if (c->isKindOf(Gadget::staticTypeInfo())) listItem(out, c, 0);
  line(out, RULE);
  line(out, "<P><A NAME=\"hierarchical\">wersja hierarchiczna</A></P>");
  writeTree(out, classes, Gadget::staticTypeInfo(), 0);
  line(out, RULE);
  writeTree(out, classes, eNode::staticTypeInfo(), 0);
  line(out, "</UL>");
  for (const eTypeInfo* c : classes) {
    printf(" - class %s\n", c->name);
    writeSection(out, c);
  }
  line(out, "</HTML>");
  printf("done.\n");
}
