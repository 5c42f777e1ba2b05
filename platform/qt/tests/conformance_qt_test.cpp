// The conformance table of notice sequences on the Qt backend, offscreen:
// the user's part is played on the widgets, as Qt's events would.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>

#include <string>
#include <vector>

#include "platform/qt/window_qt.h"
#include "platform/window.h"
#include "tests/notice_conformance.h"

namespace {

// Five rounds, because handling one event can post another; a single round would leave the events
// posted by that round still queued.
void Settle() {
  for (int round = 0; round < 5; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

// The slider action that asks for a scroll request.
QAbstractSlider::SliderAction ActionOf(uint32_t request) {
  // Any request outside these six maps to SliderNoAction.
  switch (request) {
    case kScrollLineUp: return QAbstractSlider::SliderSingleStepSub;
    case kScrollLineDown: return QAbstractSlider::SliderSingleStepAdd;
    case kScrollPageUp: return QAbstractSlider::SliderPageStepSub;
    case kScrollPageDown: return QAbstractSlider::SliderPageStepAdd;
    case kScrollTop: return QAbstractSlider::SliderToMinimum;
    case kScrollBottom: return QAbstractSlider::SliderToMaximum;
    default: return QAbstractSlider::SliderNoAction;
  }
}

// With a bar handle, that window's own widget is used, and it is null when it is not a QScrollBar;
// without one, the scroll bar is searched for among the children of the parent's frame, or of its
// widget when it has no frame.
QScrollBar* BarWidget(WindowHandle parent, WindowHandle bar) {
  if (bar) {
    PlatformWindow* b = LiveWindow(bar);
    return b ? qobject_cast<QScrollBar*>(b->widget.data()) : nullptr;
  }
  PlatformWindow* p = LiveWindow(parent);
  QWidget* around = p ? (p->frame ? p->frame.data() : p->widget.data()) : nullptr;
  return around ? around->findChild<QScrollBar*>() : nullptr;
}

// The same Settle serves to reset, to settle and to pump, so each of them drains the queue in the
// same way.
const ConformanceDriver kQtDriver = {
    .reset = Settle,
    .settle = Settle,
    .pump = Settle,
    .userResize =
        [](WindowHandle window, int32_t width, int32_t height) {
          if (PlatformWindow* w = LiveWindow(window)) w->widget->resize(width, height);
          // Delivers what the resize posted, so that its notices arrive before the driver returns.
          QCoreApplication::sendPostedEvents();
        },
    .userClose =
        [](WindowHandle window) {
          PlatformWindow* w = LiveWindow(window);
          if (!w) return;
          // A framed window is closed through its frame, as a user closing the frame would close
          // it.
          if (w->frame) {
            w->frame->close();
          } else {
            w->widget->close();
          }
        },
    .userScroll =
        [](WindowHandle parent, WindowHandle bar, uint32_t request) {
          QScrollBar* widget = BarWidget(parent, bar);
          ASSERT_NE(widget, nullptr) << "the scroll bar's widget";
          widget->triggerAction(ActionOf(request));
        },
    .userOk =
        [](WindowHandle dialog) {
          PlatformWindow* d = LiveWindow(dialog);
          // The first push button found under the frame is taken as OK; a dialog without a frame
          // fails the assertion.
          QPushButton* ok = d && d->frame ? d->frame->findChild<QPushButton*>() : nullptr;
          ASSERT_NE(ok, nullptr) << "the dialog's OK button";
          ok->click();
        },
    .scrollPosition =
        [](WindowHandle bar) {
          const QScrollBar* widget = BarWidget(nullptr, bar);
          // -1 when there is no scroll-bar widget for the handle.
          return widget ? static_cast<int32_t>(widget->value()) : -1;
        },
};

class QtConformance : public testing::TestWithParam<ConformanceCase> {
 protected:
  // Pending events are handled first, so that the deferred deletions below find nothing still
  // queued for those widgets.
  void TearDown() override {
    Settle();
    // The widgets of the windows gone go now, not after the application.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_P(QtConformance, DeliversTheNoticesInOrder) { RunConformanceCase(GetParam(), kQtDriver); }

INSTANTIATE_TEST_SUITE_P(Table, QtConformance, testing::ValuesIn(AllConformanceCases()), ConformanceCaseName);

}  // namespace
