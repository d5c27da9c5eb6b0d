/*
 * Puts signals around one SummaryData, filled either row by row from the relay or in one go from a
 * graph file. Failures go out as a notice before the method returns false or nothing. Loading a
 * file announces no change of data, so the caller has to redraw.
 */
#include "summary/SummarySlot.h"

#include "platform/WholeFile.h"
#include "summary/GraphFile.h"

SummarySlot::SummarySlot(QObject *parent)
    : QObject(parent), caption_(QStringLiteral("Activity Summary")) {}

void SummarySlot::setCaption(const QString &caption) {
  caption_ = caption;
  emit captionChanged(caption_);
}

void SummarySlot::PrepData(QByteArrayView StrData) {
  // The completing row is already stored when complete() goes out, so a receiver can draw from
  // data at once.
  if (data.PrepData(StrData)) emit complete();
}

bool SummarySlot::SetValues(int Index, const SummaryData::RowValues &Values) {
  return data.SetValues(Index, Values);
}

bool SummarySlot::readInLineOrder(const QString &path) {
  const auto groups = graphfile::ReadFile(path);
  if (!groups) {
    emit notice(Notice::CannotOpen, QStringLiteral("Error opening File"));
    return false;
  }
  for (int r = 0; r < SummaryData::kRows; ++r) data.SetValues(r, (*groups)[size_t(r)].values);
  return true;
}

bool SummarySlot::openFile(const QString &path) {
  if (!readInLineOrder(path)) return false;
  setCaption(QStringLiteral("Activity Summary for ") + path);
  return true;
}

bool SummarySlot::readComparison(const QString &path) { return readInLineOrder(path); }

std::optional<int> SummarySlot::takeComparisonRow() {
  // Successive calls from zero return 0, 1, 2, 3 and 4; the counter then stays at 5 and further
  // calls return nothing.
  if (CompareCount >= kCompareRows) {
    emit notice(Notice::NoComparisonRow, QStringLiteral("Error opening File"));
    return std::nullopt;
  }
  return CompareCount++;
}

bool SummarySlot::save(const QString &path) {
  // Written aside and put in place at the end, so that a failed save leaves
  // an existing file as it was.
  if (const auto why = writeWholeFile(path, graphfile::Write(data.values))) {
    // why holds a value only on failure, and that value is the reason.
    emit notice(Notice::CannotSave, QStringLiteral("The graph could not be saved to ") + path +
                                        QStringLiteral(": ") + *why);
    return false;
  }
  return true;
}
