#pragma once
// How a line table grows: the text pane's rows and the outline's lines are
// kept in tables of capacity entries and one terminator, grown a step at a
// time up to what 16-bit counts can hold.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "pane/pane.h"
#include "platform/memory.h"

// Entries are counted in 16 bits, the terminator too.
constexpr int32_t kMaxLineTableEntries = UINT16_MAX - 1;

namespace line_table {

template <class Entry>
Entry* EntriesOf(const PlatformArray<Entry>& table) {
  return table.get();
}
template <class Entry>
Entry* EntriesOf(Entry* table) {
  return table;
}

// Puts grown in place of table, giving the old block back.
template <class Entry>
void Replace(PlatformArray<Entry>& table, PlatformArray<Entry>&& grown) {
  table = std::move(grown);
}
template <class Entry>
void Replace(Entry*& table, Entry* grown) {
  PlatformFree(table);
  table = grown;
}

}  // namespace line_table

// Grows table (a PlatformArray or a block of PlatformFree) from *capacity
// entries by one step (kLineTableStep), at most to kMaxLineTableEntries; allocate(n) gives a
// block of n entries or nothing. The entries kept are copied over and
// *capacity is raised. False when the table is at its limit or the block is
// refused: the table then stays as it was, ended at terminatorAt when that
// lies within it, so that the entries made so far can still be walked.
template <class Table, class Allocate>
bool GrowLineTableBy(Table& table, uint16_t* capacity, uint32_t terminatorAt, Allocate allocate) {
  using line_table::EntriesOf;
  const int32_t old = *capacity;
  const int32_t grown = std::min(old + int32_t{kLineTableStep}, kMaxLineTableEntries);
  Table bigger{};
  if (grown > old) bigger = allocate(static_cast<size_t>(grown) + 1);
  if (!EntriesOf(bigger)) {
    if (EntriesOf(table) && terminatorAt <= static_cast<uint32_t>(old)) EntriesOf(table)[terminatorAt] = {};
    return false;
  }
  if (EntriesOf(table)) std::copy_n(EntriesOf(table), old, EntriesOf(bigger));
  line_table::Replace(table, std::move(bigger));
  *capacity = static_cast<uint16_t>(grown);
  return true;
}
