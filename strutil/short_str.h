// ShortStr: a text of at most Capacity single-byte characters, stored as a
// length byte followed by the characters, with no heap memory.
//
// Storing or appending past the capacity cuts the text there; nothing fails.
// ShortStr<> (capacity 255) is the general text; list rows and font names use
// smaller capacities (12, 16, 20). Positions are 0-based. Comparisons are
// byte by byte by unsigned value, a shorter prefix first.
#ifndef STRUTIL_SHORT_STR_H_
#define STRUTIL_SHORT_STR_H_

#include <algorithm>
#include <compare>
#include <cstring>
#include <string>
#include <string_view>

template <int Capacity = 255>
class ShortStr {
  static_assert(Capacity >= 1 && Capacity <= 255);

 public:
  static constexpr int kCapacity = Capacity;

  ShortStr() = default;
  // clang-format off
  ShortStr(std::string_view text) { Assign(text); }  // NOLINT: implicit by design
  ShortStr(const char* text) : ShortStr(std::string_view(text)) {}  // NOLINT
  ShortStr(const std::string& text) : ShortStr(std::string_view(text)) {}  // NOLINT
  template <int Other>
  ShortStr(const ShortStr<Other>& other) { Assign(other.view()); }  // NOLINT
  // clang-format on

  int size() const { return length_; }
  bool empty() const { return length_ == 0; }
  std::string_view view() const {
    // Told to the compiler, which cannot see it, so that copies between
    // capacities raise no false out-of-bounds warning.
    if (length_ > Capacity) __builtin_unreachable();
    return std::string_view(chars_, length_);
  }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT

  char operator[](int pos) const { return chars_[pos]; }
  char& operator[](int pos) { return chars_[pos]; }
  char front() const { return chars_[0]; }
  char back() const { return chars_[length_ - 1]; }

  void clear() { length_ = 0; }

  // Appends what fits; the rest is cut.
  void Append(char c) {
    if (length_ < Capacity) chars_[length_++] = c;
  }
  void Append(std::string_view text) {
    int n = std::min<int>(text.size(), Capacity - length_);
    if (n > 0) std::memcpy(chars_ + length_, text.data(), n);
    length_ += n;
  }

  // Puts c in front, dropping the last character when the text is full.
  void Prepend(char c) {
    int keep = std::min(int(length_), Capacity - 1);
    std::memmove(chars_ + 1, chars_, keep);
    chars_[0] = c;
    length_ = keep + 1;
  }

  // Removes count characters from pos (clipped to the text).
  void Erase(int pos, int count) {
    if (pos < 0 || pos >= length_ || count <= 0) return;
    count = std::min(count, length_ - pos);
    std::memmove(chars_ + pos, chars_ + pos + count, length_ - pos - count);
    length_ -= count;
  }

  // Takes the first length characters of chars (length <= Capacity) by
  // copying all Capacity bytes at once: a text built in registers goes in
  // as whole words, which a reader right after loads without waiting on
  // stores of single characters.
  void AssignWhole(const char (&chars)[Capacity], int length) {
    length_ = static_cast<unsigned char>(length);
    std::memcpy(chars_, chars, Capacity);
  }

  // Keeps the first n characters.
  void Truncate(int n) {
    if (n < length_) length_ = n < 0 ? 0 : n;
  }

 private:
  void Assign(std::string_view text) {
    length_ = static_cast<unsigned char>(std::min<size_t>(text.size(), Capacity));
    // An empty view may hold a null pointer, which memcpy must not get.
    if (length_ > 0) std::memcpy(chars_, text.data(), length_);
  }

  unsigned char length_ = 0;
  char chars_[Capacity];
};

template <int A, int B>
bool operator==(const ShortStr<A>& a, const ShortStr<B>& b) {
  return a.view() == b.view();
}
template <int A>
bool operator==(const ShortStr<A>& a, std::string_view b) {
  return a.view() == b;
}
// Byte order: char_traits<char> compares as unsigned char.
template <int A, int B>
std::strong_ordering operator<=>(const ShortStr<A>& a, const ShortStr<B>& b) {
  return a.view().compare(b.view()) <=> 0;
}

// Joins two texts; the result is cut at 255 characters.
template <int A, int B>
ShortStr<> operator+(const ShortStr<A>& a, const ShortStr<B>& b) {
  ShortStr<> joined = a;
  joined.Append(b.view());
  return joined;
}
template <int A>
ShortStr<> operator+(const ShortStr<A>& a, std::string_view b) {
  ShortStr<> joined = a;
  joined.Append(b);
  return joined;
}
template <int A>
ShortStr<> operator+(const ShortStr<A>& a, const char* b) {
  return a + std::string_view(b);
}
template <int A>
ShortStr<> operator+(std::string_view a, const ShortStr<A>& b) {
  ShortStr<> joined = a;
  joined.Append(b.view());
  return joined;
}
template <int A>
ShortStr<> operator+(const char* a, const ShortStr<A>& b) {
  return std::string_view(a) + b;
}
template <int A>
ShortStr<> operator+(const ShortStr<A>& a, char c) {
  ShortStr<> joined = a;
  joined.Append(c);
  return joined;
}

#endif  // STRUTIL_SHORT_STR_H_
