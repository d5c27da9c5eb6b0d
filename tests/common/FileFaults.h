#pragma once
// Conditions for file fault tests, each undone when it goes out of scope.
//
// ReadOnlyFolder: a folder the test process cannot write into. Tests often
// run as root, which passes every permission check; while the folder is in
// use the calling thread gives up the capabilities that override file
// permissions (the monitor writes its files on that thread).
//
// FileSizeLimit: every write that would make a file of this process longer
// than the limit fails (EFBIG), as on a full disk; the signal such a write
// raises is ignored.

#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>

class ReadOnlyFolder {
 public:
  // Makes `path` (an existing folder) read-only.
  explicit ReadOnlyFolder(const QString &path) : path_(path) {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;
    if (syscall(SYS_capget, &header_, saved_) == 0) {
      __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
      const unsigned mask =
          (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
      lowered[0].effective &= ~mask;
      capsLowered_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    QFile::setPermissions(path_,
                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
  }
  ~ReadOnlyFolder() {
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (capsLowered_) syscall(SYS_capset, &header_, saved_);
  }
  ReadOnlyFolder(const ReadOnlyFolder &) = delete;
  ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

  // Whether the folder really refuses a new file.
  bool holds() const {
    QFile probe(QDir(path_).filePath(QStringLiteral(".probe")));
    if (!probe.open(QIODevice::WriteOnly)) return true;
    probe.remove();
    return false;
  }

 private:
  QString path_;
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool capsLowered_ = false;
};

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;

 private:
  rlimit saved_{};
  sighandler_t previous_ = SIG_DFL;
};
