#pragma once
// The alarm lines of one relay, oldest first, each with an id of its own
// that stays while lines before it come and go; the list maximum an alarm
// trims to; and the banner, the newest line as LastAlarm shows it. No
// widget: windows mirror it through its signals, each sent once the lines
// are in place (rows are those of the lines, oldest 0).

#include <QList>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

class AlarmLog final : public QObject {
  Q_OBJECT

 public:
  using Id = quint64;
  struct Line {
    Id id = 0;
    QString line;  // as it was added
    QString text;  // as it is listed: the line and the marks put after it
  };

  explicit AlarmLog(QObject *parent = nullptr);

  int count() const { return static_cast<int>(lines_.size()); }
  const Line &at(int row) const { return lines_[row]; }
  // The row of a line still listed.
  std::optional<int> rowOf(Id id) const;

  Id append(const QString &line);
  // The text a line is listed with (its marks); the line itself stays.
  void setText(int row, const QString &text);

  // The maximum an alarm trims to: lines over it go, one per alarm.
  double maximum() const { return maximum_; }
  void setMaximum(double maximum) { maximum_ = maximum; }
  // Removes the oldest line when the log holds more than the maximum.
  void trimToMaximum();

  // Removes the lines of these ids; true when any went.
  bool remove(const QList<Id> &ids);
  // Removes the rows for which takes holds; true when any went.
  bool removeRows(const std::function<bool(int row)> &takes);
  void removeAll();

  // The listed texts of these ids, oldest first, one per line (CR LF).
  QString copyText(const QList<Id> &ids) const;

  const QString &banner() const { return banner_; }
  // Shows the line in the banner, on one row and cut as the list shows it.
  void setBanner(const QString &line);
  // The banner's text as it is, before any line (the window's caption).
  void setBannerText(const QString &text);

  // Lines appended since the log was made.
  qint64 added() const { return added_; }
  // A point to come back to: the lines added so far and the banner.
  struct Mark {
    qint64 added = 0;
    QString banner;
  };
  Mark mark() const { return {added_, banner_}; }
  // Removes the lines added since the mark, no more than the log holds, as
  // remove() does, and gives the banner back its text. Lines the trim or a
  // clear took meanwhile do not come back.
  void rollBack(const Mark &mark);

 signals:
  void linesAdded(int first, int last);
  void lineChanged(int row);
  // The rows the lines had before they went.
  void linesRemoved(int first, int last);
  void allRemoved();
  void bannerChanged(const QString &text);

 private:
  void removeRun(int first, int last);

  // Lines come at the end and go from the front: a deque holds them without
  // the spare room a list keeps for that.
  std::deque<Line> lines_;
  Id nextId_ = 1;
  qint64 added_ = 0;
  double maximum_ = 200;
  QString banner_;
};
