#pragma once
// How one console line looks: a new (unseen) line bold with a dot before
// it, an acknowledged one in the list's quiet colour with a check mark
// (while acknowledgements are tracked).

#include <QStyledItemDelegate>

class AlarmConsoleDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The mark a line is led by: "● " new, "✓ " acknowledged, else spaces
  // of about the same width so the titles line up.
  static QString markOf(bool isNew, bool acknowledged);

 protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
