// The main window's panes for assistive technology. Sections: the parts;
// changes and the focus frame.
#include "reader/accessible.h"

#include <cstring>
#include <optional>

#include "content/letters.h"
#include "export/reading_text.h"
#include "platform/rect.h"
#include "reader/panes.h"
#include "reader/state.h"

namespace {

// What listeners were last told of a pane, to find what changed since.
struct PaneSeen {
  // The article is compared by address only, not by content.
  const uint8_t* article = nullptr;
  int32_t letterBase = 0;
  FontSpec font{};
  uint16_t topLine = 0;
  int32_t drawnUnits = 0;
  uint16_t lineCount = 0;
  Rect rect{};
  uint16_t highlightStart = 0;
  uint16_t highlightEnd = 0;
};

struct PanesSeen {
  WindowHandle window = nullptr;
  PaneSeen panes[kPanePartCount];
  // Matches ActingPart's answer when no pane is acting.
  int32_t actingPart = kPartText;
  bool keyboardMoved = false;  // the focus frame shows only after the keyboard moved the acting pane
  // Empty while no frame is shown, so KeepFocusFrame knows whether there is one to hide.
  std::optional<Rect> frame;   // where the focus frame was last shown
};

PanesSeen& Seen() {
  // One shared record: StartPanesAccessible resets it, and after EndPanesAccessible the null
  // window makes TellPaneChanges and KeepFocusFrame do nothing.
  static PanesSeen seen;
  return seen;
}

TextPane* PaneOf(int32_t part) {
  if (part == kPartText) return Reader.TopPane;
  if (part == kPartCommentary) return Reader.BottomPane;
  return nullptr;
}

int32_t ActingPart() {
  // Any acting pane other than the bottom one, including none, counts as the text part.
  return ActingPane() != nullptr && ActingPane() == Reader.BottomPane ? kPartCommentary : kPartText;
}

PaneSeen SeeNow(int32_t part) {
  PaneSeen seen;
  const TextPane* pane = PaneOf(part);
  // Letter base and rect are filled even without a pane, so a missing pane still compares against
  // its earlier state.
  seen.letterBase = CurrentLetterBase();
  seen.rect = PanePartRect(part);
  if (!pane) return seen;
  seen.article = pane->article.bytes.get();
  seen.font = pane->fontSpec;
  seen.topLine = pane->topLine;
  seen.drawnUnits = pane->drawnUnits;
  seen.lineCount = pane->lineCount;
  seen.highlightStart = pane->highlightStart;
  seen.highlightEnd = pane->highlightEnd;
  return seen;
}

bool SameText(const PaneSeen& a, const PaneSeen& b) {
  // The name is compared over its whole buffer byte for byte, so bytes past its terminator count
  // too.
  return a.article == b.article && a.letterBase == b.letterBase && a.font.FontSize == b.font.FontSize &&
         std::memcmp(a.font.FontName, b.font.FontName, sizeof a.font.FontName) == 0;
}

bool SameView(const PaneSeen& a, const PaneSeen& b) {
  // Checked only when the text is the same, so these changes are reported as a scroll.
  return a.topLine == b.topLine && a.drawnUnits == b.drawnUnits && a.lineCount == b.lineCount && a.rect == b.rect;
}

// The focus frame on the acting pane, once the keyboard moved it; none
// while the acting pane takes no room.
void KeepFocusFrame() {
  PanesSeen& seen = Seen();
  // Nothing happens until the keyboard has moved a pane, or after EndPanesAccessible.
  if (!seen.keyboardMoved || !seen.window) return;
  const Rect rect = PanePartRect(ActingPart());
  if (RectIsEmpty(rect)) {
    // ShowKeyboardFocus is called with null only if a frame was actually shown.
    if (seen.frame) ShowKeyboardFocus(seen.window, nullptr);
    seen.frame.reset();
    return;
  }
  // An unchanged rect makes no call, so repeated TellPaneChanges calls do not re-show the frame.
  if (seen.frame == rect) return;
  seen.frame = rect;
  ShowKeyboardFocus(seen.window, &rect);
}

// --- The parts ----------------------------------------------------------------------------------

int32_t PartCount(WindowHandle) { return kPanePartCount; }

bool DescribePart(WindowHandle, int32_t part, AccessiblePart* out) {
  // Any other part index answers false and leaves out untouched.
  if (part != kPartText && part != kPartCommentary) return false;
  out->kind = kAccessibleText;
  out->name = part == kPartText ? u"Text" : u"Commentary";
  out->rect = PanePartRect(part);
  // At any time exactly one of the two parts carries the focused state.
  out->state = ActingPart() == part ? kAccessibleFocused : 0;
  return true;
}

bool DescribeText(WindowHandle, int32_t part, AccessibleText* out) {
  // Kept between calls: a listener asks often, and the storage is reused.
  static ReadingText scratch;
  return DescribePaneText(PaneOf(part), &scratch, out);
}

bool Act(WindowHandle window, int32_t part, int32_t index, uint8_t action) {
  TextPane* pane = PaneOf(part);
  if (action != kAccessibleShowCharacter || !pane || !pane->article) return false;
  ReadingText reading;
  // Built afresh with the current letter base, so index is read against the text as it stands now.
  // A negative offset means the index lies outside the text.
  BuildReadingText(pane->article, CurrentLetterBase(), &reading);
  const int32_t offset = ArticleOffsetOf(reading, index);
  if (offset < 0) return false;
  const uint16_t before = pane->topLine;
  // A zero answer from ShowOffset is treated as failure.
  if (ShowOffset(pane, static_cast<uint16_t>(offset)) == 0) return false;
  // As a scroll of that pane: drawn again, its scroll bar moved, listeners told.
  if (pane->topLine != before) {
    // Repainted only when the top line moved; if the character was already in view, nothing is
    // repainted.
    RepaintPanes(window, pane == Reader.TopPane ? kPaintTopScrolled : kPaintBottomScrolled);
  }
  return true;
}

}  // namespace

const AccessibleSource kPanesAccessibleSource = {PartCount, DescribePart, DescribeText, nullptr, Act};

Rect PanePartRect(int32_t part) {
  const TextPane* pane = PaneOf(part);
  // A hidden commentary or a missing pane yields the all-zero rect, which KeepFocusFrame treats as
  // taking no room.
  if (!pane || (part == kPartCommentary && !CommentaryShown())) return Rect{0, 0, 0, 0};
  return Rect{pane->x, pane->y, pane->x + pane->width, pane->y + pane->height};
}

// --- Changes and the focus frame ---------------------------------------------------------------

void StartPanesAccessible(WindowHandle window) {
  PanesSeen& seen = Seen();
  // Reset wholesale, dropping keyboardMoved and frame, so each start begins with no frame shown.
  seen = PanesSeen{};
  seen.window = window;
  // This baseline means the first TellPaneChanges reports only later changes.
  for (int32_t part = 0; part < kPanePartCount; ++part) seen.panes[part] = SeeNow(part);
  seen.actingPart = ActingPart();
  SetAccessibleSource(window, &kPanesAccessibleSource);
}

void TellPaneChanges() {
  PanesSeen& seen = Seen();
  if (!seen.window) return;
  for (int32_t part = 0; part < kPanePartCount; ++part) {
    const PaneSeen now = SeeNow(part);
    PaneSeen& before = seen.panes[part];
    // A text change outranks a view change: only one of the two notices is sent per part.
    if (!SameText(now, before)) {
      NotifyAccessible(seen.window, part, kAccessibleTextChanged, -1);
    } else if (!SameView(now, before)) {
      NotifyAccessible(seen.window, part, kAccessibleScrolled, -1);
    }
    // The highlight is reported independently of either notice above.
    if (now.highlightStart != before.highlightStart || now.highlightEnd != before.highlightEnd) {
      NotifyAccessible(seen.window, part, kAccessibleSelectionChanged, -1);
    }
    // Becomes the baseline for the next call.
    before = now;
  }
  const int32_t acting = ActingPart();
  if (acting != seen.actingPart) {
    seen.actingPart = acting;
    // The notice names the newly acting part.
    NotifyAccessible(seen.window, acting, kAccessibleFocusChanged, -1);
  }
  // Runs after the notices, so the frame follows the new acting part.
  KeepFocusFrame();
}

void EndPanesAccessible() { Seen() = PanesSeen{}; }

void NoteKeyboardMovedPane() {
  // Set before telling, so this same call already shows the frame.
  Seen().keyboardMoved = true;
  TellPaneChanges();
}
