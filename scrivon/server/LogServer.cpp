/*
 * Publishes a class object on the session bus through which clients create, release and lock
 * logger objects. Each object and lock is booked to the bus name of the client that asked for it,
 * so that a client's exit gives back all it held. The sum of objects and locks decides whether the
 * idle timer runs, so changes to either are followed by LockCountChanged. When the timer fires
 * with nothing held, the server gives up its name, handles the calls still waiting and then either
 * goes on or emits Idle.
 */
#include "scrivon/server/LogServer.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <cstdlib>

#include "ClassFactoryAdaptor.h"
#include "MsgLoggerAdaptor.h"
#include "scrivon/core/CoMsgLogger.h"
#include "scrivon/core/ServiceNames.h"
#include "scrivon/server/MsgLoggerObject.h"

namespace scrivon {

int IdleTimeoutFromEnvironment() {
  const char* text = std::getenv(kIdleTimeoutVariable);
  if (!text || !*text) return kDefaultIdleTimeoutMs;
  char* end = nullptr;
  long ms = std::strtol(text, &end, 10);
  // "2500" is taken; "5s", "0", "-1" and anything above one day (86400000 ms) fall back to the
  // default. The upper bound also catches strtol's overflow value and keeps the cast to int exact.
  if (*end != '\0' || ms <= 0 || ms > 24L * 3600 * 1000) return kDefaultIdleTimeoutMs;
  return int(ms);
}

LogServer::LogServer(const QDBusConnection& bus, int idleTimeoutMs, QObject* parent)
    : QObject(parent), bus_(bus), watcher_(QString(), bus, QDBusServiceWatcher::WatchForUnregistration) {
  // The adaptor is a child of this object, which therefore deletes it.
  new ClassFactoryAdaptor(this);
  idleTimer_.setSingleShot(true);
  idleTimer_.setInterval(idleTimeoutMs);
  connect(&idleTimer_, &QTimer::timeout, this, &LogServer::IdleTimeout);
  connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &LogServer::DropClient);
}

LogServer::~LogServer() {
  // Works on a copy of the keys, since DestroyObject takes entries out of objects_.
  const QStringList paths = objects_.keys();
  for (const QString& path : paths) DestroyObject(path);
}

// The class object is published before the name is taken, so a client that sees the name can
// already call it. If the name is refused, the object is withdrawn again.
bool LogServer::Start(QString& error) {
  if (!bus_.isConnected()) {
    error = QStringLiteral("no session bus: ") + bus_.lastError().message();
    return false;
  }
  if (!bus_.registerObject(QString::fromLatin1(kFactoryPath), this, QDBusConnection::ExportAdaptors)) {
    error = QStringLiteral("cannot publish the class object: ") + bus_.lastError().message();
    return false;
  }
  if (!bus_.registerService(QString::fromLatin1(kServiceName))) {
    const QString why =
        bus_.lastError().isValid() ? bus_.lastError().message() : QStringLiteral("another process holds it");
    error = QStringLiteral("cannot take the bus name %1: %2").arg(QString::fromLatin1(kServiceName), why);
    bus_.unregisterObject(QString::fromLatin1(kFactoryPath));
    return false;
  }
  // A server started with no client (by hand, or for a call that made no object)
  // ends after the idle time as well.
  LockCountChanged();
  return true;
}

void LogServer::Stop() {
  bus_.unregisterService(QString::fromLatin1(kServiceName));
  bus_.unregisterObject(QString::fromLatin1(kFactoryPath));
}

// Finds the client's record, or makes one and starts watching the name. A client found to be gone
// is dropped through the event queue, not at once, because the caller is still using the returned
// reference.
LogServer::Client& LogServer::ClientFor(const QString& name) {
  auto it = clients_.find(name);
  if (it != clients_.end()) return *it;
  Client& client = clients_[name];
  watcher_.addWatchedService(name);
  // A client that left before the watch was in place would never be reported.
  if (!bus_.interface()->isServiceRegistered(name).value())
    QMetaObject::invokeMethod(
        this, [this, name] { DropClient(name); }, Qt::QueuedConnection);
  return client;
}

void LogServer::DropClient(const QString& name) {
  auto it = clients_.find(name);
  if (it == clients_.end()) return;
  // A copy, because DestroyObject removes each path from the client's own set during the loop.
  const QSet<QString> objects = it->objects;
  for (const QString& path : objects) DestroyObject(path);
  // Takes back the locks the client never released: one that held 1 object and 2 locks lowers
  // LockCount by 3 in all.
  locks_ -= it->locks;
  clients_.erase(it);
  watcher_.removeWatchedService(name);
  LockCountChanged();
}

// Taking the entry out first makes a second call for the same path do nothing. The owner is read
// before the object is deleted. The idle timer is left to the callers, so a batch updates it once.
void LogServer::DestroyObject(const QString& path) {
  MsgLoggerObject* object = objects_.take(path);
  if (!object) return;
  bus_.unregisterObject(path);
  auto it = clients_.find(object->Owner());
  if (it != clients_.end()) it->objects.remove(path);
  delete object;
}

QDBusObjectPath LogServer::CreateInstance() {
  const QString owner = calledFromDBus() ? message().service() : QString();
  // The number only goes up, so a released object's path is not handed to a later one.
  const QString path = QString::fromLatin1(kFactoryPath) + QLatin1Char('/') + QString::number(++lastObject_);
  auto* object = new MsgLoggerObject(owner, this);
  new MsgLoggerAdaptor(object);
  if (!bus_.registerObject(path, object, QDBusConnection::ExportAdaptors)) {
    delete object;
    if (calledFromDBus()) sendErrorReply(QDBusError::Failed, QStringLiteral("cannot publish a logger object"));
    return {};
  }
  objects_.insert(path, object);
  // Without a bus caller there is no owner to watch; such an object stays until Release or the
  // server's destruction.
  if (!owner.isEmpty()) ClientFor(owner).objects.insert(path);
  LockCountChanged();
  return QDBusObjectPath(path);
}

uint LogServer::Release(const QDBusObjectPath& object) {
  MsgLoggerObject* found = objects_.value(object.path());
  // Only the client that created an object may destroy it.
  if (!found || (calledFromDBus() && found->Owner() != message().service())) return uint(E_FAIL);
  DestroyObject(object.path());
  LockCountChanged();
  return uint(S_OK);
}

uint LogServer::LockServer(bool fLock) {
  if (!calledFromDBus()) return uint(E_FAIL);
  const QString name = message().service();
  if (fLock) {
    ++ClientFor(name).locks;
    ++locks_;
  } else {
    auto it = clients_.find(name);
    // Looks the client up without creating a record, and refuses to unlock more than this client
    // has locked, so one client cannot undo another's lock.
    if (it == clients_.end() || it->locks == 0) return uint(E_FAIL);
    --it->locks;
    --locks_;
  }
  LockCountChanged();
  return uint(S_OK);
}

int LogServer::LockCount() const { return int(objects_.size()) + locks_; }

void LogServer::LockCountChanged() {
  // Each time the count falls to zero the wait starts afresh.
  if (LockCount() == 0)
    idleTimer_.start();
  else
    idleTimer_.stop();
}

void LogServer::IdleTimeout() {
  if (LockCount() > 0) return;
  // Give up the name first, then serve the calls that reached us before it went: a
  // client that was on its way keeps this process, and the server goes on.
  bus_.unregisterService(QString::fromLatin1(kServiceName));
  // Calls handled here can create objects or take locks, which is why the count is read again
  // afterwards.
  QCoreApplication::processEvents();
  if (LockCount() > 0) {
    // Staying alive depends on getting the name back, since new clients find the server by it.
    if (bus_.registerService(QString::fromLatin1(kServiceName))) return;
  }
  emit Idle();
}

}  // namespace scrivon
