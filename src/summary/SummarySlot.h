#pragma once
// One of the five activity summary slots of a relay: the data a summary
// window draws, its caption and its comparison counter. It collects a live
// summary from the relay's "g" rows, takes graph files into the data and
// writes the data to one. No widget: the window follows its signals, and
// what the operator must be told comes out as a notice.

#include <QObject>
#include <QString>
#include <optional>

#include "summary/SummaryData.h"

class SummarySlot final : public QObject {
  Q_OBJECT

 public:
  // The legend rows a window has for comparisons.
  static constexpr int kCompareRows = 5;

  // What a notice is about; its text is what the operator reads.
  enum class Notice : unsigned char {
    CannotOpen,       // a graph file could not be read: the data is as it was
    NoComparisonRow,  // all five comparisons are drawn
    CannotSave,       // the graph file was not written
  };

  explicit SummarySlot(QObject *parent = nullptr);

  SummaryData data;
  // Comparisons drawn over the data, counted up to kCompareRows.
  qint16 CompareCount = 0;

  const QString &caption() const { return caption_; }
  void setCaption(const QString &caption);

  // One "g" payload; complete() follows the 48th row since the row-0 message.
  void PrepData(QByteArrayView StrData);
  // Copies five values into row Index (0..47); false outside.
  bool SetValues(int Index, const SummaryData::RowValues &Values);

  // "Open Different Graph": the file's 48 groups in line order (their row
  // numbers ignored) and the caption "Activity Summary for " + path. The
  // whole file is read first: false, with a notice, leaves everything as it
  // was.
  bool openFile(const QString &path);
  // "Open Graph to Compare": as openFile, the caption kept.
  bool readComparison(const QString &path);
  // The legend row for the next comparison, counted; nothing, with a notice,
  // once all of them are used.
  std::optional<int> takeComparisonRow();
  // The data as a graph file at path, written whole or not at all; false,
  // with a notice, when it could not be written.
  bool save(const QString &path);

 signals:
  void captionChanged(const QString &caption);
  // The live summary has all its rows: its window is shown and drawn.
  void complete();
  void notice(SummarySlot::Notice kind, const QString &text);

 private:
  bool readInLineOrder(const QString &path);

  QString caption_;
};
