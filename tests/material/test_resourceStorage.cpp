/*
 * Checks how the storage caches loaded resources, using loaders that count their calls. Requests
 * go through getShared(), which returns the stored object itself, or getObject(), which clones it
 * while it is in use, and the load count shows whether the cache was hit.
 */
#include <gtest/gtest.h>

#include "engine/material/Bitmap.h"
#include "engine/material/ResourceStorage.h"

namespace {

int s_loads = 0;

eRefPtr<eRefCounter> loadTiny(const eString& name) {
  ++s_loads;
  eRefPtr<eBitmap> b(new eBitmap(1, 1, eBitmap::RGBA8));
  b->setName(name);
  return b;
}
// Does the same work as loadTiny but is a different function, which is enough for the storage to
// keep a separate entry under the same name.
eRefPtr<eRefCounter> loadOther(const eString& name) { return loadTiny(name); }
eRefPtr<eRefCounter> loadNothing(const eString&) {
  ++s_loads;
  return nullptr;
}

class ResourceStorageTest : public ::testing::Test {
 protected:
  void SetUp() override { s_loads = 0; }
  eResourceStorage storage;
};

TEST_F(ResourceStorageTest, SpellingsOfOnePathShareOneEntry) {
  eRefPtr<eRefCounter> a = storage.getShared("Levels/Wall.BMP", &loadTiny);
  // The literal holds two backslashes. Lower-casing, turning slashes into backslashes and merging
  // doubled ones makes both spellings "levels\wall.bmp".
  eRefPtr<eRefCounter> b = storage.getShared("levels\\\\wall.bmp", &loadTiny);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(s_loads, 1);
  EXPECT_EQ(storage.count(), 1);
  EXPECT_STREQ(storage.entry(0).name.c_str(), "levels\\wall.bmp");
  EXPECT_STREQ(static_cast<eBitmap*>(a.get())->name().c_str(), "Levels/Wall.BMP");  // the loader gets the given name

  eRefPtr<eRefCounter> other = storage.getShared("levels/wall.bmp", &loadOther);
  EXPECT_NE(other.get(), a.get());
  EXPECT_EQ(s_loads, 2);
}

TEST_F(ResourceStorageTest, GetObjectClonesWhileTheStoredOneIsHeld) {
  eRefPtr<eBitmap> first = storage.getObject<eBitmap>("actor", &loadTiny);
  eRefPtr<eBitmap> second = storage.getObject<eBitmap>("actor", &loadTiny);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(s_loads, 1);
  // Both requests count as uses of the one entry, although the second received a clone.
  EXPECT_EQ(storage.entry(0).useCount, 2);
  eBitmap* stored = first.get();
  first.release();
  second.release();
  // With both references gone the stored object is free again, so it is handed out itself and not
  // cloned.
  EXPECT_EQ(storage.getObject<eBitmap>("actor", &loadTiny).get(), stored);
}

TEST_F(ResourceStorageTest, ANullLoadIsStoredAndNotRepeated) {
  EXPECT_EQ(storage.getShared("missing", &loadNothing).get(), nullptr);
  EXPECT_EQ(storage.getShared("missing", &loadNothing).get(), nullptr);
  EXPECT_EQ(storage.getObject("missing", &loadNothing).get(), nullptr);
  // Three requests through two different calls cost one load, so a failed load is remembered like
  // a successful one until clearAll().
  EXPECT_EQ(s_loads, 1);
  storage.clearAll();
  EXPECT_EQ(storage.count(), 0);
}

}  // namespace
