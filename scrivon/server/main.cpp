// Scrivon: the debug log server. "-RegServer" and "-UnregServer" (or with '/') add and
// remove the bus's service file that starts it; without them it serves until idle.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/system/ProgramDirectory.h"
#include "scrivon/core/ServerRegistration.h"
#include "scrivon/server/LogServer.h"

int main(int argc, char** argv) {
  using namespace scrivon;
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  switch (ParseServerCommand(args)) {
    case ServerCommand::Register:
      if (RegisterServer(platform::ExecutablePath(), error)) return 0;
      std::fprintf(stderr, "Scrivon: %s\n", error.c_str());
      return 1;
    case ServerCommand::Unregister:
      if (UnregisterServer(error)) return 0;
      std::fprintf(stderr, "Scrivon: %s\n", error.c_str());
      return 1;
    case ServerCommand::Serve:
      break;
  }

  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  LogServer server(bus, IdleTimeoutFromEnvironment());
  QString message;
  if (!server.Start(message)) {
    std::fprintf(stderr, "Scrivon: %s\n", qPrintable(message));
    return 1;
  }
  QObject::connect(&server, &LogServer::Idle, &app, [] { QCoreApplication::exit(0); });
  // The bus going away (the session ending) ends the server too.
  QTimer busCheck;
  QObject::connect(&busCheck, &QTimer::timeout, &app, [&bus] {
    if (!bus.isConnected()) QCoreApplication::exit(0);
  });
  busCheck.start(1000);
  const int code = app.exec();
  server.Stop();
  return code;
}
