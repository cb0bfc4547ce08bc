#include "platform/system/SecretStore.h"

#include "platform/system/Paths.h"
#include "platform/system/Settings.h"

#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view kPrefix = "S1:";

bool ReadKey(const std::string& path, unsigned char* key) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
            st.st_size == crypto_secretbox_KEYBYTES;
  size_t got = 0;
  while (ok && got < crypto_secretbox_KEYBYTES) {
    ssize_t n = ::read(fd, key + got, crypto_secretbox_KEYBYTES - got);
    if (n <= 0) ok = false;
    else got += size_t(n);
  }
  ::close(fd);
  return ok;
}

bool LoadOrCreateKey(unsigned char* key, bool create) {
  if (sodium_init() < 0) return false;
  std::string path = SecretKeyPath();
  if (ReadKey(path, key)) return true;
  if (!create) return false;
  std::string dir = DirectoryOfPath(path);
  ::mkdir(DirectoryOfPath(dir).c_str(), 0700);
  ::mkdir(dir.c_str(), 0700);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST && ReadKey(path, key);
  crypto_secretbox_keygen(key);
  bool ok = ::write(fd, key, crypto_secretbox_KEYBYTES) == ssize_t(crypto_secretbox_KEYBYTES) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) ::unlink(path.c_str());
  return ok;
}

}  // namespace

std::string SecretKeyPath() { return JoinPath(DirectoryOfPath(SettingsStore::FilePath()), "secret.key"); }

bool IsProtectedSecret(std::string_view text) { return text.substr(0, kPrefix.size()) == kPrefix; }

std::optional<std::string> ProtectSecret(std::string_view plain) {
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!LoadOrCreateKey(key, true)) return std::nullopt;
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

std::optional<std::string> UnprotectSecret(std::string_view text) {
  if (!IsProtectedSecret(text)) return std::nullopt;
  std::string_view b64 = text.substr(kPrefix.size());
  std::vector<unsigned char> box(b64.size());
  size_t len = 0;
  if (sodium_init() < 0 ||
      sodium_base642bin(box.data(), box.size(), b64.data(), b64.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return std::nullopt;
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!LoadOrCreateKey(key, false)) return std::nullopt;
  std::string plain(len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box.data() + crypto_secretbox_NONCEBYTES,
                                      len - crypto_secretbox_NONCEBYTES, box.data(), key);
  sodium_memzero(key, sizeof key);
  if (rc != 0) return std::nullopt;
  return plain;
}

}  // namespace platform
