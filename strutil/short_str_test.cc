/*
 * Checks ShortStr at its edges: cutting at the capacity, copies between capacities, empty and null
 * views, byte order, embedded zeros, and edits that reach outside the text.
 */
#include "strutil/short_str.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShortStrTest, StoringCutsAtCapacity) {
  ShortStr<12> name("LONGFILENAME.TXT");
  EXPECT_EQ(name, "LONGFILENAME");
  EXPECT_EQ(name.size(), 12);

  ShortStr<> general(std::string(300, 'x'));
  EXPECT_EQ(general.size(), 255);

  ShortStr<4> small = "ab";
  // Only 4 - 2 = 2 of the four characters fit.
  small.Append("cdef");
  EXPECT_EQ(small, "abcd");
  small.Append('z');
  EXPECT_EQ(small, "abcd");
}

TEST(ShortStrTest, ConvertsBetweenCapacities) {
  ShortStr<> wide = "0123456789ABCDEFGHIJ";
  ShortStr<16> info = wide;
  EXPECT_EQ(info, "0123456789ABCDEF");
  // Widening restores nothing: the characters cut at 16 are gone.
  ShortStr<20> font = info;
  EXPECT_EQ(font, "0123456789ABCDEF");
  ShortStr<> back = font;
  EXPECT_EQ(back, info);
  EXPECT_TRUE(ShortStr<12>() == ShortStr<>(""));
}

TEST(ShortStrTest, TakesEmptyViewsAndHostStrings) {
  // A default view holds a null pointer; the length checks in Assign and Append keep it from
  // memcpy.
  ShortStr<> empty{std::string_view()};
  EXPECT_TRUE(empty.empty());
  empty.Append(std::string_view());
  EXPECT_TRUE(empty.empty());

  std::string host = "readme.txt";
  ShortStr<12> name = host;
  EXPECT_EQ(name, "readme.txt");
}

TEST(ShortStrTest, JoiningCutsAt255) {
  ShortStr<> a(std::string(200, 'a'));
  ShortStr<> b(std::string(100, 'b'));
  ShortStr<> joined = a + b;
  EXPECT_EQ(joined.size(), 255);
  // From position 195 stand the last 5 of a, then the 255 - 200 = 55 characters of b that fit.
  EXPECT_EQ(joined.view().substr(195), std::string(5, 'a') + std::string(55, 'b'));
  EXPECT_EQ((joined + 'c').size(), 255);
  EXPECT_EQ(("x" + ShortStr<12>("y") + "z" + '!'), "xyz!");
  ShortStr<12> small = "AB";
  EXPECT_EQ(small + std::string_view("CD"), "ABCD");
  EXPECT_EQ(std::string_view("12") + small, "12AB");
}

TEST(ShortStrTest, ComparesBytesUnsigned) {
  ShortStr<> plain = "z";
  ShortStr<> high = "\x80";
  ShortStr<> highest = "\xff";
  // As signed char, 0x80 would be -128 and come before "z"; unsigned it is 128 against 122.
  EXPECT_LT(plain, high);
  EXPECT_LT(high, highest);
  EXPECT_LT(ShortStr<>("ab"), ShortStr<>("abc"));
  EXPECT_LT(ShortStr<>(""), ShortStr<>("\x01"));
  EXPECT_LT(ShortStr<12>("A"), ShortStr<>("B"));
  EXPECT_EQ(ShortStr<>("ab") <=> ShortStr<16>("ab"), std::strong_ordering::equal);
}

TEST(ShortStrTest, HoldsEveryByteIncludingZero) {
  // The view carries the length 3; built from a plain const char*, the text would end at the zero
  // byte.
  ShortStr<> text(std::string_view("a\0b", 3));
  EXPECT_EQ(text.size(), 3);
  EXPECT_EQ(text[1], '\0');
  EXPECT_EQ(text.str(), std::string("a\0b", 3));
}

TEST(ShortStrTest, EditsStayInsideTheText) {
  ShortStr<4> text = "abcd";
  // The text is full, so Prepend keeps 4 - 1 = 3 characters and "d" drops out.
  text.Prepend('z');
  EXPECT_EQ(text, "zabc");

  ShortStr<> word = "abcdef";
  word.Erase(1, 2);
  EXPECT_EQ(word, "adef");
  // The count is clipped to the 4 - 2 = 2 characters left.
  word.Erase(2, 100);
  EXPECT_EQ(word, "ad");
  // A position outside the text leaves it unchanged.
  word.Erase(5, 1);
  word.Erase(-1, 1);
  EXPECT_EQ(word, "ad");
  // Truncate cannot lengthen a text, and a negative length counts as 0.
  word.Truncate(5);
  EXPECT_EQ(word, "ad");
  word.Truncate(-2);
  EXPECT_TRUE(word.empty());
}

}  // namespace
