#pragma once
// The settings store: the registry values of the two keys with their
// defaults; the reads and writes that all registry access goes through;
// loading the application record (reader/state.h) at start, saving it once
// at the end.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/window.h"
#include "reader/state.h"

// The per-program key, read at start and written at exit, and the maker-wide
// key, read at start and never written.
constexpr std::u16string_view kProgramKey = u"Software\\Brantholm\\Quenzil";
constexpr std::u16string_view kMakerKey = u"software\\Brantholm";

// Reads a number from key path; default when the key or value is missing or
// unreadable. A value stored as a string is read as decimal digits.
int32_t ReadSettingNumber(std::u16string_view keyPath, std::u16string_view name, int32_t defaultValue);

// Reads a string of the per-program key into a block from CheckedAlloc that
// the caller frees with PlatformFree; nothing when missing.
char16_t* ReadSettingString(std::u16string_view name);

// Reads a byte string of the per-program key and its stored length; nothing
// (and length 0) when missing.
uint8_t* ReadSettingBytes(std::u16string_view name, uint32_t* length);

// Writes a value of the per-program key, creating the key; true when stored.
bool WriteSettingNumber(std::u16string_view name, int32_t value);
bool WriteSettingString(std::u16string_view name, std::u16string_view text);
bool WriteSettingBytes(std::u16string_view name, const uint8_t* bytes, uint32_t length);

// The bookmark list and the value "Bookmarks" of the per-program key: read
// into the list at start, written from it at shut-down.
void LoadBookmarks();
void SaveBookmarks();

// The main window's place, kept in a value of the program's own beside the
// others of the per-program key: a string of five fields separated by
// commas, "left,top,width,height,state", the normal place of
// WindowPlacement (the frame's top left on the desktop and the client size)
// and the state it was shown in, "normal", "maximised" or "fullscreen";
// for instance "312,77,652,870,normal".
constexpr std::u16string_view kPlacementValue = u"WindowPlacement";

// The text of a placement as stored.
std::u16string FormatWindowPlacement(const WindowPlacement& placement);
// Reads a stored placement: false for anything but five fields as above,
// blanks around a field allowed, with a width and height of 1 to 32767 and a
// left and top within a million pixels of the desktop's origin.
bool ParseWindowPlacement(std::u16string_view text, WindowPlacement* placement);
// Whether a window's normal place lies wholly on one of the screens.
bool PlacementFitsScreens(const Rect& normal, std::span<const Rect> screens);
// The placement LoadSettings read; false when none was stored or it could
// not be read.
bool StoredWindowPlacement(WindowPlacement* placement);

// Fills the state from the per-program key, once at start.
void LoadSettings();

// Writes the settings back, releases the panes, glyphs and bookmarks and asks
// the loop to end with 0. Runs at most once per run.
void SaveSettingsAndQuit();

// Shows in a message box what went wrong with the settings file since the
// last time (a file kept aside, values not saved, a read-only file), if
// anything did; each kind of trouble is told once a run.
void TellSettingsTroubles(WindowHandle owner);
