/*
 * Swaps a sample for the variant that suits a ground material, such as a soft step for a stone
 * one. The global table builds its items from the built-in rows at program start and owns them.
 * lookupVariant() finds the items by the sample's name, takes the name stored for the material and
 * loads that sample. If nothing fits, the caller gets the original sample back.
 */
#include "engine/sound/translationTable.h"

#include <strings.h>

#include "core/lang/ClassTable.h"
#include "core/platform/Log.h"
#include "engine/sound/Sample.h"

E_IMPLEMENT_TABLE_CLASS(eTranslationTableItem, eTranslationTableItem, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eTranslationTable, eTranslationTable, &defaultClassHandler)

namespace {
enum Kind : int32_t { GRASS = 0, WOOD = 0x1000, METAL = 0x2000, STONE = 0x4000, SNOW = 0x8000, SAND = 1 };
// The position here is the column number, so the order matters: METAL, third in the list, is
// column 2. Column 0 also holds the base name that matches() compares.
constexpr int32_t KIND_COLUMNS[eTranslationTableItem::COLUMN_COUNT] = {GRASS, WOOD, METAL, STONE, SNOW, SAND};

struct Entry {
  const char* base;
  int32_t kind;
  const char* variant;
};
// Each row becomes an item of its own, so one base name occurs in several items with one variant
// each.
constexpr Entry BUILT_IN[] = {
    {"quib\\stepSoft1.wav", SNOW, "quib\\stepSnow1.wav"},
    {"quib\\stepSoft2.wav", SNOW, "quib\\stepSnow2.wav"},
    {"quib\\stepSoft1.wav", WOOD, "quib\\stepWood1.wav"},
    {"quib\\stepSoft2.wav", WOOD, "quib\\stepWood2.wav"},
    {"quib\\stepSoft1.wav", STONE, "quib\\stepStone1.wav"},
    {"quib\\stepSoft2.wav", STONE, "quib\\stepStone2.wav"},
    {"quib\\stepSoft1.wav", SAND, "quib\\stepSand1.wav"},
    {"quib\\stepSoft2.wav", SAND, "quib\\stepSand2.wav"},
    {"quib\\stepSoft1.wav", METAL, "quib\\stepMetal1.wav"},
    {"quib\\stepSoft2.wav", METAL, "quib\\stepMetal2.wav"},
    {"quib\\landingSoft.wav", WOOD, "quib\\landingWood.wav"},
    {"quib\\landingSoft.wav", STONE, "quib\\landingStone.wav"},
    {"quib\\landingSoft.wav", SNOW, "quib\\landingSnow.wav"},
    {"quib\\landingSoft.wav", SAND, "quib\\landingSand.wav"},
    {"quib\\landingSoft.wav", METAL, "quib\\landingMetal.wav"},
    {"characters\\pelikan\\stepSoft1.wav", SAND, "quib\\stepSand1.wav"},
    {"characters\\pelikan\\stepSoft2.wav", SAND, "quib\\stepSand2.wav"},
    {"characters\\pelikan\\stepSoft1.wav", STONE, "quib\\stepStone1.wav"},
    {"characters\\pelikan\\stepSoft2.wav", STONE, "quib\\stepStone2.wav"},
    {"characters\\pelikan\\stepSoft1.wav", WOOD, "characters\\pelikan\\step1.wav"},
    {"characters\\pelikan\\stepSoft2.wav", WOOD, "characters\\pelikan\\step2.wav"},
    {"quib\\stepSoftSlow1.wav", STONE, "quib\\stepStone1.wav"},
    {"quib\\stepSoftSlow2.wav", STONE, "quib\\stepStone2.wav"},
    {"quib\\stepSoftSlow1.wav", WOOD, "quib\\stepWood1.wav"},
    {"quib\\stepSoftSlow2.wav", WOOD, "quib\\stepWood2.wav"},
    {"quib\\stepSoftSlow1.wav", SNOW, "quib\\stepSnow1.wav"},
    {"quib\\stepSoftSlow2.wav", SNOW, "quib\\stepSnow2.wav"},
};
}  // namespace

eTranslationTable theTranslationTable;

int eTranslationTableItem::columnOf(int32_t kind) {
  // Only the low 16 bits select the material: 0x12000 gives 0x2000, column 2. A code not in the
  // list is fatal.
  const int32_t code = kind & 0xFFFF;
  for (int c = 0; c < COLUMN_COUNT; ++c)
    if (KIND_COLUMNS[c] == code) return c;
  eFatal("Unrecognized material type !!! %i ", kind);
}

// Ignores case, so differently written file names still match.
bool eTranslationTableItem::matches(const eString& name) const { return strcasecmp(m_names[0].c_str(), name.c_str()) == 0; }

eTranslationTable::eTranslationTable() {
  for (const Entry& e : BUILT_IN) {
    auto* item = new eTranslationTableItem(e.base);
    item->setVariant(e.variant, e.kind);
    m_items.append(item);
  }
}

eTranslationTable::~eTranslationTable() {
  for (eTranslationTableItem* item : m_items) delete item;
}

eSample* eTranslationTable::lookupVariant(eSample* sample, int32_t kind) const {
  // Grass is the base sound itself and needs no search.
  if (kind == GRASS || !sample) return sample;
  for (eTranslationTableItem* item : m_items) {
    if (!item->matches(sample->name())) continue;
    const eString& variant = item->getVariant(kind);
    // An empty variant does not end the search, as a later item may have the name. For
    // quib\stepSoft1.wav on STONE, the snow and wood items match first but hold no stone name; the
    // third match gives quib\stepStone1.wav.
    if (variant.length() > 0) return findOrLoadSample(variant.c_str(), false, false);
  }
  // Reached for names not in the table and for materials without a row, such as the pelikan steps
  // on METAL.
  return sample;
}
