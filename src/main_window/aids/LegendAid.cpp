/*
 * Colours the span labels by condition, numbers the channel grid's columns and fills the legend
 * window from the channel table. apply() switches the colours and numbers and hides the window
 * when the aid is off; tick() keeps the colours and a visible window up to date.
 */
#include "main_window/aids/LegendAid.h"

#include <QApplication>
#include <QCheckBox>

#include "gateway_view/ChannelPanel.h"
#include "gateway_view/ChannelTable.h"
#include "main_window/MonitorMain.h"
#include "main_window/MonitorSession.h"
#include "main_window/MonitorWidgets.h"
#include "operator_aids/ColourLegend.h"
#include "operator_aids/LegendWindow.h"
#include "operator_aids/SpanCondition.h"

LegendAid::LegendAid(MonitorMain &window, MonitorSession &session, const AidsChoices &choices)
    : w_(window), session_(session), choices_(choices) {}

LegendWindow *LegendAid::window() const { return legend_; }

void LegendAid::show() {
  if (!legend_) legend_ = new LegendWindow(&w_);
  legend_->setRows(colourLegend(session_.table()));
  legend_->show();
  legend_->raise();
}

void LegendAid::apply() {
  colourSpanLabels(choices_.legend);
  if (!choices_.legend && legend_) legend_->hide();
  session_.panel().setColumnNumbers(choices_.legend);
}

void LegendAid::tick() {
  if (!choices_.legend) return;
  colourSpanLabels(true);
  if (legend_ && legend_->isVisible()) legend_->setRows(colourLegend(session_.table()));
}

void LegendAid::colourSpanLabels(bool on) {
  for (const auto &[span, label] : session_.table().spanLabels()) {
    QCheckBox *box = session_.panel().Trace(span);
    if (box == nullptr) continue;
    const std::optional<Colour> colour =
        on ? spanConditionColour(spanCondition(box->text())) : std::nullopt;
    // Taken from the application's palette, as the box's own may hold a condition colour set here
    // earlier.
    const QColor classic = QApplication::palette(box).color(QPalette::WindowText);
    const QColor want = colour ? ToQColor(*colour) : classic;
    // Set only on a difference, so most ticks leave the box alone. The mask drops the alpha byte:
    // 0xFF102030 becomes 0x102030.
    if (box->palette().color(QPalette::WindowText) != want)
      SetForeColour(box, colour ? *colour : Colour::fromRgb(classic.rgb() & 0xFFFFFFu));
  }
}
