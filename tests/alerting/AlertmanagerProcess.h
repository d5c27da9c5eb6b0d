#pragma once
// Debian's prometheus-alertmanager, started by a test on a free loopback
// port with a configuration and a storage folder of its own (no cluster),
// stopped by the test (or at the latest by the destructor). alerts() reads
// back what it holds (GET /api/v2/alerts: the alerts still firing).

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <optional>

class AlertmanagerProcess {
 public:
  static QString program() { return QStringLiteral("/usr/bin/prometheus-alertmanager"); }
  static bool installed() { return QFile::exists(program()); }

  AlertmanagerProcess() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    port_ = probe.serverPort();
  }
  ~AlertmanagerProcess() { stop(); }

  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_)); }

  // Starts it (again, on the same port and storage) and waits until it says
  // it is ready; false when it does not come up within 20 s.
  bool start() {
    QFile config(dir_.filePath(QStringLiteral("alertmanager.yml")));
    if (!config.open(QIODevice::WriteOnly)) return false;
    config.write("route:\n  receiver: nobody\nreceivers:\n  - name: nobody\n");
    config.close();
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(
        program(),
        {QStringLiteral("--config.file=") + config.fileName(),
         QStringLiteral("--storage.path=") + dir_.filePath(QStringLiteral("data")),
         QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(port_),
         QStringLiteral("--cluster.listen-address="), QStringLiteral("--log.level=warn")});
    if (!process_.waitForStarted(5000)) return false;
    for (int i = 0; i < 200; ++i) {
      if (get(QStringLiteral("/-/ready")).has_value()) return true;
      if (process_.state() != QProcess::Running) return false;
      wait(100);
    }
    return false;
  }

  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }

  QString output() { return QString::fromLocal8Bit(process_.readAll()); }

  // The labels of each alert it holds; nothing when it does not answer.
  std::optional<QList<QJsonObject>> alerts() {
    const auto body = get(QStringLiteral("/api/v2/alerts"));
    if (!body) return std::nullopt;
    QList<QJsonObject> out;
    for (const QJsonValue &v : QJsonDocument::fromJson(*body).array()) out << v.toObject();
    return out;
  }

 private:
  static void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }

  std::optional<QByteArray> get(const QString &path) {
    QUrl u = url();
    u.setPath(path);
    QNetworkRequest request(u);
    request.setTransferTimeout(2000);
    QNetworkReply *reply = net_.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) return std::nullopt;
    return reply->readAll();
  }

  QTemporaryDir dir_;
  QProcess process_;
  QNetworkAccessManager net_;
  quint16 port_ = 0;
};
