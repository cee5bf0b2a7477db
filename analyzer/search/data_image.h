// The prepared data: one file, the image, that holds the search tables of a dictionary and a
// rule book in the form the search reads them, so that a run maps it and reads them in place
// instead of reading, sorting and indexing the two files. It holds the lexicon in its sorted
// order (entries with their words, classes, notes and lines, and their slots), the entry index,
// the rule book with its planned fields and the rule index, and the lines the data files got on
// standard error when it was prepared, which every run that uses it tells again.
//
// The format, version 1. Every field has a fixed width and is little-endian; offsets count the
// bytes from the image's start.
//
//   offset  bytes  field
//   0       8      "CPTIMAGE"
//   8       4      the format version: 1
//   12      4      the number of sections: 12
//   16      32     the version of the analyzer that prepared it, in ASCII, zero bytes after it
//   48      8      the image's size in bytes
//   56      8      the checksum of every byte from offset 64 to the end (ImageChecksum)
//   64      192    the directory: for each section in the order below, its offset (8 bytes), the
//                  number of its elements (4) and the bytes of one (4)
//   256            the sections, each at the first multiple of 64 after the end of the one
//                  before (the first at 256, so that the big arrays lie on cache lines); the
//                  image ends at the first multiple of 64 after the last, zero bytes between
//
// The sections and their elements (a bounded string is its length in one byte, then its bytes,
// as many as it may hold; bytes past the length are never read):
//
//   0  entries   64 bytes: the word (0, 1 + 25 bytes), the class letter (26), the note (27,
//                1 + 25 bytes), zero (53, 3 bytes), the line of the dictionary (56, int64);
//                entry 0 all zero, then the entries in the order of the dictionary file
//   1  slots     int32: the entry in each slot of the sorted order, slot 0 holding 0
//   2  buckets   uint64: the entry index's buckets (EntryIndex::Tables), a power of two
//   3  filter    uint64: the entry index's filter, a power of two
//   4  rules     104 bytes: the input signature (0, 1 + 12 bytes), the output signature (13),
//                the input pattern (26, 1 + 25 bytes), the output pattern (52), the procedure
//                (78, 1 + 10 bytes), then as PlanRule works them out: the output uses slots
//                (89, 0 or 1), the procedure is known (90, 0 or 1), zero (91), the input
//                pattern's stars (92, int32), its lone star (96), the output's star (100);
//                rule 0 all zero, then the rules in the order of the rules file
//   5  rule filters  120 bytes, one a rule as the rule index makes it: the signature's first
//                eight positions and their mask (0, 8), the word's head and its mask (16, 24),
//                its tail and its mask (32, 40) (uint64 each), the signature's last two positions
//                and their mask (48, 50, uint16), the least and the most length (52, 56, int32),
//                the far anchors' count (60, int32) and 25 anchors (64, a position as int8 and a
//                byte each), zero (114, 6 bytes)
//   6  groups    uint16, 256: the rule index's group of each class letter
//   7  roots     uint32: each group's root node
//   8  nodes     8 bytes: the start and the count of a node's rules in the pool (uint32 each)
//   9  pool      int32: the nodes' rules, each node's in book order
//   10 edges     16 bytes: a trie edge's key (uint64, 0 for an empty slot), the node it leads to
//                (uint32), zero (uint32); a power of two
//   11 remarks   bytes: records, one after the other, of a moment (uint32: 0 with the remarks on
//                the inputs, 1 once the dictionary is read, 2 once the rules are read), a
//                length (uint32) and the line's bytes
//
// Any change to the form of the tables or to how the search reads them (the entry index's hash,
// the rule index's trie) takes a new format version. An image is read only by the analyzer of
// the version that prepared it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/data/data_load.h"
#include "analyzer/data/segments.h"
#include "analyzer/search/search_setup.h"
#include "common/byte_stream.h"
#include "common/files.h"

namespace analyzer {

// A line a run tells on standard error about a data file, beside what it reads of it, as the
// line stands after the program's name; and when it tells it: among the remarks on the inputs
// (before the text's), or once the dictionary or the rules are read.
struct DataRemark {
  enum class Moment : uint32_t { kWithTheInputs, kDictionaryRead, kRulesRead };
  Moment moment;
  std::string line;

  bool operator==(const DataRemark&) const = default;
};
using DataRemarks = std::vector<DataRemark>;

// Writes the image of the tables, which a load made over its lexicon and book, with the remarks
// the data files got: made whole in memory first, and handed to the sink in one piece.
void WriteDataImage(const SearchTables& tables, const DataRemarks& remarks,
                    common::ByteSink& image);

// The checksum of an image's bytes from offset 64: eight lanes of 64-bit words, each word taken
// into its lane by a step that no other word can undo (so a change to one word always shows),
// the lanes and the count of bytes mixed into one at the end.
uint64_t ImageChecksum(std::string_view bytes);

// What is wrong with bytes that lie at a multiple of 64 as an image this analyzer reads, in a
// clause that follows the image's name ("damaged: its checksum does not match its bytes"), or
// empty when they are a whole and sound image: its header, its version and the analyzer's, its
// size, its checksum, every section where it belongs and within the image, and its tables as the
// search assumes them (every index within its table, every bounded string within its capacity,
// the rules planned as the rule book plans them, the rule filters as the rule index makes them,
// the probed tables with an empty slot and no more than kMostFilledInARow filled in a row, which
// only a dictionary made to collide could pass), and the remarks without control characters.
// Reads every byte once, and the tables once more.
std::string ImageFlaw(std::string_view bytes);

// The data of a run read in place from an image: the lexicon (with hit counters of its own), the
// rule book, their search tables and the remarks the data files got.
struct ImageData {
  LoadedData loaded;
  std::unique_ptr<SearchTables> tables;
  DataRemarks remarks;
};

// Checks an image whole, and reads its tables in place from bytes that lie at a multiple of 64
// and outlive what it gives. Bytes with an ImageFlaw stop with "<name>: ne obraz dannyh !!!" and,
// on standard error, "<name>: <the flaw>; prepare it again with --prepare". Memory that cannot
// hold the hit counters is the fatal stop 203 at the image's segment.
ImageData ReadDataImage(std::string_view bytes, std::string_view name);

// An image file opened, mapped read-only and read in place, for as long as this lives.
struct MappedImage {
  common::InFile file{kImageSegment};
  ImageData data;
};

// The image at path, opened and mapped (a failure is the fatal stop of the open or the read at
// the image's segment), then checked and read as ReadDataImage does.
std::unique_ptr<MappedImage> OpenDataImage(std::string_view path);

}  // namespace analyzer
