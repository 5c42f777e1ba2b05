// The conformance table of notice sequences on the headless backend, with
// the user's part played as the desktop would deliver it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless.h"
#include "platform/window.h"
#include "tests/notice_conformance.h"

namespace {

const ConformanceDriver kHeadlessDriver = {
    .reset = [] { ResetHeadless(); },
    .settle = [] {},
    .pump = [] { HeadlessPump(); },
    .userResize = [](WindowHandle window, int32_t width, int32_t height) { HeadlessResize(window, width, height); },
    // The close button asks the window to close.
    .userClose = [](WindowHandle window) { SendNotice(window, kNoticeClose, 0, 0); },
    // A click on a bar reaches its parent, naming the bar (nothing for the own bar).
    .userScroll =
        [](WindowHandle parent, WindowHandle bar, uint32_t request) {
          SendNotice(parent, kNoticeVerticalScroll, request, reinterpret_cast<intptr_t>(bar));
        },
    .userOk = [](WindowHandle dialog) { SendNotice(dialog, kNoticeCommand, kIdOk, 0); },
    .scrollPosition = [](WindowHandle bar) { return HeadlessScrollBarOf(bar).position; },
};

class HeadlessConformance : public testing::TestWithParam<ConformanceCase> {
 protected:
  void TearDown() override { ResetHeadless(); }
};

TEST_P(HeadlessConformance, DeliversTheNoticesInOrder) { RunConformanceCase(GetParam(), kHeadlessDriver); }

INSTANTIATE_TEST_SUITE_P(Table, HeadlessConformance, testing::ValuesIn(AllConformanceCases()), ConformanceCaseName);

}  // namespace
