// The headless backend's state, resources, message boxes, shell and memory.
#include "platform/headless/headless.h"

#include <cstdlib>

#include "platform/memory.h"
#include "platform/shell.h"

HeadlessPlatform& Headless() {
  static HeadlessPlatform platform;
  return platform;
}

void ResetHeadless() {
  // Blocks still allocated stay counted, so that freeing them later balances.
  const int64_t blocksLive = Headless().blocksLive;
  ResetHeadlessWindows();
  Headless() = HeadlessPlatform{};
  Headless().blocksLive = blocksLive;
}

const ResourceEntry* FindResource(uint16_t id, uint16_t kind) {
  if (const ResourceEntry* e = FindResourceIn(Headless().resources, id, kind)) return e;
  return FindProgramResource(id, kind);
}

int MessageBox(WindowHandle owner, std::u16string_view text, std::u16string_view caption, uint32_t type) {
  HeadlessPlatform& p = Headless();
  p.messageBoxes.push_back({owner, std::u16string(text), std::u16string(caption), type});
  // The box's loop meets a quit or close request first: it ends with
  // nothing chosen, and no scripted answer is taken.
  if (HeadlessModalLoop()) return (type & 0x0F) == kMbYesNoCancel ? kIdNo : kIdOk;
  if (!p.messageBoxAnswers.empty()) {
    const int answer = p.messageBoxAnswers.front();
    p.messageBoxAnswers.pop_front();
    return answer;
  }
  return (type & 0x0F) == kMbYesNoCancel ? kIdCancel : kIdOk;
}

// --- The shell ----------------------------------------------------------------------

bool ShellOpen(std::u16string_view address) {
  Headless().shellOpened.emplace_back(address);
  return Headless().shellOpenResult;
}

void SetFullScreen(WindowHandle, uint32_t flags) { Headless().fullScreenFlags.push_back(flags); }

// SetUpFullScreenDialog is with the dialogs in window_headless.cpp: it looks
// through the windows for the main window.

void SetInputPanel(bool up) { Headless().inputPanel.push_back(up); }

void SetInputPanelPreference(WindowHandle window, int32_t preference) {
  Headless().inputPanelPreferences.push_back({window, preference});
}

void HandleSettingChange(WindowHandle window, uintptr_t wParam, intptr_t lParam) {
  Headless().settingChanges.push_back({window, kNoticeSettingChange, wParam, lParam});
}

int32_t SystemVersion() { return Headless().systemVersion; }

std::u16string ProgramPath() { return Headless().programPath; }

// --- Memory -------------------------------------------------------------------------

void* PlatformAllocate(std::size_t size) {
  HeadlessPlatform& p = Headless();
  if (p.allocationsLeft == 0) {
    if (p.refuseOnce) p.allocationsLeft = -1;
    return nullptr;
  }
  void* block = std::malloc(size ? size : 1);
  if (!block) return nullptr;
  if (p.allocationsLeft > 0) --p.allocationsLeft;
  ++p.blocksLive;
  return block;
}

void PlatformFree(void* block) {
  if (!block) return;
  --Headless().blocksLive;
  std::free(block);
}

int64_t PlatformLiveBlocks() { return Headless().blocksLive; }
