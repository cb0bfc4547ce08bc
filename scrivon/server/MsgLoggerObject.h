#pragma once
// One logger object on the bus: the methods of the logger interface with the bus's
// types, over the core's logger. Texts arrive as UTF-8: paths become file-system
// bytes, messages Windows-1252 like every other text file of the suite.
#include <QDBusContext>
#include <QObject>
#include <QString>

#include "scrivon/core/CoMsgLogger.h"

namespace scrivon {

class MsgLoggerObject : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  MsgLoggerObject(QString owner, QObject* parent = nullptr) : QObject(parent), owner_(std::move(owner)) {}
  // The unique bus name of the client that created the object.
  const QString& Owner() const { return owner_; }

  uint Open(const QString& bstrPathFile, uint& pulLoggerId);
  uint Close();
  uint IsLogOpen(ushort& pusOpenFlag);
  uint StartLog();
  uint StopLog();
  uint IsLogStarted(ushort& pusLogStartedFlag);
  uint Connect(uint ulLoggerId);
  uint Disconnect();
  uint Reset();
  uint SetMaxLogFileSize_MB(uint ulMaxFileSize_MB);
  uint GetMaxLogFileSize_MB(uint& pulMaxFileSize_MB);
  uint GetLogFileName(QString& pbstrPathFile);
  uint LogMessage(const QString& bstrMsg);
  uint GetLogId(uint& pulLogId);

 private:
  // A call from another bus connection than the creator's: it gets E_FAIL and
  // the object is left as it was.
  bool Foreign() const;
  QString owner_;
  CCoMsgLogger logger_;
};

}  // namespace scrivon
