/*
 * Keeps secret bytes in a sodium allocation that has no access rights except while a Reader
 * exists. Assign() copies the text in and closes the memory; Use() makes a Reader that opens it
 * for the length of one call. Copying, comparing and Reveal() all go through Use().
 */
#include "platform/system/GuardedSecret.h"

#include <sodium.h>

#include <cstring>
#include <new>

namespace platform {

GuardedSecret::GuardedSecret(const GuardedSecret& other) {
  other.Use([this](std::string_view t) { Assign(t); });
}

bool GuardedSecret::operator==(const GuardedSecret& other) const {
  return other.Use([this](std::string_view t) { return *this == t; });
}

std::string GuardedSecret::Reveal() const {
  return Use([](std::string_view t) { return std::string(t); });
}

GuardedSecret& GuardedSecret::operator=(const GuardedSecret& other) {
  // Without the self check, Assign() would free the bytes it is about to copy.
  if (this != &other) other.Use([this](std::string_view t) { Assign(t); });
  return *this;
}

GuardedSecret& GuardedSecret::operator=(GuardedSecret&& other) noexcept {
  if (this != &other) {
    Clear();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void GuardedSecret::Assign(std::string_view text) {
  Clear();
  // An empty secret has no allocation: data_ stays null and the Reader then changes no protection.
  if (text.empty()) return;
  if (sodium_init() < 0) throw std::bad_alloc();
  void* p = sodium_malloc(text.size());
  if (!p) throw std::bad_alloc();
  std::memcpy(p, text.data(), text.size());
  sodium_mprotect_noaccess(p);
  data_ = p;
  size_ = text.size();
}

void GuardedSecret::Clear() {
  if (data_) sodium_free(data_);  // wipes the bytes before it frees them
  data_ = nullptr;
  size_ = 0;
  readers_ = 0;
}

bool GuardedSecret::PrefixEquals(std::string_view other, size_t n) const {
  if (n > size_ || n > other.size()) return false;
  // Answered before Use(), as data_ may be null here.
  if (n == 0) return true;
  return Use([&](std::string_view mine) { return sodium_memcmp(mine.data(), other.data(), n) == 0; });
}

GuardedSecret::Reader::Reader(const GuardedSecret& s) : s_(s) {
  // Uses may nest: the count opens the memory for the first reader, and only the last one to go
  // closes it again.
  if (s_.data_ && s_.readers_++ == 0) sodium_mprotect_readonly(s_.data_);
}

GuardedSecret::Reader::~Reader() {
  if (s_.data_ && --s_.readers_ == 0) sodium_mprotect_noaccess(s_.data_);
}

void WipeBytes(void* bytes, size_t n) {
  if (bytes && n) sodium_memzero(bytes, n);
}

void WipeString(std::string& text) {
  // The whole buffer: bytes of an earlier, longer content may lie past the end.
  text.resize(text.capacity());
  WipeBytes(text.data(), text.size());
  text.clear();
}

}  // namespace platform
