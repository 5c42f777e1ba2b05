// The clipboard on the desktop: the system clipboard through QClipboard.
//
// Two formats reach it: Unicode text (13, zero-terminated UTF-16 in the
// machine's byte order) as text/plain, which the desktop offers as UTF-8,
// and the registered "Rich Text Format" (bytes up to the first 0) as
// text/rtf. Nothing else is put there, and other formats are neither set nor
// read. Reading gives what the system clipboard holds now, whoever put it
// there: its text with a terminating 0 character, its rich text with a 0 byte
// after it, as the program's readers expect of clipboard text.
//
// Open, Empty, Set and Close as the program uses them: what is emptied and set
// between OpenClipboard and CloseClipboard is gathered in one new set of data
// and handed to the system clipboard at CloseClipboard, all at once, so that
// other programs never see the clipboard half made. EmptyClipboard starts the
// new set empty; a SetClipboardData without it starts from a copy of what the
// system clipboard holds. While open, reads see the new set once there is one.
// The clipboard is not shared between windows of the program: the owner
// window is not needed, and a second OpenClipboard before CloseClipboard fails.
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/clipboard.h"

namespace {

constexpr uint32_t kFirstRegisteredFormat = 0xC000;
QString RichTextMime() { return QStringLiteral("text/rtf"); }

struct ClipboardState {
  bool open = false;
  std::unique_ptr<QMimeData> pending;      // the new data, once emptied or set while open
  std::vector<std::u16string> registered;  // names in the order registered
};

ClipboardState& State() {
  static ClipboardState state;
  return state;
}

QClipboard* SystemClipboard() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

uint32_t RichTextFormat() { return RegisterClipboardFormat(u"Rich Text Format"); }

// What reads see: the new data while there is some, else the system's.
const QMimeData* Current() {
  if (State().pending) return State().pending.get();
  QClipboard* clipboard = SystemClipboard();
  return clipboard ? clipboard->mimeData() : nullptr;
}

// The new data, started from a copy of the system's when nothing emptied it.
QMimeData* Pending() {
  ClipboardState& s = State();
  if (!s.pending) {
    auto copy = std::make_unique<QMimeData>();
    if (const QMimeData* now = Current()) {
      for (const QString& format : now->formats()) copy->setData(format, now->data(format));
    }
    s.pending = std::move(copy);
  }
  return s.pending.get();
}

}  // namespace

bool OpenClipboard(WindowHandle) {
  ClipboardState& s = State();
  if (s.open || !SystemClipboard()) return false;
  s.open = true;
  s.pending.reset();
  return true;
}

void EmptyClipboard() {
  ClipboardState& s = State();
  if (!s.open) return;
  s.pending = std::make_unique<QMimeData>();
}

std::optional<std::vector<uint8_t>> GetClipboardData(uint32_t format) {
  if (!State().open) return std::nullopt;
  const QMimeData* data = Current();
  if (!data) return std::nullopt;
  std::vector<uint8_t> bytes;
  if (format == kClipboardUnicodeText) {
    if (!data->hasText()) return std::nullopt;
    const QString text = data->text();
    bytes.resize((static_cast<size_t>(text.size()) + 1) * sizeof(char16_t));
    std::memcpy(bytes.data(), text.utf16(), static_cast<size_t>(text.size()) * sizeof(char16_t));
    return bytes;  // the last two bytes, zero, end the text
  }
  if (format == RichTextFormat()) {
    if (!data->hasFormat(RichTextMime())) return std::nullopt;
    const QByteArray rtf = data->data(RichTextMime());
    bytes.assign(rtf.begin(), rtf.end());
    bytes.push_back(0);
    return bytes;
  }
  return std::nullopt;
}

bool SetClipboardData(uint32_t format, std::span<const uint8_t> data) {
  if (!State().open) return false;
  if (format == kClipboardUnicodeText) {
    std::u16string text(data.size() / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(char16_t));
    text.resize(std::min(text.size(), text.find(u'\0')));
    Pending()->setText(QString::fromStdU16String(text));
    return true;
  }
  if (format == RichTextFormat()) {
    const auto end = std::find(data.begin(), data.end(), uint8_t{0});
    Pending()->setData(RichTextMime(), QByteArray(reinterpret_cast<const char*>(data.data()),
                                                  static_cast<qsizetype>(end - data.begin())));
    return true;
  }
  return false;
}

void CloseClipboard() {
  ClipboardState& s = State();
  if (!s.open) return;
  s.open = false;
  if (!s.pending) return;  // only read: the system clipboard stays as it is
  if (QClipboard* clipboard = SystemClipboard()) {
    clipboard->setMimeData(s.pending.release());
  } else {
    s.pending.reset();
  }
}

uint32_t RegisterClipboardFormat(std::u16string_view name) {
  if (name.empty()) return 0;
  std::vector<std::u16string>& names = State().registered;
  auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) found = names.insert(names.end(), std::u16string(name));
  return kFirstRegisteredFormat + static_cast<uint32_t>(found - names.begin());
}
