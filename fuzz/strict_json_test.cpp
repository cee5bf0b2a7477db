// The fuzz targets' checker of strict JSON and UTF-8: texts it must take, and texts it must
// refuse with the fault it names.
#include "fuzz/strict_json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fuzzing::IsUtf8;
using fuzzing::kMostJsonDepth;
using fuzzing::StrictJsonFault;

TEST(StrictJson, TakesWhatTheGrammarAllows) {
  const char* const texts[] = {
      "0",
      "-0",
      "-12.5e+3",
      "1E-2",
      "10",
      "true",
      "false",
      "null",
      R"("")",
      R"("\" \\ \/ \b \f \n \r \t \u003c \u00e9 \ud83d\ude00")",
      "\"\xD0\xBA\xD0\xBE\xD1\x82 \xF0\x9F\x98\x80\"",
      R"({"offset":3,"text":"a","entries":[{"entry":"b","rules":[12,7]}]})",
      " [ 1 ,\t{ } ,\r\n[ ] ] ",
      R"({"a":1,"b":{"a":2}})",
  };
  for (const char* text : texts) EXPECT_EQ(StrictJsonFault(text), "") << text;
}

TEST(StrictJson, RefusesTheRestAndSaysWhere) {
  struct Case {
    std::string text, fault;
  };
  const Case cases[] = {
      {"", "no value at byte 0"},
      {"01", "a number with a leading zero at byte 1"},
      {"1.", "no digits after a decimal point at byte 2"},
      {"1e", "no digits in an exponent at byte 2"},
      {"+1", "no value at byte 0"},
      {".5", "no value at byte 0"},
      {"tru", "an unknown word at byte 0"},
      {"[1,]", "no value at byte 3"},
      {"[1 2]", "an array not closed at byte 3"},
      {R"({"a":1,})", "no name at byte 7"},
      {R"({"a" 1})", "no colon after a name at byte 5"},
      {R"({"a":1,"a":2})", "a name given twice at byte 10"},
      {R"({"a":1,"\u0061":2})", "a name given twice at byte 15"},
      {"{1:2}", "no name at byte 1"},
      {R"("a)", "a string not closed at byte 2"},
      {"\"a\tb\"", "a control character in a string at byte 2"},
      {R"("\x")", "an unknown escape at byte 2"},
      {R"("\u00g0")", "a \\u escape that is not hex at byte 5"},
      {R"("\u00)", "a \\u escape cut short at byte 5"},
      {R"("\ud83d")", "an escaped first half without a second at byte 7"},
      {R"("\ud83d\u0041")", "an escaped first half without a second at byte 13"},
      {R"("\ude00")", "an escaped second half without a first at byte 7"},
      {"\"\xC0\xAF\"", "a string that is not UTF-8 at byte 1"},
      {"\"\xED\xA0\x80\"", "a string that is not UTF-8 at byte 1"},
      {"\"\xFF\"", "a string that is not UTF-8 at byte 1"},
      {"1 2", "bytes after the value at byte 2"},
      {"{}}", "bytes after the value at byte 2"},
      {std::string(kMostJsonDepth + 1, '['), "arrays and objects too deep at byte 64"},
  };
  for (const Case& c : cases) EXPECT_EQ(StrictJsonFault(c.text), c.fault) << c.text;
}

TEST(StrictJson, TakesArraysAsDeepAsItsBudget) {
  const std::string deepest = std::string(kMostJsonDepth, '[') + std::string(kMostJsonDepth, ']');
  EXPECT_EQ(StrictJsonFault(deepest), "");
}

TEST(Utf8, TakesShortestFormsUpToTheLastCharacterOnly) {
  struct Case {
    const char* bytes;
    bool utf8;
  };
  const Case cases[] = {
      {"", true},
      {"abc", true},
      {"\xD0\xB0\xD1\x91", true},   // а ё
      {"\xE2\x82\xAC", true},       // €
      {"\xED\x9F\xBF", true},       // U+D7FF, the last before the surrogates
      {"\xEE\x80\x80", true},       // U+E000, the first after them
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\x80", false},              // a continuation byte alone
      {"\xC1\xBF", false},          // an overlong two-byte form
      {"\xE0\x9F\xBF", false},      // an overlong three-byte form
      {"\xF0\x8F\xBF\xBF", false},  // an overlong four-byte form
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xF5\x80\x80\x80", false},  // a lead byte no character has
      {"\xD0", false},              // cut short
      {"\xE2\x82", false},          // cut short
      {"\xE2\x28\xA1", false},      // a second byte that continues nothing
  };
  for (const Case& c : cases) EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << c.bytes;
}

}  // namespace
