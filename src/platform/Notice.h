#pragma once
// What logic has to tell the operator, in place of a message box of its
// own: the text and its kind. The classic window shows each as the box it
// always showed (Dialogs::message); a host without a display may log it.

#include <QString>
#include <functional>

struct Notice {
  enum class Kind { Information, Warning, Error };
  Kind kind = Kind::Information;
  QString text;

  bool operator==(const Notice &) const = default;
};

using NoticeSink = std::function<void(const Notice &)>;
