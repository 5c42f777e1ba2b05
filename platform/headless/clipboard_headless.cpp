// The headless clipboard: bytes by format in memory, opened and closed as on
// the handheld, so that a test sees a use outside Open and Close as nothing
// done.
#include <algorithm>

#include "platform/clipboard.h"
#include "platform/headless/headless.h"

bool OpenClipboard(WindowHandle owner) {
  HeadlessClipboard& c = Headless().clipboard;
  if (c.refuseOpen || c.open) return false;
  c.open = true;
  c.owner = owner;
  ++c.opens;
  return true;
}

void EmptyClipboard() {
  HeadlessClipboard& c = Headless().clipboard;
  if (!c.open) return;
  c.formats.clear();
  ++c.empties;
}

std::optional<std::vector<uint8_t>> GetClipboardData(uint32_t format) {
  const HeadlessClipboard& c = Headless().clipboard;
  if (!c.open) return std::nullopt;
  const auto found = c.formats.find(format);
  if (found == c.formats.end()) return std::nullopt;
  return found->second;
}

bool SetClipboardData(uint32_t format, std::span<const uint8_t> data) {
  HeadlessClipboard& c = Headless().clipboard;
  if (!c.open) return false;
  c.formats[format].assign(data.begin(), data.end());
  return true;
}

void CloseClipboard() { Headless().clipboard.open = false; }

uint32_t RegisterClipboardFormat(std::u16string_view name) {
  if (name.empty()) return 0;
  std::vector<std::u16string>& names = Headless().clipboard.registered;
  auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) found = names.insert(names.end(), std::u16string(name));
  return kHeadlessFirstRegisteredFormat + static_cast<uint32_t>(found - names.begin());
}
