/*
 * Accepts a row when it belongs to the chosen gateway and its display text holds the filter text;
 * each setter refilters only when its value really changes.
 */
#include "fleet/AlarmConsoleFilter.h"

#include "fleet/AlarmConsoleModel.h"

AlarmConsoleFilter::AlarmConsoleFilter(QObject *parent) : QSortFilterProxyModel(parent) {
  setDynamicSortFilter(true);
}

void AlarmConsoleFilter::setText(const QString &text) {
  if (text == text_) return;
  text_ = text;
  invalidateFilter();
}

void AlarmConsoleFilter::setGateway(int gateway) {
  // Folded first, so that -1 and -5 count as one choice and the second does not refilter.
  if (gateway < 0) gateway = kAllGateways;
  if (gateway == gateway_) return;
  gateway_ = gateway;
  invalidateFilter();
}

bool AlarmConsoleFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
  const QModelIndex at = sourceModel()->index(sourceRow, 0, sourceParent);
  if (gateway_ != kAllGateways && at.data(AlarmConsoleModel::GatewayRole).toInt() != gateway_)
    return false;
  if (text_.isEmpty()) return true;
  return at.data(Qt::DisplayRole).toString().contains(text_, Qt::CaseInsensitive);
}
