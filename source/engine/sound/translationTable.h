#pragma once
// eTranslationTable: the built-in map from a base step or landing sample and the surface's sound kind to the
// variant sample played instead.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"

class eSample;

class eTranslationTableItem : public eObject {
  E_DECLARE_CLASS(eTranslationTableItem)
 public:
  static constexpr int COLUMN_COUNT = 6;

  eTranslationTableItem() = default;
  explicit eTranslationTableItem(const char* baseName) { m_names[0] = baseName; }

  // The column of a sound kind (its low 16 bits); fatal "Unrecognized material type !!! %i " for any other.
  static int columnOf(int32_t kind);
  void setVariant(const char* name, int32_t kind) { m_names[columnOf(kind)] = name; }
  const eString& getVariant(int32_t kind) const { return m_names[columnOf(kind)]; }
  bool matches(const eString& name) const;

 private:
  eString m_names[COLUMN_COUNT];
};

class eTranslationTable : public eObject {
  E_DECLARE_CLASS(eTranslationTable)
 public:
  eTranslationTable();
  ~eTranslationTable() override;
  eTranslationTable(const eTranslationTable&) = delete;
  eTranslationTable& operator=(const eTranslationTable&) = delete;

  // The variant to play for the kind, loaded when needed; the sample itself when there is none.
  eSample* lookupVariant(eSample* sample, int32_t kind) const;
  int itemCount() const { return m_items.count(); }

 private:
  eArray<eTranslationTableItem*> m_items;  // owned
};

extern eTranslationTable theTranslationTable;
