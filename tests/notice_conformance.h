#pragma once
// One table of notice sequences that both backends must deliver alike: the
// headless test program and the Qt test program run every case of it, so
// the test backend cannot drift from the real one. Each case makes calls
// through the platform interface (and, where the user acts, through the
// driver each program gives) and names the notices the window procedures
// must get, in order, with the values that matter.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "platform/window.h"

// What stands in for the user and for time in one backend.
struct ConformanceDriver {
  void (*reset)();   // before each case: a clean backend
  void (*settle)();  // lets the backend do what it does on its own (the desktop's events)
  void (*pump)();    // delivers what was posted, in order
  void (*userResize)(WindowHandle window, int32_t width, int32_t height);  // drags the frame to that client size
  void (*userClose)(WindowHandle window);                                  // the close button of a window or a dialog
  // A click on a scroll bar of parent that asks for request; bar is nothing
  // for the parent's own bar (a dialog's).
  void (*userScroll)(WindowHandle parent, WindowHandle bar, uint32_t request);
  void (*userOk)(WindowHandle dialog);          // the OK button of a dialog that has one
  int32_t (*scrollPosition)(WindowHandle bar);  // the position the bar shows
};

// One case of the table, by its index; for test names.
struct ConformanceCase {
  size_t index;
};
std::span<const char* const> ConformanceCaseNames();
void PrintTo(const ConformanceCase& c, std::ostream* os);

// Every case, and a case's test name: what each program instantiates with.
std::vector<ConformanceCase> AllConformanceCases();
std::string ConformanceCaseName(const testing::TestParamInfo<ConformanceCase>& info);

// Runs one case with the driver, reporting each difference as a test failure.
void RunConformanceCase(const ConformanceCase& c, const ConformanceDriver& driver);
