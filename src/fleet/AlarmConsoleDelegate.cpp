/*
 * Draws a console line by adjusting the style option the base class fills from the index, adding
 * the mark, weight and colour from the model's roles.
 */
#include "fleet/AlarmConsoleDelegate.h"

#include "fleet/AlarmConsoleModel.h"

QString AlarmConsoleDelegate::markOf(bool isNew, bool acknowledged) {
  if (isNew) return QStringLiteral("\u25CF ");
  if (acknowledged) return QStringLiteral("\u2713 ");
  return QStringLiteral("\u2007 ");
}

void AlarmConsoleDelegate::initStyleOption(QStyleOptionViewItem *option,
                                           const QModelIndex &index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const bool isNew = index.data(AlarmConsoleModel::NewRole).toBool();
  const bool acked = index.data(AlarmConsoleModel::AcknowledgedRole).toBool();
  // Must come after the base call, which sets the text the mark is put in front of.
  option->text = markOf(isNew, acked) + option->text;
  if (isNew) option->font.setBold(true);
  if (acked)
    option->palette.setColor(QPalette::Text, option->palette.color(QPalette::PlaceholderText));
}
