#pragma once
// The server: the logger's class object on the session bus, the objects it made for
// each client, and the idle shutdown. Every object and every client lock counts as a
// lock on the server; when none is left for the idle time, the server gives up its bus
// name and its event loop ends. A client's objects and locks go when it leaves the bus,
// so a client that dies cannot keep the server up.
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

namespace scrivon {

class MsgLoggerObject;

class LogServer : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  LogServer(const QDBusConnection& bus, int idleTimeoutMs, QObject* parent = nullptr);
  ~LogServer() override;

  // Publishes the class object and takes the bus name; false with a message when the
  // name is held by another process.
  bool Start(QString& error);
  void Stop();

  // The class object's methods.
  QDBusObjectPath CreateInstance();
  uint Release(const QDBusObjectPath& object);
  uint LockServer(bool fLock);

 signals:
  void Idle();

 private:
  struct Client {
    QSet<QString> objects;
    int locks = 0;
  };
  Client& ClientFor(const QString& name);
  void DropClient(const QString& name);
  void DestroyObject(const QString& path);
  int LockCount() const;
  void LockCountChanged();
  void IdleTimeout();

  QDBusConnection bus_;
  QDBusServiceWatcher watcher_;
  QTimer idleTimer_;
  QHash<QString, Client> clients_;            // by unique bus name
  QHash<QString, MsgLoggerObject*> objects_;  // by object path
  quint64 lastObject_ = 0;
  int locks_ = 0;
};

// The idle time: the environment variable when it holds a positive number of
// milliseconds, else the default.
int IdleTimeoutFromEnvironment();

}  // namespace scrivon
