#include "platform/X11ProcessControl.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unistd.h>
#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include "platform/Yield.h"

namespace {

// xcb hands out replies as malloc memory, so they must go back through free, not delete.
struct FreeDeleter {
  void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// An open connection with the EWMH atoms; disconnects when it goes.
class Connection {
 public:
  explicit Connection(const QByteArray &display) {
    // A null name makes xcb read DISPLAY. xcb_connect returns an object even when it fails, so the
    // destructor can disconnect in every case.
    c_ = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    if (xcb_connection_has_error(c_) != 0) return;
    xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(c_, &ewmh_);
    ewmhOk_ = xcb_ewmh_init_atoms_replies(&ewmh_, cookies, nullptr) != 0;
  }
  ~Connection() {
    if (ewmhOk_) xcb_ewmh_connection_wipe(&ewmh_);
    xcb_disconnect(c_);
  }
  Connection(const Connection &) = delete;
  Connection &operator=(const Connection &) = delete;

  bool ok() const { return xcb_connection_has_error(c_) == 0 && ewmhOk_; }
  xcb_connection_t *c() const { return c_; }
  xcb_ewmh_connection_t *ewmh() { return &ewmh_; }

 private:
  xcb_connection_t *c_ = nullptr;
  xcb_ewmh_connection_t ewmh_{};
  bool ewmhOk_ = false;
};

// The top-level windows of one screen.
QList<xcb_window_t> topLevelWindows(Connection &x, int screen, xcb_window_t root) {
  QList<xcb_window_t> windows;
  xcb_ewmh_get_windows_reply_t list;
  if (xcb_ewmh_get_client_list_reply(x.ewmh(), xcb_ewmh_get_client_list(x.ewmh(), screen), &list,
                                     nullptr) != 0) {
    // The ids lie inside the reply, so they are copied before the wipe. An empty list is returned
    // as it is, without trying the root's children.
    for (uint32_t i = 0; i < list.windows_len; ++i) windows << list.windows[i];
    xcb_ewmh_get_windows_reply_wipe(&list);
    return windows;
  }
  // No window manager: the root's children are the top-level windows.
  Reply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(x.c(), xcb_query_tree(x.c(), root), nullptr));
  if (!tree) return windows;
  const xcb_window_t *children = xcb_query_tree_children(tree.get());
  const int n = xcb_query_tree_children_length(tree.get());
  for (int i = 0; i < n; ++i) windows << children[i];
  return windows;
}

// Nothing, as opposed to an empty text, means that neither property could be read; windowsTitled
// then skips the window, even when the title searched for is empty.
std::optional<QString> titleOf(Connection &x, xcb_window_t window) {
  xcb_ewmh_get_utf8_strings_reply_t name;
  if (xcb_ewmh_get_wm_name_reply(x.ewmh(), xcb_ewmh_get_wm_name(x.ewmh(), window), &name,
                                 nullptr) != 0) {
    const QString title = QString::fromUtf8(name.strings, static_cast<qsizetype>(name.strings_len));
    xcb_ewmh_get_utf8_strings_reply_wipe(&name);
    return title;
  }
  xcb_icccm_get_text_property_reply_t prop;
  if (xcb_icccm_get_wm_name_reply(x.c(), xcb_icccm_get_wm_name(x.c(), window), &prop, nullptr) !=
      0) {
    const auto len = static_cast<qsizetype>(prop.name_len);
    const QString title = prop.encoding == x.ewmh()->UTF8_STRING
                              ? QString::fromUtf8(prop.name, len)
                              : QString::fromLatin1(prop.name, len);
    xcb_icccm_get_text_property_reply_wipe(&prop);
    return title;
  }
  return std::nullopt;
}

// The process id the server knows for the client that made window.
qint64 serverPidOf(Connection &x, xcb_window_t window) {
  xcb_res_client_id_spec_t client{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
  Reply<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(
      x.c(), xcb_res_query_client_ids(x.c(), 1, &client), nullptr));
  // Without the extension, or on an error, the reply is null, and 0 sends windowsTitled on to
  // declaredPidOf.
  if (!reply) return 0;
  for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem > 0;
       xcb_res_client_id_value_next(&it)) {
    if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) == 0) continue;
    if (xcb_res_client_id_value_value_length(it.data) < 1) continue;
    return *xcb_res_client_id_value_value(it.data);
  }
  return 0;
}

// _NET_WM_PID, when the window says it runs on this computer.
qint64 declaredPidOf(Connection &x, xcb_window_t window) {
  xcb_icccm_get_text_property_reply_t machine;
  if (xcb_icccm_get_wm_client_machine_reply(
          x.c(), xcb_icccm_get_wm_client_machine(x.c(), window), &machine, nullptr) == 0)
    return 0;
  const QString host =
      QString::fromLatin1(machine.name, static_cast<qsizetype>(machine.name_len));
  xcb_icccm_get_text_property_reply_wipe(&machine);
  // An id from another computer could belong to an unrelated process here.
  if (host != QSysInfo::machineHostName()) return 0;
  uint32_t pid = 0;
  if (xcb_ewmh_get_wm_pid_reply(x.ewmh(), xcb_ewmh_get_wm_pid(x.ewmh(), window), &pid, nullptr) ==
      0)
    return 0;
  return pid;
}

// The process has ended: it is gone, or a zombie waiting for its parent.
bool ended(pid_t pid) {
  // Signal 0 only tests for existence. Other errors, such as EPERM, mean the process is there.
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray text = stat.readAll();
  // The command name stands in parentheses and may hold a ')' itself, so the last one counts: in
  // "417 (a) b) Z" it is at index 9 and the state letter at 11.
  const qsizetype close = text.lastIndexOf(')');
  return close >= 0 && text.size() > close + 2 && text.at(close + 2) == 'Z';
}

// Waits up to ms for the process to end, with events running, as the
// window's other waits do.
bool waitEnded(pid_t pid, int ms) {
  constexpr int kStepMs = 10;
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    if (ended(pid)) return true;
    if (waited.elapsed() >= ms) return false;
    Yield(kStepMs);
  }
}

}  // namespace

X11ProcessControl::X11ProcessControl(QByteArray display) : display_(std::move(display)) {}

QList<X11ProcessControl::Window> X11ProcessControl::windowsTitled(const QString &title) const {
  QList<Window> found;
  Connection x(display_);
  if (!x.ok()) return found;
  int screen = 0;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(x.c())); it.rem > 0;
       xcb_screen_next(&it), ++screen) {
    for (const xcb_window_t window : topLevelWindows(x, screen, it.data->root)) {
      if (titleOf(x, window) != title) continue;
      qint64 pid = serverPidOf(x, window);
      if (pid == 0) pid = declaredPidOf(x, window);
      found.append({window, pid});
    }
  }
  return found;
}

bool X11ProcessControl::terminateProcess(qint64 pid, int graceMs) {
  // kill gives 0 and negative ids a meaning for whole groups of processes, so they stop here too.
  // The cast comparison refuses ids that pid_t cannot hold.
  if (pid <= 1 || pid == ::getpid() || pid != static_cast<pid_t>(pid)) return false;
  const auto p = static_cast<pid_t>(pid);
  // ESRCH means the process has already gone, which counts as success; a refusal such as EPERM
  // does not.
  if (::kill(p, SIGTERM) != 0) return errno == ESRCH;
  if (waitEnded(p, graceMs)) return true;
  if (::kill(p, SIGKILL) != 0) return errno == ESRCH;
  // The kill may take effect a little later, so this waits up to graceMs once more.
  return waitEnded(p, graceMs);
}

ProcessControl::Result X11ProcessControl::terminateByWindowTitle(const QString &title) {
  const QList<Window> windows = windowsTitled(title);
  if (windows.isEmpty()) return Result::NoWindow;
  QSet<qint64> pids;
  // Equal ids collapse: 417 and 417 leave one entry, while 417 and an unknown 0 leave two and
  // fail.
  for (const Window &w : windows) pids.insert(w.pid);
  // One process, known: terminate it. An unknown process or windows of
  // several processes: nothing is touched.
  if (pids.size() != 1 || *pids.begin() == 0) return Result::Failed;
  return terminateProcess(*pids.begin()) ? Result::Terminated : Result::Failed;
}
