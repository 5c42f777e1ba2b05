#pragma once
// The shell: opening addresses, the full-screen state, the input panel, the
// system version and the program's own path.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window.h"

// Opens a document or web address with the verb "Open"; false when nothing
// would open it.
bool ShellOpen(std::u16string_view address);

// What SetFullScreen hides or shows.
enum : uint32_t {
  kFullScreenShowTaskBar = 0x01,
  kFullScreenHideTaskBar = 0x02,
  kFullScreenShowInputButton = 0x04,
  kFullScreenHideInputButton = 0x08,
  kFullScreenShowStartIcon = 0x10,
  kFullScreenHideStartIcon = 0x20,
};
// On the desktop, hiding the task bar shows the window full screen and
// showing it again ends that; there is no input button or start icon.
void SetFullScreen(WindowHandle window, uint32_t flags);

// The shell's full-screen set-up of a dialog (flags 0x02 size it, 0x04 to the
// full screen, 0x08 input panel down, 0x10 no menu bar, 0x01 a done button):
// on the desktop a dialog asked to take the full screen takes the main
// window's area, the desktop's stand-in for the handheld's screen.
void SetUpFullScreenDialog(WindowHandle dialog, uint32_t flags);

// Raises or lowers the input panel.
void SetInputPanel(bool up);

// Whether the input panel is to be up while a window is active.
enum : int32_t {
  kInputPanelUp = 1,
  kInputPanelDown = 2,
};
void SetInputPanelPreference(WindowHandle window, int32_t preference);

// Lets the shell adjust a window after kNoticeSettingChange.
void HandleSettingChange(WindowHandle window, uintptr_t wParam, intptr_t lParam);

// The operating system's version as major * 100 + minor (desktop: 400).
int32_t SystemVersion();

// The path of the program file.
std::u16string ProgramPath();
