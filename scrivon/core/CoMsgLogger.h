#pragma once
// The logger object that a client creates: every method of the logger interface,
// returning S_OK, E_FAIL or E_UNEXPECTED. Nothing leaves a method as an exception.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/system/PathText.h"

namespace scrivon {

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);

class CSharedLogFile;

class CCoMsgLogger {
 public:
  CCoMsgLogger() = default;
  ~CCoMsgLogger();
  CCoMsgLogger(const CCoMsgLogger&) = delete;
  CCoMsgLogger& operator=(const CCoMsgLogger&) = delete;

  // Texts are Windows-1252, paths are file-system bytes.
  HRESULT Open(const platform::FilePath& bstrPathFile, uint32_t& pulLoggerId);
  HRESULT Close();
  HRESULT IsLogOpen(uint16_t& pusOpenFlag);
  HRESULT StartLog();
  HRESULT StopLog();
  HRESULT IsLogStarted(uint16_t& pusLogStartedFlag);
  HRESULT Connect(uint32_t ulLoggerId);
  HRESULT Disconnect();
  HRESULT Reset();
  HRESULT SetMaxLogFileSize_MB(uint32_t ulMaxFileSize_MB);
  HRESULT GetMaxLogFileSize_MB(uint32_t& pulMaxFileSize_MB);
  HRESULT GetLogFileName(platform::FilePath& pbstrPathFile);
  HRESULT LogMessage(std::string_view bstrMsg);
  HRESULT GetLogId(uint32_t& pulLogId);

 private:
  void Detach();

  // Calls on one object may arrive on several threads at once; this guards log_.
  std::mutex lock_;
  CSharedLogFile* log_ = nullptr;
};

}  // namespace scrivon
