#pragma once
// What the alarm console shows of its lines: those whose shown text
// ("[title] line") holds the filter text, case ignored, and of one gateway
// or of all.

#include <QSortFilterProxyModel>

class AlarmConsoleFilter : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  static constexpr int kAllGateways = -1;

  explicit AlarmConsoleFilter(QObject *parent = nullptr);

  void setText(const QString &text);
  const QString &text() const { return text_; }
  void setGateway(int gateway);  // kAllGateways for all
  int gateway() const { return gateway_; }

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

 private:
  QString text_;
  int gateway_ = kAllGateways;
};
