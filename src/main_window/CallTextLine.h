#pragma once
// The call information line CallText as the channel table drives it: the
// table reports a text and colours for (almost) every call information
// message, many per event-loop pass during a burst. The line keeps the latest
// of each and shows them once per pass, setting only what changed, so a
// burst costs one label update per pass instead of a restyle per message.

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

#include "gateway_view/Colours.h"

class QLabel;

class CallTextLine : public QObject {
  Q_OBJECT

 public:
  explicit CallTextLine(QLabel &label, QObject *parent = nullptr);

  void setText(const QString &text);
  void setColours(TextColours colours);
  // Shows what is pending now (the next event-loop pass would anyway).
  void apply();

 private:
  QLabel &label_;
  QTimer pass_;
  std::optional<QString> text_;
  std::optional<TextColours> colours_;
};
