#pragma once
// What the settings store holds now, read through the registry service as
// the reader reads it: for the tests, the Qt tests and the fuzz targets alike.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "reader/settings.h"

// The bytes of a value (and its type in *type), or nothing when the key or
// the value is missing.
inline std::optional<std::vector<uint8_t>> ReadStored(std::u16string_view name, uint32_t* type = nullptr,
                                                      std::u16string_view key = kProgramKey) {
  RegistryKey k = OpenRegistryKey(key);
  if (!k) return std::nullopt;
  uint32_t t = 0;
  std::vector<uint8_t> data;
  const bool found = QueryRegistryValue(k, name, &t, &data);
  CloseRegistryKey(k);
  if (!found) return std::nullopt;
  if (type) *type = t;
  return data;
}

// A number of the per-program key, or nothing when it is missing or not a number.
inline std::optional<uint32_t> ReadStoredNumber(std::u16string_view name) {
  uint32_t type = 0;
  const auto data = ReadStored(name, &type);
  if (!data || type != kRegistryNumber || data->size() != 4) return std::nullopt;
  return uint32_t{(*data)[0]} | uint32_t{(*data)[1]} << 8 | uint32_t{(*data)[2]} << 16 | uint32_t{(*data)[3]} << 24;
}
