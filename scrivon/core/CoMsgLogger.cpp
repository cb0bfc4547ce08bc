#include "scrivon/core/CoMsgLogger.h"

#include "scrivon/core/SharedLogFile.h"

namespace scrivon {
namespace {

// Runs a method body; anything thrown inside becomes E_UNEXPECTED. Locks are scoped
// guards, so they are released on that way out too.
template <typename Body>
HRESULT Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return E_UNEXPECTED;
  }
}

}  // namespace

CCoMsgLogger::~CCoMsgLogger() {
  std::lock_guard guard(lock_);
  Detach();
}

void CCoMsgLogger::Detach() {
  if (log_) log_->Release();
  log_ = nullptr;
}

HRESULT CCoMsgLogger::Open(const platform::FilePath& bstrPathFile, uint32_t& pulLoggerId) {
  return Guarded([&] {
    std::lock_guard guard(lock_);
    if (!log_) {
      bool opened = false;
      log_ = CSharedLogFile::FindOrCreateAndOpen(bstrPathFile, opened);
      // A failed open leaves the object attached, so a later Open can still succeed.
      if (!opened) return E_FAIL;
      pulLoggerId = log_->GetId();
      return S_OK;
    }
    if (!log_->OpenFileIfClosed(bstrPathFile)) return E_FAIL;
    pulLoggerId = log_->GetId();
    return S_OK;
  });
}

HRESULT CCoMsgLogger::Close() {
  return Guarded([&] {
    std::lock_guard guard(lock_);
    if (log_) {
      // The file is shared: this closes it for every object attached to the log.
      log_->CloseFile();
      Detach();
    }
    return S_OK;
  });
}

HRESULT CCoMsgLogger::IsLogOpen(uint16_t& pusOpenFlag) {
  return Guarded([&] {
    std::lock_guard guard(lock_);
    if (!log_) return E_FAIL;
    pusOpenFlag = log_->IsOpen() ? 1 : 0;
    return S_OK;
  });
}

HRESULT CCoMsgLogger::StartLog() {
  return Guarded([&] {
    std::lock_guard guard(lock_);
    return log_ && log_->Start() ? S_OK : E_FAIL;
  });
}

HRESULT CCoMsgLogger::StopLog() {
  return Guarded([&] {
    std::lock_guard guard(lock_);
    return log_ && log_->Stop() ? S_OK : E_FAIL;
  });
}

HRESULT CCoMsgLogger::IsLogStarted(uint16_t& pusLogStartedFlag) {
  return Guarded([&] {
    std::lock_guard guard(lock_);
    if (!log_) return E_FAIL;
    pusLogStartedFlag = log_->IsStarted() ? 1 : 0;
    return S_OK;
  });
}

HRESULT CCoMsgLogger::Connect(uint32_t ulLoggerId) {
  return Guarded([&] {
    std::lock_guard guard(lock_);
    if (log_) return log_->GetId() == ulLoggerId ? S_OK : E_FAIL;
    log_ = CSharedLogFile::FindById(ulLoggerId);
    return log_ ? S_OK : E_FAIL;
  });
}

HRESULT CCoMsgLogger::Disconnect() {
  return Guarded([&] {
    std::lock_guard guard(lock_);
    Detach();
    return S_OK;
  });
}

HRESULT CCoMsgLogger::Reset() {
  return Guarded([&] {
    std::lock_guard guard(lock_);
    return log_ && log_->Reopen() ? S_OK : E_FAIL;
  });
}

HRESULT CCoMsgLogger::SetMaxLogFileSize_MB(uint32_t ulMaxFileSize_MB) {
  return Guarded([&] {
    std::lock_guard guard(lock_);
    return log_ && log_->SetMaxSizeMB(ulMaxFileSize_MB) ? S_OK : E_FAIL;
  });
}

HRESULT CCoMsgLogger::GetMaxLogFileSize_MB(uint32_t& pulMaxFileSize_MB) {
  return Guarded([&] {
    std::lock_guard guard(lock_);
    if (!log_) return E_FAIL;
    pulMaxFileSize_MB = log_->GetMaxSizeMB();
    return S_OK;
  });
}

HRESULT CCoMsgLogger::GetLogFileName(platform::FilePath& pbstrPathFile) {
  return Guarded([&] {
    std::lock_guard guard(lock_);
    if (!log_) {
      pbstrPathFile = {};
      return E_FAIL;
    }
    pbstrPathFile = log_->GetPath();
    return S_OK;
  });
}

HRESULT CCoMsgLogger::LogMessage(std::string_view bstrMsg) {
  return Guarded([&] {
    std::lock_guard guard(lock_);
    // An empty message is refused before anything reaches the file, so the log never
    // holds a header without its message.
    if (!log_ || bstrMsg.empty()) return E_FAIL;
    return log_->WriteMessage(bstrMsg) ? S_OK : E_FAIL;
  });
}

HRESULT CCoMsgLogger::GetLogId(uint32_t& pulLogId) {
  return Guarded([&] {
    std::lock_guard guard(lock_);
    if (!log_) return E_FAIL;
    pulLogId = log_->GetId();
    return S_OK;
  });
}

}  // namespace scrivon
