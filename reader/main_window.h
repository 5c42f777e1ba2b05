#pragma once
// The reader's spine: the program entry, the single instance, the main
// window with its bar, its notice handler, and the check marks of its menu.

#include <cstdint>
#include <string_view>

#include "platform/resources.h"
#include "platform/window.h"
#include "resources/ids.h"

// Class name and title of the main window: the program's single instance.
constexpr std::u16string_view kReaderClass = u"Quenzil";

// Full-screen flags on activation.
constexpr uint32_t kFullScreenAll = 0x2A;  // hide task bar, input button and start icon
constexpr uint32_t kFullScreenInputOnly = 0x08;

// SetMenuCheck's modes.
enum MenuCheckMode { kMenuCheckSet, kMenuCheckToggle };

// The program: returns its exit code (0).
int ReaderMain(InstanceHandle instance, std::u16string_view commandLine, int32_t showMode);

// The program up to its message loop: the state cleared, the maker-wide
// options read, and CreateMainWindow. Returns the main window, or none.
WindowHandle StartReader(InstanceHandle instance, int32_t showMode);

// Hands over to a running reader, or makes the main window; none when it
// handed over or the window could not be made.
WindowHandle CreateMainWindow(int32_t showMode);

// The main window's notices.
intptr_t MainWindowProc(WindowHandle window, uint32_t notice, uintptr_t wParam, intptr_t lParam);

// Makes the menu bar or the command bar with the menu and the six buttons.
void BuildBars();

// The menu holding a bar button's items (the command bar's one menu when the
// bar is at the top).
MenuHandle MainMenu(uint16_t buttonId);

// Sets (to wanted) or toggles an item's check mark: 1 when it is now
// checked, else 0.
int SetMenuCheck(MenuHandle menu, MenuCheckMode mode, uint16_t id, bool wanted);
