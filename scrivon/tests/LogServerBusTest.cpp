// The server on a real session bus: a private bus from dbus-run-session and a private
// services directory, so nothing of the user's session is touched. The outer test
// starts the session and runs the inner one in it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <cstdlib>

#include "ClassFactoryProxy.h"
#include "MsgLoggerProxy.h"
#include "platform/system/Files.h"
#include "platform/system/ProgramDirectory.h"
#include "platform/testsupport/TestSupport.h"
#include "scrivon/core/CoMsgLogger.h"
#include "scrivon/core/ServerRegistration.h"
#include "scrivon/core/ServiceNames.h"

namespace scrivon {
namespace {

constexpr char kInSession[] = "SCRIVON_TEST_IN_SESSION";

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "scrivon_bus_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

// Runs a program to its end; its exit code, or -1 when it did not end in time.
int RunProgram(const QString& program, const QStringList& args, QString* output = nullptr, int timeoutMs = 10000) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
    return -1;
  }
  if (output) *output = QString::fromUtf8(p.readAll()).trimmed();
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Waits, in short sleeps, until `done` holds or the deadline passes.
template <typename Pred>
bool WaitFor(Pred done, int deadlineMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > deadlineMs) return false;
    QThread::msleep(20);
  }
  return true;
}

TEST(LogServerBus, RunsInAPrivateSession) {
  if (std::getenv(kInSession)) GTEST_SKIP() << "inside the session";
  App();
  testsupport::TestDirs dirs;
  const QString dbusRunSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
  ASSERT_FALSE(dbusRunSession.isEmpty()) << "dbus-run-session (package dbus-bin) is needed";

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(dirs.Path("data")));
  env.insert(QString::fromLatin1(kIdleTimeoutVariable), QStringLiteral("1000"));
  env.insert(QString::fromLatin1(kInSession), QStringLiteral("1"));
  env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  QProcess session;
  session.setProcessEnvironment(env);
  session.setProcessChannelMode(QProcess::MergedChannels);
  // Its own process group, so that a hung run is ended with everything it started.
  session.setChildProcessModifier([] { ::setpgid(0, 0); });
  session.start(dbusRunSession, {QStringLiteral("--"), QString::fromStdString(platform::ExecutablePath().Utf8()),
                                 QStringLiteral("--gtest_filter=LogServerBusSession.*")});
  ASSERT_TRUE(session.waitForStarted());
  const bool ended = session.waitForFinished(50000);
  if (!ended) {
    ::kill(-pid_t(session.processId()), SIGKILL);
    session.waitForFinished();
  }
  const QString output = QString::fromUtf8(session.readAll());
  ASSERT_TRUE(ended) << "the session did not end in time:\n" << output.toStdString();
  EXPECT_EQ(session.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST(LogServerBusSession, RegisterActivateServeIdleUnregister) {
  if (!std::getenv(kInSession)) GTEST_SKIP() << "runs inside the private session only";
  App();
  testsupport::TestDirs dirs;
  const QString scrivon = QStringLiteral(SCRIVON_EXE);
  const QString gdbus = QStandardPaths::findExecutable(QStringLiteral("gdbus"));
  ASSERT_FALSE(gdbus.isEmpty()) << "gdbus (package libglib2.0-bin) is needed";
  const QString service = QString::fromLatin1(kServiceName);
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected());
  QDBusConnectionInterface* daemon = bus.interface();

  // Registration writes the service file; nothing runs yet.
  ASSERT_EQ(RunProgram(scrivon, {QStringLiteral("-regserver")}), 0);
  ASSERT_TRUE(platform::FileExists(ServiceFilePath()));
  EXPECT_FALSE(daemon->isServiceRegistered(service).value());

  // The first call through the proxy starts the server.
  ClassFactoryProxy factory(service, QString::fromLatin1(kFactoryPath), bus);
  QDBusReply<QDBusObjectPath> first = factory.CreateInstance();
  ASSERT_TRUE(first.isValid()) << first.error().message().toStdString();
  const uint pid = daemon->servicePid(service).value();
  ASSERT_NE(pid, 0u);

  const QString logPath = QString::fromStdString(dirs.Path("Server logg \xC3\xA5.log"));  // "... å.log"
  IMsgLoggerProxy a(service, first.value().path(), bus);
  uint id = 0;
  ASSERT_EQ(a.Open(logPath, id).value(), uint(S_OK));
  EXPECT_EQ(a.SetMaxLogFileSize_MB(0).value(), uint(E_FAIL));
  EXPECT_EQ(a.LogMessage(QStringLiteral("through Tessal")).value(), uint(S_OK));
  EXPECT_EQ(a.LogMessage(QStringLiteral("caf\u00e9")).value(), uint(S_OK));
  EXPECT_EQ(a.LogMessage(QString()).value(), uint(E_FAIL));
  QString name;
  ASSERT_EQ(a.GetLogFileName(name).value(), uint(S_OK));
  EXPECT_EQ(name, logPath);

  // Only the connection that made an object may use it: another client, here gdbus
  // and a second connection of this process, is refused by every method.
  QString out;
  ASSERT_EQ(RunProgram(gdbus,
                       {"call", "--session", "--dest", service, "--object-path", first.value().path(), "--method",
                        QString::fromLatin1(kLoggerInterface) + ".LogMessage", "from gdbus"},
                       &out),
            0)
      << out.toStdString();
  EXPECT_EQ(out, QStringLiteral("(uint32 %1,)").arg(uint(E_FAIL)));
  {
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));
    ASSERT_TRUE(other.isConnected());
    IMsgLoggerProxy stranger(service, first.value().path(), other);
    QString theirName;
    uint theirId = 0;
    ushort flag = 0;
    EXPECT_EQ(stranger.LogMessage(QStringLiteral("from a stranger")).value(), uint(E_FAIL));
    EXPECT_EQ(stranger.GetLogFileName(theirName).value(), uint(E_FAIL));
    EXPECT_TRUE(theirName.isEmpty());
    EXPECT_EQ(stranger.GetLogId(theirId).value(), uint(E_FAIL));
    EXPECT_EQ(stranger.IsLogOpen(flag).value(), uint(E_FAIL));
    EXPECT_EQ(stranger.Open(QString::fromStdString(dirs.Path("stolen.log")), theirId).value(), uint(E_FAIL));
    EXPECT_EQ(stranger.Close().value(), uint(E_FAIL));
    EXPECT_EQ(stranger.Reset().value(), uint(E_FAIL));
    EXPECT_FALSE(platform::FileExists(platform::FilePath(dirs.Path("stolen.log"))));
    ClassFactoryProxy otherFactory(service, QString::fromLatin1(kFactoryPath), other);
    EXPECT_EQ(otherFactory.Release(first.value()).value(), uint(E_FAIL));
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("other"));
  ushort started = 0;
  ASSERT_EQ(a.IsLogStarted(started).value(), uint(S_OK));
  EXPECT_EQ(started, 1);

  // Open takes only a regular file: a link at the name, a FIFO and the kernel's files are
  // refused at once, and the server goes on serving.
  {
    QDBusReply<QDBusObjectPath> made = factory.CreateInstance();
    ASSERT_TRUE(made.isValid());
    IMsgLoggerProxy c(service, made.value().path(), bus);
    testsupport::WriteFile(dirs.Path("victim.txt"), "keep");
    ASSERT_EQ(::symlink(dirs.Path("victim.txt").c_str(), dirs.Path("link.log").c_str()), 0);
    ASSERT_EQ(::mkfifo(dirs.Path("fifo.log").c_str(), 0600), 0);
    uint refusedId = 0;
    for (const std::string& path :
         {dirs.Path("link.log"), dirs.Path("fifo.log"), std::string("/proc/self/mem"), dirs.Path("")}) {
      SCOPED_TRACE(path);
      EXPECT_EQ(c.Open(QString::fromStdString(path), refusedId).value(), uint(E_FAIL));
    }
    EXPECT_EQ(testsupport::ReadFile(dirs.Path("victim.txt")), "keep");
    EXPECT_EQ(c.LogMessage(QStringLiteral("served")).value(), uint(E_FAIL)) << "no log was opened";
    EXPECT_EQ(factory.Release(made.value()).value(), uint(S_OK));
  }

  // An object made by gdbus goes when gdbus leaves the bus.
  ASSERT_EQ(RunProgram(gdbus,
                       {"call", "--session", "--dest", service, "--object-path", QString::fromLatin1(kFactoryPath),
                        "--method", QString::fromLatin1(kFactoryInterface) + ".CreateInstance"},
                       &out),
            0)
      << out.toStdString();
  const QString gdbusObject = out.section(QLatin1Char('\''), 1, 1);
  ASSERT_TRUE(gdbusObject.startsWith(QString::fromLatin1(kFactoryPath) + "/")) << out.toStdString();
  IMsgLoggerProxy orphan(service, gdbusObject, bus);
  EXPECT_TRUE(WaitFor([&] { return !orphan.Disconnect().isValid(); }, 5000));

  // A second object joins the log by id; only the creator can release an object.
  QDBusReply<QDBusObjectPath> second = factory.CreateInstance();
  ASSERT_TRUE(second.isValid());
  IMsgLoggerProxy b(service, second.value().path(), bus);
  EXPECT_EQ(b.Connect(id).value(), uint(S_OK));
  EXPECT_EQ(b.LogMessage(QStringLiteral("second object")).value(), uint(S_OK));
  EXPECT_EQ(factory.Release(second.value()).value(), uint(S_OK));
  EXPECT_EQ(factory.Release(second.value()).value(), uint(E_FAIL));
  EXPECT_FALSE(b.GetLogId().isValid()) << "a released object is gone from the bus";

  // Client locks count like objects.
  EXPECT_EQ(factory.LockServer(false).value(), uint(E_FAIL));
  EXPECT_EQ(factory.LockServer(true).value(), uint(S_OK));
  EXPECT_EQ(factory.LockServer(false).value(), uint(S_OK));

  // With nothing held the server waits its idle time: a client arriving meanwhile is
  // served by the same process.
  EXPECT_EQ(factory.Release(first.value()).value(), uint(S_OK));
  QDBusReply<QDBusObjectPath> third = factory.CreateInstance();
  ASSERT_TRUE(third.isValid());
  EXPECT_EQ(daemon->servicePid(service).value(), pid);
  EXPECT_EQ(factory.Release(third.value()).value(), uint(S_OK));

  // Then it ends on its own.
  EXPECT_TRUE(WaitFor([&] { return !daemon->isServiceRegistered(service).value(); }, 15000))
      << "the server did not end when idle";
  EXPECT_TRUE(WaitFor([&] { return ::kill(pid_t(pid), 0) != 0; }, 5000)) << "the server process is still there";

  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(platform::FilePath(logPath.toStdString()), text));
  const size_t tessal = text.find("through Tessal\r\n"), latin = text.find("caf\351\r\n"),
               fromSecond = text.find("second object\r\n");
  EXPECT_NE(tessal, std::string::npos) << text;
  EXPECT_NE(latin, std::string::npos) << text;
  EXPECT_LT(tessal, fromSecond);
  EXPECT_NE(fromSecond, std::string::npos) << text;
  EXPECT_EQ(text.find("from gdbus"), std::string::npos) << text;
  EXPECT_EQ(text.find("from a stranger"), std::string::npos) << text;

  // Unregistration removes the service file.
  ASSERT_EQ(RunProgram(scrivon, {QStringLiteral("/UnregServer")}), 0);
  EXPECT_FALSE(platform::FileExists(ServiceFilePath()));
}

}  // namespace
}  // namespace scrivon
