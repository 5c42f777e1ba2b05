/*
 * Looks up resource entries by kind and id in tables sorted by kind, then id, searching the
 * volume's table before the program's, and reads their size, bytes and menu-bar layout.
 */
#include "platform/resources.h"

#include <algorithm>

const ResourceEntry* FindResourceIn(std::span<const ResourceEntry> table, uint16_t id, uint16_t kind) {
  // Orders entries by kind, then id; each table must be sorted the same way for lower_bound to
  // land on the entry sought.
  auto before = [](const ResourceEntry& e, std::pair<uint16_t, uint16_t> key) {
    return e.kind != key.first ? e.kind < key.first : e.id < key.second;
  };
  auto it = std::lower_bound(table.begin(), table.end(), std::pair{kind, id}, before);
  if (it == table.end() || it->kind != kind || it->id != id) return nullptr;
  return &*it;
}

const ResourceEntry* FindProgramResource(uint16_t id, uint16_t kind) {
  // A volume entry with the same id and kind hides the program's.
  if (const ResourceEntry* e = FindResourceIn(VolumeResources(), id, kind)) return e;
  return FindResourceIn(ProgramResources(), id, kind);
}

uint32_t SizeofResource(const ResourceEntry* resource) { return resource ? resource->size : 0; }

const uint8_t* LoadResource(const ResourceEntry* resource) {
  return resource && resource->size ? resource->bytes : nullptr;
}

bool PopupsHold(std::span<const PopupResource* const> popups, uint16_t id) {
  if (id == 0) return false;  // separators
  for (const PopupResource* popup : popups) {
    for (const MenuItemResource& item : popup->items) {
      if (item.id == id) return true;
    }
  }
  return false;
}

std::optional<MenuBarResource> ParseMenuBar(std::span<const uint8_t> bytes) {
  auto word = [&](size_t i) { return static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8); };
  if (bytes.size() < 4) return std::nullopt;
  MenuBarResource bar{word(0), {}};
  const size_t count = word(1);
  // The bytes are four header bytes, then three words per button: a count of 2 needs exactly 16
  // bytes, and any other size is rejected.
  if (bytes.size() != 4 + count * 6) return std::nullopt;
  for (size_t b = 0; b < count; ++b) {
    bar.buttons.push_back({word(2 + 3 * b), word(3 + 3 * b), word(4 + 3 * b)});
  }
  return bar;
}
