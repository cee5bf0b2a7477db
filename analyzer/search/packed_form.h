// A word form packed into machine words: its ten signature positions and the eight bytes at
// each end of its word, so that filters and hashes read them with a few loads.
#pragma once

#include <cstdint>

#include "analyzer/text/word_form.h"

namespace analyzer {

inline constexpr int kPackedEndBytes = 8;

struct PackedForm {
  uint64_t signatureLow;   // positions 1 to 8, position 1 in the lowest byte
  uint16_t signatureHigh;  // positions 9 and 10
  uint64_t head;           // word bytes 1 to 8, the first in the lowest byte; zero past the end
  uint64_t tail;           // the last eight word bytes, the last in the lowest byte
  int length;
};

PackedForm PackForm(const WordForm& form);

// The packed ends of a word of `length` bytes at `bytes`, from which eight bytes may be read
// whatever the length: head and tail as PackForm gives them.
void PackWordEnds(const char* bytes, int length, uint64_t& head, uint64_t& tail);

// The ten positions of a signature, a position past its end read as ".".
void PackSignature(const Signature& signature, uint64_t& low, uint16_t& high);

}  // namespace analyzer
