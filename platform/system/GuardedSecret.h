#pragma once
// A secret (a password) held in memory that core images leave out: a guarded allocation
// (guard pages, locked where the limits allow, excluded from dumps) that is readable only
// while it is used and wiped when it goes.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

class GuardedSecret {
 public:
  GuardedSecret() = default;
  explicit GuardedSecret(std::string_view text) { Assign(text); }
  explicit GuardedSecret(const char* text) : GuardedSecret(std::string_view(text)) {}
  GuardedSecret(const GuardedSecret& other);
  GuardedSecret(GuardedSecret&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  GuardedSecret& operator=(const GuardedSecret& other);
  GuardedSecret& operator=(GuardedSecret&& other) noexcept;
  GuardedSecret& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  GuardedSecret& operator=(const char* text) { return *this = std::string_view(text); }
  ~GuardedSecret() { Clear(); }

  void Assign(std::string_view text);
  // Wipes and frees the secret.
  void Clear();
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }

  // Runs f with the secret's bytes readable (a string_view valid only inside f).
  template <class F>
  decltype(auto) Use(F&& f) const {
    Reader reader(*this);
    return std::forward<F>(f)(std::string_view(static_cast<const char*>(data_), size_));
  }
  // The first n bytes of both are equal (compared in constant time).
  bool PrefixEquals(std::string_view other, size_t n) const;
  bool operator==(std::string_view other) const { return size_ == other.size() && PrefixEquals(other, size_); }
  bool operator==(const char* other) const { return *this == std::string_view(other); }
  bool operator==(const GuardedSecret& other) const;
  // A plain copy for a command that must carry the secret; wipe it with WipeString.
  std::string Reveal() const;

 private:
  // Opens the bytes for reading, and closes them again when the last reader goes.
  class Reader {
   public:
    explicit Reader(const GuardedSecret& s);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

   private:
    const GuardedSecret& s_;
  };
  void* data_ = nullptr;
  size_t size_ = 0;
  mutable int readers_ = 0;
};

// Overwrites the string's whole buffer with zeros and empties it.
void WipeString(std::string& text);
// Overwrites n bytes with zeros (a compiler cannot leave it out).
void WipeBytes(void* bytes, size_t n);

}  // namespace platform
