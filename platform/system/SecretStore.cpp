#include "platform/system/SecretStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/system/Paths.h"
#include "platform/system/Settings.h"

namespace platform {
namespace {

constexpr std::string_view kPrefix = "S1:";

enum class KeyRead { Ok, Missing, Empty, Unusable };

void Tell(std::string* reason, const std::string& text) {
  if (reason) *reason = text;
}

KeyRead ReadKey(const FilePath& keyPath, unsigned char* key, std::string* reason) {
  // The reasons are shown in messages: the key is named as they show paths.
  const std::string shown = ShownPath(keyPath).Bytes();
  // Non-blocking, so that a FIFO in its place is refused rather than waited on.
  int fd = ::open(keyPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int e = errno;
    Tell(reason, "the secret key " + shown + " cannot be read: " + std::strerror(e));
    return e == ENOENT ? KeyRead::Missing : KeyRead::Unusable;
  }
  struct stat st {};
  KeyRead result = KeyRead::Ok;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Tell(reason, "the secret key " + shown + " is not a regular file");
    result = KeyRead::Unusable;
  } else if (st.st_uid != ::geteuid()) {
    Tell(reason, "the secret key " + shown + " belongs to another user");
    result = KeyRead::Unusable;
  } else if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    Tell(reason, "the secret key " + shown + " may be read by others (mode " + mode + "); it must be 0600");
    result = KeyRead::Unusable;
  } else if (st.st_size == 0) {
    Tell(reason, "the secret key " + shown + " is empty");
    result = KeyRead::Empty;
  } else if (st.st_size != off_t(crypto_secretbox_KEYBYTES)) {
    Tell(reason, "the secret key " + shown + " is damaged (" + std::to_string(st.st_size) + " bytes, not " +
                     std::to_string(crypto_secretbox_KEYBYTES) + ")");
    result = KeyRead::Unusable;
  }
  size_t got = 0;
  while (result == KeyRead::Ok && got < crypto_secretbox_KEYBYTES) {
    ssize_t n = ::read(fd, key + got, crypto_secretbox_KEYBYTES - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Tell(reason, "the secret key " + shown + " cannot be read");
      result = KeyRead::Unusable;
    } else {
      got += size_t(n);
    }
  }
  ::close(fd);
  return result;
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Writes a new key under its name in one step: it is written and flushed while it has no
// name (or a private temporary one) and then linked in, so a key file is never seen short.
// 0, or the errno of the failure (EEXIST: the name was taken meanwhile).
int PublishKey(const FilePath& dir, const FilePath& path, const unsigned char* key) {
  auto written = [&](int fd) {
    return ::fchmod(fd, 0600) == 0 && WriteAll(fd, key, crypto_secretbox_KEYBYTES) && ::fsync(fd) == 0;
  };
  int error = 0;
  bool done = false;
  // A file without a name leaves nothing behind if the program is killed meanwhile; where
  // the file system or /proc does not allow it, a private temporary name is used.
  int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    if (!written(fd)) {
      error = errno ? errno : EIO;
      done = true;
    } else {
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        done = true;
      } else if (errno == EEXIST) {
        error = EEXIST;
        done = true;
      }
    }
    ::close(fd);
  }
  if (!done) {
    std::string temp = JoinPath(dir, ".secret.key.XXXXXX").Utf8();
    fd = ::mkstemp(temp.data());
    if (fd < 0) return errno;
    if (!written(fd))
      error = errno ? errno : EIO;
    else if (::link(temp.c_str(), path.c_str()) != 0)
      error = errno;
    ::close(fd);
    ::unlink(temp.c_str());
  }
  if (error == 0) {
    if (int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
      ::fsync(d);
      ::close(d);
    }
  }
  return error;
}

bool LoadOrCreateKey(unsigned char* key, bool create, std::string* reason) {
  if (sodium_init() < 0) {
    Tell(reason, "the cryptography library cannot start");
    return false;
  }
  const FilePath path = SecretKeyPath();
  KeyRead read = ReadKey(path, key, reason);
  if (read == KeyRead::Ok) return true;
  // A key that cannot be read but exists (loose mode, damaged) may still be the one that
  // sealed the stored secrets: it is reported and never replaced. An empty one sealed
  // nothing (an interrupted creation by an earlier version) and is replaced.
  if (!create || read == KeyRead::Unusable) return false;
  const FilePath dir = DirectoryOfPath(path);
  ::mkdir(DirectoryOfPath(dir).c_str(), 0700);
  ::mkdir(dir.c_str(), 0700);
  if (read == KeyRead::Empty) ::unlink(path.c_str());
  crypto_secretbox_keygen(key);
  const int error = PublishKey(dir, path, key);
  if (error == 0) return true;
  if (error == EEXIST) return ReadKey(path, key, reason) == KeyRead::Ok;  // another process made it first
  Tell(reason, "the secret key " + ShownPath(path).Bytes() + " cannot be created: " + std::strerror(error));
  return false;
}

}  // namespace

FilePath SecretKeyPath() { return JoinPath(DirectoryOfPath(SettingsStore::FilePath()), "secret.key"); }

bool IsProtectedSecret(std::string_view text) { return text.substr(0, kPrefix.size()) == kPrefix; }

std::optional<std::string> ProtectSecret(std::string_view plain, std::string* reason) {
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!LoadOrCreateKey(key, true, reason)) return std::nullopt;
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
  randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), box.data(), key);
  sodium_memzero(key, sizeof key);
  std::string text(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  text.resize(std::char_traits<char>::length(text.c_str()));
  return std::string(kPrefix) + text;
}

std::optional<std::string> UnprotectSecret(std::string_view text, std::string* reason) {
  if (!IsProtectedSecret(text)) {
    Tell(reason, "the text is not a protected secret");
    return std::nullopt;
  }
  std::string_view b64 = text.substr(kPrefix.size());
  std::vector<unsigned char> box(b64.size() + 1);
  size_t len = 0;
  if (sodium_init() < 0 ||
      sodium_base642bin(box.data(), box.size(), b64.data(), b64.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    Tell(reason, "the protected secret is damaged");
    return std::nullopt;
  }
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!LoadOrCreateKey(key, false, reason)) return std::nullopt;
  std::string plain(len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                      box.data() + crypto_secretbox_NONCEBYTES, len - crypto_secretbox_NONCEBYTES,
                                      box.data(), key);
  sodium_memzero(key, sizeof key);
  if (rc != 0) {
    Tell(reason, "the protected secret was not sealed with the key " + ShownPath(SecretKeyPath()).Bytes());
    return std::nullopt;
  }
  return plain;
}

}  // namespace platform
