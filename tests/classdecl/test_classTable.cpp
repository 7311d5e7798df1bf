// The registered-class table as the linked program binds it: every creatable row makes an object of that row.
#include <gtest/gtest.h>

#include <memory>

#include "core/lang/ClassTable.h"
#include "core/lang/Object.h"

TEST(ClassTable, EveryCreatableRowMakesAnObjectWhoseRecordIsThatRow) {
  int creatable = 0;
  for (int row = 0; row < eClassTable::CLASS_COUNT; ++row) {
    eTypeInfo& record = eClassTable::record(eClassRow(row));
    // Rows that are not classes must not offer a create function.
    if (record.flags != eTypeInfo::CLASS) {
      EXPECT_EQ(record.create, nullptr) << record.name << " is not a class but has a create function";
      continue;
    }
    // A class row may lack a create function, and is then skipped.
    if (!record.create) continue;
    ++creatable;
    eObject* object = record.createInstance();
    ASSERT_NE(object, nullptr) << record.name;
    EXPECT_EQ(object->getTypeInfo(), &record)
        << record.name << " makes an object of class " << object->getTypeInfo()->name;
    // A reference-counted object is released through a smart pointer, which drops the only
    // reference; other objects are deleted directly.
    if (object->isKindOf<eRefCounter>()) {
      eRefPtr<eRefCounter> release(static_cast<eRefCounter*>(object));
    } else {
      delete object;
    }
  }
  // Keeps the test from passing when no row was checked.
  EXPECT_GT(creatable, 0);
}
