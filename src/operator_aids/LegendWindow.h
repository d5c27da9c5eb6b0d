#pragma once
// A small tool window that lists the colour legend's rows: a swatch, what
// the colour means, and how many channels show it now.

#include <QList>
#include <QWidget>

#include "operator_aids/ColourLegend.h"

class QTreeWidget;

class LegendWindow : public QWidget {
  Q_OBJECT

 public:
  explicit LegendWindow(QWidget *parent = nullptr);
  void setRows(const QList<LegendRow> &rows);
  QTreeWidget *list() const { return list_; }

 private:
  QTreeWidget *list_;
};
