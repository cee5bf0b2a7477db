// The checks the fuzz targets hold the outputs' text to: well-formed UTF-8, and strict JSON.
//
// Well-formed UTF-8 is each character in its shortest form, no surrogate (U+D800 to U+DFFF) and
// nothing above U+10FFFF. Strict JSON is one value as RFC 8259 writes its grammar, with blanks
// (space, tab, LF, CR) only between tokens and nothing after the value, and beyond the grammar:
// every string well-formed UTF-8 (an escaped surrogate only as the first half of a pair whose
// second half follows it escaped), no name twice in one object, and at most kMostJsonDepth arrays
// and objects inside each other, so that no text can take the checker deeper than that.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

namespace fuzzing {

inline constexpr int kMostJsonDepth = 64;

// The length of the well-formed UTF-8 character that `bytes` begins with, or 0 where none does.
inline size_t Utf8CharacterLength(std::string_view bytes) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.empty()) return 0;
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  // The range of the second byte is narrower where the lead byte alone would allow a longer form
  // than needed, a surrogate or a character past U+10FFFF.
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length || at(1) < low || at(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  }
  return length;
}

inline bool IsUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t length = Utf8CharacterLength(bytes);
    if (length == 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

// A recursive-descent reading of one JSON text; each part returns false at the first fault, which
// it names with its place.
class StrictJsonReader {
 public:
  explicit StrictJsonReader(std::string_view text) : text_(text) {}

  // Empty when the text is strict JSON; else the first fault and the byte it stands at.
  std::string Fault() {
    if (!ReadValue(0)) return fault_;
    SkipBlanks();
    if (!AtEnd()) Fail("bytes after the value");
    return fault_;
  }

 private:
  bool Fail(const char* what) {
    if (fault_.empty()) fault_ = std::string(what) + " at byte " + std::to_string(at_);
    return false;
  }
  bool AtEnd() const { return at_ == text_.size(); }
  char Next() const { return text_[at_]; }
  bool Take(char expected) {
    if (AtEnd() || Next() != expected) return false;
    ++at_;
    return true;
  }
  void SkipBlanks() {
    while (!AtEnd() && (Next() == ' ' || Next() == '\t' || Next() == '\n' || Next() == '\r')) ++at_;
  }
  bool TakeWord(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return Fail("an unknown word");
    at_ += word.size();
    return true;
  }

  bool ReadValue(int depth) {
    SkipBlanks();
    if (AtEnd()) return Fail("no value");
    switch (Next()) {
      case '{':
        return ReadObject(depth + 1);
      case '[':
        return ReadArray(depth + 1);
      case '"': {
        std::string unused;
        return ReadString(unused);
      }
      case 't':
        return TakeWord("true");
      case 'f':
        return TakeWord("false");
      case 'n':
        return TakeWord("null");
      default:
        return ReadNumber();
    }
  }

  bool ReadObject(int depth) {
    if (depth > kMostJsonDepth) return Fail("arrays and objects too deep");
    ++at_;
    SkipBlanks();
    if (Take('}')) return true;
    std::set<std::string> names;
    do {
      SkipBlanks();
      std::string name;
      if (AtEnd() || Next() != '"') return Fail("no name");
      if (!ReadString(name)) return false;
      if (!names.insert(name).second) return Fail("a name given twice");
      SkipBlanks();
      if (!Take(':')) return Fail("no colon after a name");
      if (!ReadValue(depth)) return false;
      SkipBlanks();
    } while (Take(','));
    return Take('}') || Fail("an object not closed");
  }

  bool ReadArray(int depth) {
    if (depth > kMostJsonDepth) return Fail("arrays and objects too deep");
    ++at_;
    SkipBlanks();
    if (Take(']')) return true;
    do {
      if (!ReadValue(depth)) return false;
      SkipBlanks();
    } while (Take(','));
    return Take(']') || Fail("an array not closed");
  }

  bool TakeDigits() {
    const size_t from = at_;
    while (!AtEnd() && Next() >= '0' && Next() <= '9') ++at_;
    return at_ > from;
  }
  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  bool ReadNumber() {
    Take('-');
    if (Take('0')) {
      if (!AtEnd() && Next() >= '0' && Next() <= '9') return Fail("a number with a leading zero");
    } else if (!TakeDigits()) {
      return Fail("no value");
    }
    if (Take('.') && !TakeDigits()) return Fail("no digits after a decimal point");
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (!TakeDigits()) return Fail("no digits in an exponent");
    }
    return true;
  }

  // Four hex digits after \u.
  bool ReadHex(unsigned& unit) {
    unit = 0;
    for (int i = 0; i < 4; ++i, ++at_) {
      if (AtEnd()) return Fail("a \\u escape cut short");
      const char c = Next();
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return Fail("a \\u escape that is not hex");
      unit = unit * 16 + static_cast<unsigned>(digit);
    }
    return true;
  }
  // After \u: a character, or a surrogate pair; its UTF-8 goes to `into`.
  bool ReadEscapedCharacter(std::string& into) {
    unsigned unit = 0;
    if (!ReadHex(unit)) return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return Fail("an escaped second half without a first");
    unsigned code = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      unsigned second = 0;
      if (!Take('\\') || !Take('u')) return Fail("an escaped first half without a second");
      if (!ReadHex(second)) return false;
      if (second < 0xDC00 || second > 0xDFFF) return Fail("an escaped first half without a second");
      code = 0x10000 + ((unit - 0xD800) << 10) + (second - 0xDC00);
    }
    AppendUtf8(code, into);
    return true;
  }
  static void AppendUtf8(unsigned code, std::string& into) {
    const auto put = [&](unsigned byte) { into.push_back(static_cast<char>(byte)); };
    if (code < 0x80) {
      put(code);
    } else if (code < 0x800) {
      put(0xC0 | code >> 6);
      put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      put(0xE0 | code >> 12);
      put(0x80 | (code >> 6 & 0x3F));
      put(0x80 | (code & 0x3F));
    } else {
      put(0xF0 | code >> 18);
      put(0x80 | (code >> 12 & 0x3F));
      put(0x80 | (code >> 6 & 0x3F));
      put(0x80 | (code & 0x3F));
    }
  }
  // The escape that starts here, undone into `into`.
  bool ReadEscape(std::string& into) {
    ++at_;
    if (AtEnd()) return Fail("a string not closed");
    if (Take('u')) return ReadEscapedCharacter(into);
    constexpr std::string_view kEscapes = "\"\\/bfnrt", kMeanings = "\"\\/\b\f\n\r\t";
    const size_t which = kEscapes.find(Next());
    if (which == std::string_view::npos) return Fail("an unknown escape");
    into.push_back(kMeanings[which]);
    ++at_;
    return true;
  }
  // The string that starts here, its characters (escapes undone) into `into`.
  bool ReadString(std::string& into) {
    ++at_;
    while (true) {
      if (AtEnd()) return Fail("a string not closed");
      const unsigned char c = static_cast<unsigned char>(Next());
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return Fail("a control character in a string");
      if (c == '\\') {
        if (!ReadEscape(into)) return false;
        continue;
      }
      const size_t length = Utf8CharacterLength(text_.substr(at_));
      if (length == 0) return Fail("a string that is not UTF-8");
      into.append(text_.substr(at_, length));
      at_ += length;
    }
  }

  const std::string_view text_;
  size_t at_ = 0;
  std::string fault_;
};

// Empty when `text` is strict JSON; else its first fault and where it stands.
inline std::string StrictJsonFault(std::string_view text) {
  return StrictJsonReader(text).Fault();
}

}  // namespace fuzzing
