#pragma once
// eTypeInfo: the class record (uid, name, base, kind, create function, class handler) and the registry.
#include <cstdint>

class eObject;
class eMsg;
class Archive;

using eCreateFunction = eObject* (*)();
using eClassHandler = int (*)(eObject* object, eMsg* msg);

// Answers -1 to every class message.
int defaultClassHandler(eObject* object, eMsg* msg);

class eTypeInfo {
 public:
  enum Flags : int32_t { CLASS = 0, INTERFACE = 1, ABSTRACT = 2 };
  static constexpr uint32_t NO_UID = 0xFFFFFFFFu;

  constexpr eTypeInfo(const char* name, uint32_t uid, const eTypeInfo* base, eCreateFunction create,
                      eClassHandler handler, int32_t flags, bool inheritsHandler = false)
      : uid(uid), name(name), base(base), flags(flags), create(create), handler(handler),
        inheritsHandler(inheritsHandler) {}
  eTypeInfo(const eTypeInfo&) = delete;
  eTypeInfo& operator=(const eTypeInfo&) = delete;

  // The registered record with that uid; fatal when there is none.
  static eTypeInfo* getTypeInfo(uint32_t uid);
  // The first registered record named exactly so, or null.
  static eTypeInfo* findByName(const char* name);
  static int registryCount();
  static eTypeInfo* registryAt(int i);

  bool isKindOf(const eTypeInfo* other) const;
  // The class handler, following inherited handlers up the base chain; may be null.
  eClassHandler classHandler() const;
  // A new default instance; null for interfaces, abstract classes and classes not yet bound.
  eObject* createInstance() const { return create ? create() : nullptr; }

  // Called by a class's implementation to supply what its table row cannot name.
  void bind(eCreateFunction createFunction, eClassHandler classHandler);

  uint32_t uid;
  const char* name;
  const eTypeInfo* base;
  int32_t flags;
  eCreateFunction create;
  eClassHandler handler;
  bool inheritsHandler;
};

// Stores a class reference as its uid (0 for none).
void serializeTypeInfo(Archive& ar, const eTypeInfo*& record);

// Binds a create function and class handler to a record before main runs.
struct eClassBinder {
  eClassBinder(eTypeInfo* record, eCreateFunction create, eClassHandler handler) {
    record->bind(create, handler);
  }
};

template <typename T>
eObject* eCreateInstance() {
  return new T;
}

// The live instances of a class and of the classes derived from it (the developer's "-dic" dump).
template <typename T>
struct eInstanceCounter {
  eInstanceCounter() { ++count; }
  eInstanceCounter(const eInstanceCounter&) { ++count; }
  eInstanceCounter& operator=(const eInstanceCounter&) { return *this; }
  ~eInstanceCounter() { --count; }
  static inline int count = 0;
};

#define E_DECLARE_CLASS(Class)                                                \
 private:                                                                     \
  [[no_unique_address]] eInstanceCounter<Class> m_classInstances;             \
                                                                              \
 public:                                                                      \
  static eTypeInfo* staticTypeInfo();                                         \
  eTypeInfo* getTypeInfo() const override { return staticTypeInfo(); }        \
  static int classInstanceCount() { return eInstanceCounter<Class>::count; }

// A class with a record of its own outside the table (tests, tools): registered on first use.
#define E_DECLARE_LOCAL_CLASS(Class, Name, Uid, Base)                                                   \
 public:                                                                                                \
  static eTypeInfo* staticTypeInfo() {                                                                  \
    static eTypeInfo record(Name, Uid, Base::staticTypeInfo(), &eCreateInstance<Class>,                 \
                            &defaultClassHandler, eTypeInfo::CLASS);                                    \
    static const bool registered = (eObject::registerTypeInfo(&record), true);                          \
    (void)registered;                                                                                   \
    return &record;                                                                                     \
  }                                                                                                     \
  eTypeInfo* getTypeInfo() const override { return staticTypeInfo(); }

// A class whose record is a row of the registered-class table.
#define E_IMPLEMENT_TABLE_CLASS(Class, Row, Handler)                                 \
  eTypeInfo* Class::staticTypeInfo() { return &eClassTable::record(eClassRow::Row); } \
  static eClassBinder s_binder_##Row(Class::staticTypeInfo(), &eCreateInstance<Class>, Handler);
#define E_IMPLEMENT_TABLE_ABSTRACT(Class, Row, Handler)                              \
  eTypeInfo* Class::staticTypeInfo() { return &eClassTable::record(eClassRow::Row); } \
  static eClassBinder s_binder_##Row(Class::staticTypeInfo(), nullptr, Handler);
