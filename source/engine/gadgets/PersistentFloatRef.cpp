/*
 * Makes a Float work on a shared session cell instead of a value of its own. m_value is only a
 * working copy: reads load the cell first, and classHandler loads it, lets Float handle the
 * message, then stores the result. The same handler also takes the option texts that preset the
 * defaults, which reach the working cells when restoreSessionFloats copies them.
 */
#include "engine/gadgets/PersistentFloatRef.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "engine/gadgets/PersistentValues.h"
#include "engine/script/runtime/ScriptOptions.h"

E_IMPLEMENT_TABLE_CLASS(ePersistentFloatRef, ePersistentFloatRef, &ePersistentFloatRef::classHandler)

namespace {
constexpr int FLOATS = ePersistentValues::PERSISTENT_FLOATS;
constexpr int BOOLS = ePersistentValues::PERSISTENT_BOOLS;
const char* const FLOAT_OPTION = "-setpf";
const char* const BOOL_OPTION = "-setpb";
// Length of both option words; the number is read from this position.
constexpr size_t OPTION_WORD = 6;

bool startsWith(const char* text, const char* word) { return strncmp(text, word, strlen(word)) == 0; }
}  // namespace

bool parsePersistentOption(const char* option) {
  if (startsWith(option, FLOAT_OPTION)) {
    int id = 0;
    float value = 0;
    char tail = 0;
    // The extra %c catches trailing text: "-setpf3=1.5" converts 2 items and passes,
    // "-setpf3=1.5x" converts 3 and is refused. %i also takes octal and hex, so "010" is cell 8.
    if (sscanf(option + OPTION_WORD, "%i=%f%c", &id, &value, &tail) != 2) eFatal("unable to parse %s", option);
    // The setter indexes its array unchecked, so the range check comes first; IDs run from 0 to
    // 31.
    if (id < 0 || id >= FLOATS) eFatal("%s: ID <%i> out of range. Valid range is [0..%i>", option, id, FLOATS);
    thePersistentValues.setDefaultFloat(id, value);
    printf("setpf #%i = %g\n", id, value);
    return true;
  }
  if (startsWith(option, BOOL_OPTION)) {
    int id = 0;
    char tail = 0;
    if (sscanf(option + OPTION_WORD, "%i%c", &id, &tail) != 1) eFatal("unable to parse %s", option);
    if (id < 0 || id >= BOOLS) eFatal("%s: ID <%i> out of range. Valid range is [0..%i>", option, id, BOOLS);
    thePersistentValues.enableDefaultBool(id);
    printf("setpb #%i = 1\n", id);
    return true;
  }
  return false;
}

void ePersistentFloatRef::checkCell() const {
  if (m_id < 0 || m_id >= FLOATS)
    const_cast<ePersistentFloatRef*>(this)->error("ID <%i> out of range. Valid range is [0..%i>", m_id, FLOATS);
}

void ePersistentFloatRef::load() {
  checkCell();
  m_value = thePersistentValues.getPersistentFloat(m_id);
}

void ePersistentFloatRef::store() {
  checkCell();
  thePersistentValues.setPersistentFloat(m_id, m_value);
}

float ePersistentFloatRef::get() {
  load();
  return m_value;
}

bool ePersistentFloatRef::status(const eString& name, eRefCounter* argument) {
  load();
  return Float::status(name, argument);
}

int ePersistentFloatRef::classHandler(eObject* object, eMsg* msg) {
  if (const char* option = optionText(object, msg)) return parsePersistentOption(option) ? 1 : -1;
  // Enumeration returns before load, so declaring the properties touches no cell.
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumIntProp("ID", offsetof(ePersistentFloatRef, m_id), 0);
#pragma GCC diagnostic pop
    return Float::classHandler(object, msg);
  }
  if (!object || !object->isKindOf<ePersistentFloatRef>()) return defaultClassHandler(object, msg);
  ePersistentFloatRef* f = static_cast<ePersistentFloatRef*>(object);
  f->load();
  int answer = Float::classHandler(object, msg);
  // An answer of -1 means unhandled and leaves the cell alone; any other answer writes m_value
  // back.
  if (answer != -1) f->store();
  return answer;
}
