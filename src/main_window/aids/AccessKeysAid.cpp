/*
 * Rewrites menu and button captions so that their access keys differ, and keeps in captions_ what
 * each changed item said before and what it was given. apply() runs uniqueKeys(), which gives each
 * menu its own round through uniqueKeysIn() and then treats the menu titles and the window's
 * buttons as one group; new captions are set through setCaption(). A menu is done again whenever
 * it opens. Switching off puts the earlier captions back and empties the map.
 */
#include "main_window/aids/AccessKeysAid.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "main_window/MonitorMain.h"
#include "main_window/aids/StatusBarAid.h"
#include "operator_aids/AccessKeys.h"
#include "operator_aids/AidsStatusBar.h"

AccessKeysAid::AccessKeysAid(MonitorMain &window, const AidsChoices &choices,
                             const StatusBarAid &bar)
    : w_(window), choices_(choices), bar_(bar) {
  // Items added to a menu later (by other features) get their keys when it
  // opens.
  for (QAction *a : w_.menuBar()->actions())
    if (QMenu *menu = a->menu())
      connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        if (choices_.timesAndKeys) uniqueKeysIn(menu);
      });
}

void AccessKeysAid::apply() { uniqueKeys(choices_.timesAndKeys); }

// The first half of the pair is the caption found at the first change and is never overwritten, so
// the aid can run again and again. With "&File" made "F&ile" and later "Fi&le", the entry ends as
// {"&File", "Fi&le"}. An item that already has the wanted caption gets no entry.
void AccessKeysAid::setCaption(QObject *item, const QString &caption) {
  auto *action = qobject_cast<QAction *>(item);
  auto *button = qobject_cast<QAbstractButton *>(item);
  const QString now = action ? action->text() : button ? button->text() : QString();
  if (now == caption) return;
  auto it = captions_.find(item);
  if (it == captions_.end()) {
    captions_.insert(item, {now, caption});
    // The map holds bare pointers, and switching off casts each key, so an entry must not outlive
    // its item.
    connect(item, &QObject::destroyed, this, [this, item] { captions_.remove(item); });
  } else {
    it->second = caption;
  }
  if (action) action->setText(caption);
  if (button) button->setText(caption);
}

void AccessKeysAid::uniqueKeysIn(QMenu *menu) {
  QList<QAction *> items;
  QStringList captions;
  for (QAction *a : menu->actions()) {
    // Left out of both lists, since the captions that come back are matched to the items by index.
    if (a->isSeparator()) continue;
    items << a;
    captions << a->text();
  }
  const QStringList unique = accesskeys::unique(captions);
  for (qsizetype i = 0; i < items.size(); ++i) {
    setCaption(items[i], unique[i]);
    // A submenu is a group of its own, so it may use a key its parent menu uses too.
    if (QMenu *sub = items[i]->menu()) uniqueKeysIn(sub);
  }
}

void AccessKeysAid::uniqueKeys(bool on) {
  if (!on) {
    // Back to the classic captions, unless something else has changed one
    // since.
    for (auto it = captions_.cbegin(); it != captions_.cend(); ++it) {
      auto *action = qobject_cast<QAction *>(it.key());
      auto *button = qobject_cast<QAbstractButton *>(it.key());
      if (action && action->text() == it->second) action->setText(it->first);
      if (button && button->text() == it->second) button->setText(it->first);
    }
    // The next switching on then takes the captions of that moment as the classic ones.
    captions_.clear();
    return;
  }
  // The window's Alt keys: menu titles first, then the buttons on the
  // channel view.
  QList<QObject *> items;
  QStringList captions;
  for (QAction *a : w_.menuBar()->actions()) {
    items << a;
    captions << a->text();
    if (QMenu *menu = a->menu()) uniqueKeysIn(menu);
  }
  for (QAbstractButton *b :
       std::initializer_list<QAbstractButton *>{w_.Command2[0], w_.Command2[1], w_.Command2[2],
                                                w_.Command2[3], w_.Command2[5], w_.Truncate}) {
    items << b;
    captions << b->text();
  }
  // Without a status bar its two buttons take no part.
  if (const AidsStatusBar *bar = bar_.bar()) {
    for (QAbstractButton *b :
         std::initializer_list<QAbstractButton *>{bar->legendButton(), bar->leaveButton()}) {
      items << b;
      captions << b->text();
    }
  }
  const QStringList unique = accesskeys::unique(captions);
  for (qsizetype i = 0; i < items.size(); ++i) setCaption(items[i], unique[i]);
}
