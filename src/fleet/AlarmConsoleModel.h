#pragma once
// The alarm console's model: every gateway's alarm lines in the order they
// reach the console, each shown led by its gateway's title ("[title] line").
//
// Lines are taken at once but inserted in batches: take() queues a line and
// flush() (the console calls it once a frame, or the model's own frame timer
// does) inserts all queued lines in one go, so a burst of thousands of lines
// costs one insertion per frame, not one per line.
//
// At most maxLines() lines are kept (10,000 unless set); beyond that the
// oldest are dropped, and dropped() counts them.
//
// With acknowledgements tracked, acknowledge(row) asks the line's gateway to
// acknowledge it (the acknowledgeWanted signal); the console marks the line
// only when the gateway says so, by sending the line again with
// acknowledged set. A line is new until marked seen.

#include <QAbstractListModel>
#include <QHash>
#include <QTimer>
#include <QVector>
#include <deque>

#include "fleet/GatewaySnapshot.h"

class AlarmConsoleModel : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr int kDefaultMaxLines = 10000;
  static constexpr int kFrameMs = 16;

  enum Roles {
    GatewayRole = Qt::UserRole + 1,  // int
    LineIdRole,                      // qulonglong
    AcknowledgedRole,                // bool
    NewRole,                         // bool: not yet seen
    ArrivedRole,                     // qint64 clock ms
    LineTextRole,                    // QString: the line without its title
  };

  struct Line {
    int gateway = -1;
    quint64 lineId = 0;
    qint64 arrivedMs = 0;
    QString text;
    bool acknowledged = false;
    bool seen = false;
  };

  explicit AlarmConsoleModel(QObject *parent = nullptr);

  void setMaxLines(int max);
  int maxLines() const { return maxLines_; }

  // Acknowledgements tracked ("Track acknowledgements"): acknowledge() asks
  // for them and the unacknowledged count means something.
  void setTracking(bool on);
  bool tracking() const { return tracking_; }

  // The title a gateway's lines are led by (from its snapshots).
  void setTitle(int gateway, const QString &title);
  QString titleOf(int gateway) const;
  QVector<int> gateways() const;  // those with a title, ascending

  // A new line, or the mark of one already taken (same gateway and id). A
  // line of a negative gateway is dropped.
  void take(const GatewayAlarmLine &line);
  // Inserts the lines queued since the last flush; returns how many.
  int flush();
  int pending() const { return static_cast<int>(pending_.size()); }

  void acknowledge(int row);
  void markSeen(int firstRow, int lastRow);
  void markAllSeen();

  const Line &lineAt(int row) const { return lines_[static_cast<size_t>(row)]; }
  QString shownText(int row) const;
  // Counts over the lines held (inserted or queued).
  int total() const { return static_cast<int>(lines_.size() + pending_.size()); }
  int unacknowledged() const { return unacknowledged_; }
  int unseen() const { return unseen_; }
  qint64 dropped() const { return dropped_; }

  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;

 signals:
  void acknowledgeWanted(int gateway, quint64 lineId);
  void countsChanged();

 private:
  Line *find(int gateway, quint64 lineId);
  void count(const Line &l, int sign);
  void dropOldest(size_t n);

  int maxLines_ = kDefaultMaxLines;
  bool tracking_ = false;
  QHash<int, QString> titles_;
  std::deque<Line> lines_;
  std::deque<Line> pending_;
  // (gateway, id) -> sequence number; line at sequence s sits at row
  // s - firstSeq_ (or in pending_ beyond the rows).
  QHash<QPair<int, quint64>, qint64> seqOf_;
  qint64 firstSeq_ = 0;
  QHash<int, quint64> highestId_;  // by gateway
  int unacknowledged_ = 0;
  int unseen_ = 0;
  qint64 dropped_ = 0;
  QTimer frame_;
};
