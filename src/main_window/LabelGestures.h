#pragma once
// Clicks and double-clicks on plain labels of the main window, which have no
// signals of their own.

#include <QObject>
#include <functional>

class QWidget;

class LabelGestures final : public QObject {
  Q_OBJECT

 public:
  explicit LabelGestures(QObject *parent = nullptr) : QObject(parent) {}

  // A left-button release on the widget (a click).
  void onClick(QWidget *w, std::function<void()> action);
  // A double-click on the widget.
  void onDoubleClick(QWidget *w, std::function<void()> action);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  struct Entry {
    QObject *widget;
    bool doubleClick;
    std::function<void()> action;
  };
  void add(QWidget *w, bool doubleClick, std::function<void()> action);
  std::vector<Entry> entries_;
};
