/*
 * Gives objects a run-time class record, a message entry point and a live count, and adds a 16-bit
 * reference count and table tag for those that are shared. An eRefCounter starts with no
 * references; eRefPtr calls ref when it takes a target and unref when it lets go, and the unref
 * that reaches zero deletes the object. theObjects takes no reference, so an object in the table
 * has to be unregistered before it is destroyed.
 */
#pragma once
// The object hierarchy: eInterface, eSerializable, eObject, eRefCounter, counted references and theObjects.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "core/lang/TypeInfo.h"

class Cloner;
class eMsg;
struct ePoint3;

class eInterface {
 public:
  virtual eTypeInfo* getTypeInfo() const = 0;
  virtual int receiveMsg(eMsg* msg) = 0;

 protected:
  // Protected and not virtual: an object cannot be deleted through an eInterface pointer.
  ~eInterface() = default;
};

class eSerializable : public eInterface {
 public:
  virtual void serialize(Archive& ar) = 0;

 protected:
  ~eSerializable() = default;
};

class eObject : public eSerializable {
 public:
  eObject() { ++s_liveCount; }
  // A copy is one more live object. Each constructor has to count, because the destructor always
  // subtracts one.
  eObject(const eObject&) { ++s_liveCount; }
  // Cloning constructor: records (source, this) with the cloner before any member is copied.
  eObject(const eObject* source, Cloner& cloner);
  eObject& operator=(const eObject&) { return *this; }

  static eTypeInfo* staticTypeInfo();
  eTypeInfo* getTypeInfo() const override { return staticTypeInfo(); }
  int receiveMsg(eMsg*) override { return -1; }
  void serialize(Archive&) override {}
  virtual ~eObject() { --s_liveCount; }
  // A class that does not override this yields null, so callers must expect it.
  virtual eObject* clone(Cloner&) { return nullptr; }
  virtual eString toString() const;
  virtual int sendMsg(eObject* target, eMsg* msg);

  bool isKindOf(const eTypeInfo* record) const { return getTypeInfo()->isKindOf(record); }
  template <typename T>
  bool isKindOf() const {
    return isKindOf(T::staticTypeInfo());
  }

  int sendMsgByName(eObject* target, const char* name);
  int sendRefMsg(eObject* target, const char* name, class eRefCounter* value);
  int sendFloatMsg(eObject* target, const char* name, float value);
  int sendIntMsg(eObject* target, const char* name, int value);
  int sendFloatTripleMsg(eObject* target, const char* name, const ePoint3& value);

  static uint32_t registerTypeInfo(eTypeInfo* record);
  static void freeRegistry();

  static int liveCount() { return s_liveCount; }

 private:
  static inline int s_liveCount = 0;
};

class eRefCounter : public eObject {
 public:
  static constexpr uint32_t MAX_REF_COUNT = 0xFFFF;
  static constexpr uint16_t NO_TAG = 0xFFFF;

  eRefCounter() = default;
  // Takes nothing from the source: the copy starts with count 0 and NO_TAG, since references and
  // table slot belong to the original.
  eRefCounter(const eRefCounter&) : eObject() {}
  eRefCounter(const eRefCounter* source, Cloner& cloner) : eObject(source, cloner) {}
  eRefCounter& operator=(const eRefCounter&) { return *this; }
  E_DECLARE_CLASS(eRefCounter)

  virtual bool queryFlag() { return true; }

  void ref();
  // The caller must own a reference. A new object has count 0, so its first eRefPtr raises it to 1
  // and deletes it when released.
  void unref() {
    if (--m_refCount == 0) delete this;
  }
  // Gives up a reference without deleting at zero: hands an object to a taker that holds it uncounted.
  void unrefNoDelete() { --m_refCount; }
  uint16_t refCount() const { return m_refCount; }
  uint16_t tag() const { return m_tag; }
  void setTag(uint16_t tag) { m_tag = tag; }

 private:
  uint16_t m_refCount = 0;
  uint16_t m_tag = NO_TAG;
};

// A counted reference: holds one reference on its target (or null).
template <typename T>
class eRefPtr {
 public:
  eRefPtr() = default;
  eRefPtr(T* p) : m_ptr(p) {
    if (m_ptr) m_ptr->ref();
  }
  eRefPtr(const eRefPtr& o) : eRefPtr(o.m_ptr) {}
  template <typename U>
  eRefPtr(const eRefPtr<U>& o) : eRefPtr(o.get()) {}
  // The reference changes hands without touching the count, and o ends up null.
  eRefPtr(eRefPtr&& o) noexcept : m_ptr(o.m_ptr) { o.m_ptr = nullptr; }
  ~eRefPtr() { release(); }

  eRefPtr& operator=(T* p) {
    if (p != m_ptr) {
      if (p) p->ref();  // the new reference first: the old target may own the new one
      T* old = m_ptr;
      // Stored before the old target is released, so code run by that target's destructor already
      // sees the new pointer.
      m_ptr = p;
      if (old) old->unref();
    }
    return *this;
  }
  eRefPtr& operator=(const eRefPtr& o) { return *this = o.m_ptr; }
  eRefPtr& operator=(eRefPtr&& o) noexcept {
    // If both pointers hold the same target with count 2, o gives up its pointer and the unref
    // leaves the correct count of 1.
    if (this != &o) {
      T* old = m_ptr;
      m_ptr = o.m_ptr;
      o.m_ptr = nullptr;
      if (old) old->unref();
    }
    return *this;
  }

  void release() {
    T* old = m_ptr;
    // Cleared first, so a release during the target's destruction finds null and does not unref
    // twice.
    m_ptr = nullptr;
    if (old) old->unref();
  }
  T* get() const { return m_ptr; }
  T* operator->() const { return m_ptr; }
  T& operator*() const { return *m_ptr; }
  explicit operator bool() const { return m_ptr != nullptr; }
  bool operator==(const eRefPtr& o) const { return m_ptr == o.m_ptr; }
  bool operator==(const T* p) const { return m_ptr == p; }

 private:
  T* m_ptr = nullptr;
};

// The global object table; an object's index is its 16-bit tag.
namespace theObjects {
// Tags run from 0 to 0xFFFE, which leaves 0xFFFF free to mean NO_TAG.
constexpr int MAX_OBJECTS = 0xFFFF;
void registerObject(eRefCounter* object);
void unregisterObject(eRefCounter* object);
void trimObjectTable();
void clearObjectTable();
eRefCounter* at(int index);
int count();
}  // namespace theObjects
