// Which encoding a text plainly is in, told from its first bytes, for a remark to a user who
// reads it in another: the text itself is read as the user says.
#pragma once

#include <optional>
#include <string_view>

#include "common/text_encoding.h"

namespace analyzer {

// UTF-8 for bytes that are well-formed UTF-8 throughout (a character cut by their end aside) with
// Russian letters among them; else CP866, CP1251 or KOI8-R where the bytes read as Russian text
// in it by far more likely than in every other of those and ISO-8859-5, by the frequencies of
// the letters their bytes stand for; none where no encoding is plain, or ISO-8859-5 is the most
// likely (it stands among them so that its texts are taken for no other).
std::optional<common::TextEncoding> PlainEncodingOf(std::string_view bytes);

}  // namespace analyzer
