#include "main_window/MainLayout.h"

namespace {

constexpr int kTabTop = 500;
constexpr int kTabHeightLess = 400;

bool validSize(qint64 width, qint64 height) { return width >= 0 && height >= 0; }

}  // namespace

MainLayoutItems DesignedMainLayout() {
  // The rules applied to the designed client area (11970 x 8175) with a tab
  // strip of 300; the left and top edges that no rule sets are designed ones.
  MainLayoutItems d;
  d.SSTab1 = QRect(0, 500, 11970, 7775);
  d.CallText = QRect(100, 7065, 11370, 255);
  d.LastAlarm = QRect(100, 7370, 11370, 250);
  d.Picture1 = QRect(100, 860, 11470, 6165);
  d.AlarmsList = QRect(100, 850, 11470, 6725);
  return d;
}

MainLayoutItems MainLayout(const MainLayoutItems &current, QSize client, int tabStripHeight) {
  MainLayoutItems r = current;
  const qint64 t = tabStripHeight;

  // 1. The tab control fills the client area below the top strip.
  {
    const qint64 w = client.width();
    const qint64 h = qint64{client.height()} - kTabHeightLess;
    if (validSize(w, h)) r.SSTab1 = QRect(0, kTabTop, static_cast<int>(w), static_cast<int>(h));
  }
  const qint64 tabW = r.SSTab1.width();
  const qint64 tabH = r.SSTab1.height();

  // 2. Call information line.
  {
    const qint64 w = tabW - 600;
    const qint64 top = tabH - 2 * qint64{r.CallText.height()} - 200;
    if (validSize(w, r.CallText.height())) {
      r.CallText.moveTop(static_cast<int>(top));
      r.CallText.setWidth(static_cast<int>(w));
    }
  }

  // 3. Last alarm line, under the call information line.
  {
    const qint64 w = tabW - 600;
    const qint64 top = tabH - qint64{r.CallText.height()} - 150;
    if (validSize(w, r.LastAlarm.height())) {
      r.LastAlarm.moveTop(static_cast<int>(top));
      r.LastAlarm.setWidth(static_cast<int>(w));
    }
  }

  // 4. Channel panel between the button row and the call information line.
  {
    const qint64 w = tabW - 500;
    const qint64 h = qint64{r.CallText.top()} - t - 600;
    if (validSize(w, h))
      r.Picture1 = QRect(100, static_cast<int>(t + 560), static_cast<int>(w), static_cast<int>(h));
  }

  // 5. Alarm list.
  {
    const qint64 w = tabW - 500;
    const qint64 h = tabH - t - 750;
    if (validSize(w, h)) {
      r.AlarmsList.setWidth(static_cast<int>(w));
      r.AlarmsList.setHeight(static_cast<int>(h));
    }
  }
  return r;
}
