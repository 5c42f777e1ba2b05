// Arbitrary bytes as the registry's store: whatever parses writes back into
// text that parses to the same keys and values, a value set in it reads
// back exactly, and setting a value to what it holds already changes
// nothing, not a byte of the text. Read as the store reads it (the keys'
// lines checked only when read), whatever the full check reads is read the
// same, and any text so read writes back as it was read, a value set in a
// key whose lines read reading back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/registry.h"
#include "platform/registry_store.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool SameValues(const RegistryDocument& a, const RegistryDocument& b) {
  if (a.sections.size() != b.sections.size()) return false;
  for (size_t s = 0; s < a.sections.size(); ++s) {
    const RegistrySection& x = a.sections[s];
    const RegistrySection& y = b.sections[s];
    if (x.path != y.path || RegistryItems(x).size() != RegistryItems(y).size()) return false;
    for (size_t i = 0; i < RegistryItems(x).size(); ++i) {
      const RegistryItem& p = RegistryItems(x)[i];
      const RegistryItem& q = RegistryItems(y)[i];
      if (p.isValue != q.isValue || p.name != q.name || p.type != q.type || p.data != q.data) return false;
    }
  }
  return true;
}

// Whether the first key of that path reads, and its first value "Fuzzed"
// has that type and those bytes.
bool HoldsFuzzed(const RegistryDocument& document, std::string_view path, uint32_t type,
                 const std::vector<uint8_t>& value) {
  for (const RegistrySection& s : document.sections) {
    if (!SameRegistryName(s.path, path)) continue;
    if (!RegistrySectionReads(s)) return false;
    for (const RegistryItem& item : RegistryItems(s)) {
      if (item.isValue && SameRegistryName(item.name, "Fuzzed")) return item.type == type && item.data == value;
    }
    return false;
  }
  return false;
}

// Read as the store reads it.
void CheckKeysWhenRead(std::string_view text, const std::optional<RegistryDocument>& checked) {
  std::optional<RegistryDocument> lazy = ParseRegistry(text, RegistryCheck::kKeysWhenRead);
  if (checked) {
    Check(lazy.has_value());
    for (const RegistrySection& s : lazy->sections) Check(RegistrySectionReads(s));
    Check(SameValues(*lazy, *checked));
    Check(FormatRegistry(*lazy) == FormatRegistry(*checked));
  }
  if (!lazy) return;
  const std::string written = FormatRegistry(*lazy);
  std::optional<RegistryDocument> again = ParseRegistry(written, RegistryCheck::kKeysWhenRead);
  Check(again.has_value() && FormatRegistry(*again) == written);
  // A value set in the first key whose lines all read.
  for (const RegistrySection& s : lazy->sections) {
    bool reads = true;
    for (const RegistrySection& t : lazy->sections) {
      if (SameRegistryName(t.path, s.path)) reads = reads && RegistrySectionReads(t);
    }
    if (!reads) continue;
    const std::string path = s.path;
    const std::vector<uint8_t> value = {1, 2, 3, 4};
    SetRegistryItem(&*lazy, path, "Fuzzed", kRegistryNumber, value);
    again = ParseRegistry(FormatRegistry(*lazy), RegistryCheck::kKeysWhenRead);
    Check(again.has_value() && again->sections.size() == lazy->sections.size());
    Check(HoldsFuzzed(*again, path, kRegistryNumber, value));
    break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<RegistryDocument> document = ParseRegistry(text);
  CheckKeysWhenRead(text, document);
  if (!document) return 0;
  const std::string written = FormatRegistry(*document);
  std::optional<RegistryDocument> again = ParseRegistry(written);
  Check(again.has_value() && SameValues(*document, *again));
  Check(FormatRegistry(*again) == written);  // written again, the same file
  Check(again->utf16 == document->utf16);    // written in the encoding it was read in

  // A value set to what it holds (the first of the key where a value set
  // under the last key's path goes, its name in other case) leaves the
  // document and its text as they were.
  if (!document->sections.empty()) {
    const std::string path = document->sections.back().path;
    for (const RegistrySection& s : document->sections) {
      if (!SameRegistryName(s.path, path)) continue;
      for (const RegistryItem& item : RegistryItems(s)) {
        if (!item.isValue) continue;
        std::string name = item.name;
        for (char& c : name) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        const RegistryItem kept = item;
        Check(!SetRegistryItem(&*document, path, name, kept.type, kept.data));
        Check(FormatRegistry(*document) == written);
        break;
      }
      break;
    }
  }

  // A value set under the first key read back from the written text.
  const std::string path = document->sections.empty() ? "HKEY_CURRENT_USER\\K" : document->sections[0].path;
  const std::vector<uint8_t> value(data, data + std::min<size_t>(size, 9));
  const uint32_t type = size % 2 ? 1 : 3;
  if (!SetRegistryItem(&*document, path, "Fuzzed", type, value)) {
    Check(FormatRegistry(*document) == written);  // it held that value already
  }
  again = ParseRegistry(FormatRegistry(*document));
  Check(again.has_value() && HoldsFuzzed(*again, path, type, value));
  return 0;
}
