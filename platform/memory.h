#pragma once
// Memory that a caller can see run out: the settings store, the outline, the
// matcher, the export, the text pane and the unpacked articles allocate
// through here, so that a test backend can refuse a block on demand.

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

// A block of size bytes, or nothing when memory has run out.
void* PlatformAllocate(std::size_t size);
void PlatformFree(void* block);

// An owned array of plain values (bytes, wide characters, table rows) in a
// block of PlatformAllocate, given back with PlatformFree. Move-only. It
// takes no pointer from elsewhere: the only way in is Allocate, so a block
// of new[] can never reach PlatformFree.
template <class T>
class PlatformArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  PlatformArray() = default;
  PlatformArray(std::nullptr_t) {}
  PlatformArray(PlatformArray&& other) noexcept : items_(std::exchange(other.items_, nullptr)) {}
  PlatformArray& operator=(PlatformArray&& other) noexcept {
    if (this != &other) {
      PlatformFree(items_);
      items_ = std::exchange(other.items_, nullptr);
    }
    return *this;
  }
  PlatformArray(const PlatformArray&) = delete;
  PlatformArray& operator=(const PlatformArray&) = delete;
  ~PlatformArray() { PlatformFree(items_); }

  // count values, all bytes zero; empty when memory has run out or the size
  // does not fit in a size_t.
  static PlatformArray Allocate(std::size_t count) {
    PlatformArray array;
    const std::size_t n = count == 0 ? 1 : count;
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) return array;
    array.items_ = static_cast<T*>(PlatformAllocate(n * sizeof(T)));
    if (array.items_) std::memset(static_cast<void*>(array.items_), 0, n * sizeof(T));
    return array;
  }

  T* get() const { return items_; }
  T& operator[](std::size_t i) const { return items_[i]; }
  explicit operator bool() const { return items_ != nullptr; }
  friend bool operator==(const PlatformArray& a, std::nullptr_t) { return a.items_ == nullptr; }
  // Gives the block back; the array is empty afterwards.
  void reset() { PlatformFree(std::exchange(items_, nullptr)); }

 private:
  T* items_ = nullptr;
};
