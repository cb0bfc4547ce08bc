/*
 * Answers bus calls by passing them to the core logger that each object holds. A method first
 * turns away a caller other than the object's owner with E_FAIL, before the logger is touched. It
 * then lets the core fill a local variable, copies that to the reply's out-parameter and returns
 * the HRESULT as an unsigned number. The methods that convert text do so inside a wrapper that
 * turns an exception into a result code.
 */
#include "scrivon/server/MsgLoggerObject.h"

#include <QDBusMessage>
#include <QFile>

#include "platform/system/TextCodec.h"

namespace scrivon {
namespace {

uint Result(HRESULT hr) { return static_cast<uint>(hr); }

// The conversions at the bus boundary can fail too (memory); such a failure is the
// method's E_UNEXPECTED, never an exception into the bus library.
template <typename Body>
uint Converted(Body&& body) noexcept {
  try {
    return Result(body());
  } catch (...) {
    return Result(E_UNEXPECTED);
  }
}

platform::FilePath PathBytes(const QString& path) { return platform::FilePath(QFile::encodeName(path).toStdString()); }

}  // namespace

// The order matters: message() means something only during a bus call. A direct C++ call is
// therefore not foreign.
bool MsgLoggerObject::Foreign() const { return calledFromDBus() && message().service() != owner_; }

uint MsgLoggerObject::Open(const QString& bstrPathFile, uint& pulLoggerId) {
  if (Foreign()) return Result(E_FAIL);
  return Converted([&] {
    uint32_t id = 0;
    HRESULT hr = logger_.Open(PathBytes(bstrPathFile), id);
    pulLoggerId = id;
    return hr;
  });
}

uint MsgLoggerObject::Close() {
  if (Foreign()) return Result(E_FAIL);
  return Result(logger_.Close());
}

uint MsgLoggerObject::IsLogOpen(ushort& pusOpenFlag) {
  if (Foreign()) return Result(E_FAIL);
  // The core leaves the flag alone when no log is attached, so the start value 0 is what the
  // client then receives.
  uint16_t flag = 0;
  HRESULT hr = logger_.IsLogOpen(flag);
  pusOpenFlag = flag;
  return Result(hr);
}

uint MsgLoggerObject::StartLog() {
  if (Foreign()) return Result(E_FAIL);
  return Result(logger_.StartLog());
}

uint MsgLoggerObject::StopLog() {
  if (Foreign()) return Result(E_FAIL);
  return Result(logger_.StopLog());
}

uint MsgLoggerObject::IsLogStarted(ushort& pusLogStartedFlag) {
  if (Foreign()) return Result(E_FAIL);
  uint16_t flag = 0;
  HRESULT hr = logger_.IsLogStarted(flag);
  pusLogStartedFlag = flag;
  return Result(hr);
}

uint MsgLoggerObject::Connect(uint ulLoggerId) {
  if (Foreign()) return Result(E_FAIL);
  return Result(logger_.Connect(ulLoggerId));
}

uint MsgLoggerObject::Disconnect() {
  if (Foreign()) return Result(E_FAIL);
  return Result(logger_.Disconnect());
}

uint MsgLoggerObject::Reset() {
  if (Foreign()) return Result(E_FAIL);
  return Result(logger_.Reset());
}

uint MsgLoggerObject::SetMaxLogFileSize_MB(uint ulMaxFileSize_MB) {
  if (Foreign()) return Result(E_FAIL);
  return Result(logger_.SetMaxLogFileSize_MB(ulMaxFileSize_MB));
}

uint MsgLoggerObject::GetMaxLogFileSize_MB(uint& pulMaxFileSize_MB) {
  if (Foreign()) return Result(E_FAIL);
  uint32_t mb = 0;
  HRESULT hr = logger_.GetMaxLogFileSize_MB(mb);
  pulMaxFileSize_MB = mb;
  return Result(hr);
}

uint MsgLoggerObject::GetLogFileName(QString& pbstrPathFile) {
  if (Foreign()) return Result(E_FAIL);
  return Converted([&] {
    platform::FilePath path;
    HRESULT hr = logger_.GetLogFileName(path);
    // Undoes the encodeName of PathBytes, so a client reads back the name it opened.
    pbstrPathFile = QFile::decodeName(QByteArray::fromStdString(path.Utf8()));
    return hr;
  });
}

uint MsgLoggerObject::LogMessage(const QString& bstrMsg) {
  if (Foreign()) return Result(E_FAIL);
  // The conversion stays inside the lambda so that its exceptions are caught too. For example,
  // U+00E9 becomes the single byte E9.
  return Converted([&] { return logger_.LogMessage(platform::ToCp1252(bstrMsg)); });
}

uint MsgLoggerObject::GetLogId(uint& pulLogId) {
  if (Foreign()) return Result(E_FAIL);
  uint32_t id = 0;
  HRESULT hr = logger_.GetLogId(id);
  pulLogId = id;
  return Result(hr);
}

}  // namespace scrivon
