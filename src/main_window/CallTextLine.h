#pragma once
// The call information line CallText as the channel table drives it: the
// table reports a text and colours for (almost) every call information
// message, many per event-loop pass during a burst. The line keeps the latest
// of each and shows them once per pass, setting only what changed, so a
// burst costs one label update per pass instead of a restyle per message.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include "gateway_view/Colours.h"

class QLabel;

class CallTextLine : public QObject {
  Q_OBJECT

 public:
  explicit CallTextLine(QLabel &label, QObject *parent = nullptr);

  void setText(const QString &text);
  void setColours(TextColours colours);
  // Where the line takes its news from when it shows them: set, pending()
  // is all it needs to hear per pass.
  void setSource(std::function<void()> take);
  // News wait at the source: they are taken and shown at the end of the pass.
  void pending();
  // Shows what is pending now (the next event-loop pass would anyway).
  void apply();

 private:
  QLabel &label_;
  QTimer pass_;
  std::optional<QString> text_;
  std::optional<TextColours> colours_;
  std::function<void()> take_;
};
