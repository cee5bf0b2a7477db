// The image of the data: the tables of a load, read in place; the same bytes for the same data;
// and every kind of damage, and every table that a hostile image could make wrong behind a right
// checksum, stopping with the image's message and status 1.
#include "analyzer/search/data_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analyzer/search/open_addressing.h"
#include "common/stops.h"
#include "reference/memory_job.h"
#include "tests/support/cp866.h"
#include "tests/support/run_program.h"
#include "tests/support/stops_caught.h"

namespace {

using testing_support::Cp866;

const std::string kDictionary =
    Cp866("кот s cat\r\nдом s house\r\nдом s home\r\nёлка s fir\r\nа x and\r\n\x1aкит s whale\r\n");
const std::string kRules = Cp866(
    "x......... *ы s......... * .\r\nx......... *ом s......... * .\r\n"
    "x......... 1о2 s......... 1а2 .\r\ns......... *ка p......... *ки .\r\n");

constexpr std::string_view kDamaged = "damaged: its checksum does not match its bytes";

// An image of small data files, prepared as the program prepares it.
std::string SmallImage(const std::string& dictionary = kDictionary,
                       const std::string& rules = kRules) {
  const analyzer::MemoryOutcome prepared =
      analyzer::PrepareInMemory({.dictionary = dictionary, .rules = rules, .text = {}}, {});
  EXPECT_EQ(prepared.status, 0) << prepared.console;
  return prepared.image;
}

// The sections in the order of the directory, as the format has them.
enum Section {
  kEntries,
  kSlots,
  kBuckets,
  kFilter,
  kRuleSlots,
  kRuleFilters,
  kGroups,
  kRoots,
  kNodes,
  kPool,
  kEdges,
  kRemarks
};

template <typename T>
T FieldAt(const std::string& image, size_t offset) {
  T value;
  std::memcpy(&value, image.data() + offset, sizeof value);
  return value;
}
template <typename T>
void SetField(std::string& image, size_t offset, T value) {
  std::memcpy(image.data() + offset, &value, sizeof value);
}

// Where a section lies and how many elements it holds.
size_t OffsetOf(const std::string& image, Section section) {
  return FieldAt<uint64_t>(image, 64 + 16 * section);
}
uint32_t CountOf(const std::string& image, Section section) {
  return FieldAt<uint32_t>(image, 64 + 16 * section + 8);
}

// The checksum made right again, as a hostile image would have it.
void Resum(std::string& image) {
  SetField(image, 56, analyzer::ImageChecksum(image));
}

// What reading the image says is wrong with it; it must stop with the image's message, status 1,
// and on standard error the flaw and the remedy.
std::string FlawOf(const std::string& image) {
  const analyzer::AlignedBytes bytes(image);
  try {
    analyzer::ReadDataImage(bytes.View(), "ru.img");
  } catch (const common::Stop& stop) {
    EXPECT_FALSE(stop.IsFatal());
    EXPECT_EQ(stop.status, common::kFailureStatus);
    EXPECT_EQ(stop.message, "ru.img: ne obraz dannyh !!!");
    constexpr std::string_view kRemedy = "; prepare it again with --prepare";
    EXPECT_TRUE(stop.explanation.starts_with("ru.img: ") && stop.explanation.ends_with(kRemedy))
        << stop.explanation;
    EXPECT_EQ(analyzer::ImageFlaw(bytes.View()),
              stop.explanation.substr(8, stop.explanation.size() - 8 - kRemedy.size()));
    return analyzer::ImageFlaw(bytes.View());
  }
  return "";
}

TEST(DataImage, HoldsTheTablesOfTheLoadReadInPlace) {
  const analyzer::AlignedBytes image(SmallImage());
  const analyzer::ImageData data = analyzer::ReadDataImage(image.View(), "ru.img");
  const analyzer::Lexicon& lexicon = *data.loaded.lexicon;
  ASSERT_EQ(lexicon.Count(), 5);
  const auto inImage = [&](const void* table) {
    return table >= image.View().data() && table < image.View().data() + image.View().size();
  };
  EXPECT_TRUE(inImage(lexicon.entries.data()) && inImage(lexicon.bySlot.data()) &&
              inImage(data.loaded.book->rules.data()));
  EXPECT_TRUE(lexicon.readEntries.empty() && data.loaded.book->readRules.empty());
  EXPECT_EQ(std::vector<int64_t>(lexicon.hits.begin(), lexicon.hits.end()),
            std::vector<int64_t>(6, 0));
  // Slots by word, the two entries of дом in the order the exchange sort leaves them: the later
  // one first.
  std::vector<std::string> sorted;
  for (int slot = 1; slot <= lexicon.Count(); ++slot) {
    const analyzer::LexEntry& entry = lexicon.InSlot(slot);
    sorted.push_back(std::string(entry.word.View()) + " " + std::string(entry.note.View()) + " " +
                     std::to_string(entry.lineNumber));
  }
  EXPECT_EQ(sorted,
            (std::vector<std::string>{Cp866("а and 5"), Cp866("дом home 3"), Cp866("дом house 2"),
                                      Cp866("кот cat 1"), Cp866("ёлка fir 4")}));
  EXPECT_EQ(data.loaded.book->Count(), 4);
  EXPECT_EQ(data.loaded.book->rules[3].inPattern.View(), Cp866("1о2"));
  analyzer::PackedForm packed;
  const analyzer::WordForm home = {analyzer::FormWord(Cp866("дом")), analyzer::Signature("s")};
  packed = analyzer::PackForm(home);
  EXPECT_EQ(data.tables->Find(home, packed), 3) << "the entry in the lower slot";
  EXPECT_EQ(data.remarks,
            (analyzer::DataRemarks{{analyzer::DataRemark::Moment::kDictionaryRead,
                                    "slovarh.txt: reading stopped after line 5 at an end-of-file "
                                    "byte (0x1A), which more than line ends follow; remove the "
                                    "byte to read them"}}));
}

TEST(DataImage, TheSameDataMakeTheSameBytes) {
  const std::string image = SmallImage();
  EXPECT_TRUE(SmallImage() == image);
  EXPECT_FALSE(SmallImage(kDictionary, kRules + Cp866("x......... *ах s......... * .\r\n")) ==
               image);
  EXPECT_EQ(image.size() % 64, 0u);
  for (int section = kEntries; section <= kRemarks; ++section) {
    EXPECT_EQ(OffsetOf(image, static_cast<Section>(section)) % 64, 0u) << section;
  }
}

// Damage of every kind, hundreds of cases from a small real image: each stops with the flaw it
// is, and a damaged byte anywhere is told as damage.
TEST(DataImage, EveryDamageStopsWithItsMessage) {
  const std::string image = SmallImage();
  const std::string other = SmallImage(Cp866("кит s whale\r\n"), kRules);
  const std::string size = std::to_string(image.size());
  int cases = 0;
  const auto expect = [&](const std::string& damaged, std::string_view flaw,
                          const std::string& what) {
    ++cases;
    EXPECT_EQ(FlawOf(damaged), flaw) << what;
  };
  // A bit flipped in every byte: the header's fields are each checked, the rest summed.
  for (size_t at = 0; at < image.size(); ++at) {
    std::string flipped = image;
    flipped[at] = static_cast<char>(flipped[at] ^ (1 << (at % 8)));
    const std::string flaw = FlawOf(flipped);
    ++cases;
    if (at >= 64) {
      EXPECT_EQ(flaw, kDamaged) << "a bit flipped at " << at;
    } else {
      EXPECT_NE(flaw, "") << "a bit flipped at " << at;
    }
  }
  // Runs of zeros where the bytes were not all zero.
  for (const size_t length : {1, 8, 64, 300}) {
    for (size_t at = 64; at + length <= image.size(); at += 61) {
      std::string zeroed = image;
      std::fill_n(zeroed.begin() + static_cast<ptrdiff_t>(at), length, '\0');
      if (zeroed != image) expect(zeroed, kDamaged, "zeros at " + std::to_string(at));
    }
  }
  // Cut at every length.
  for (size_t length = 0; length < image.size(); ++length) {
    const std::string cut = image.substr(0, length);
    expect(cut,
           length < 256
               ? std::to_string(length) + " bytes, too short for an image of the data"
               : "cut short: " + std::to_string(length) + " bytes where its header says " + size,
           "cut at " + std::to_string(length));
  }
  // Grown by a byte, a line, a block, as zeros or as more of itself.
  for (const std::string& more : {std::string(1, '\0'), std::string(64, '\0'), image}) {
    expect(image + more,
           "grown: " + std::to_string(image.size() + more.size()) +
               " bytes where its header says " + size,
           "grown by " + std::to_string(more.size()));
  }
  // Headers and directories swapped between two images, and blocks swapped inside one.
  std::string otherHeader = other.substr(0, 64) + image.substr(64);
  SetField<uint64_t>(otherHeader, 48, image.size());
  expect(otherHeader, kDamaged, "another image's checksum");
  expect(image.substr(0, 64) + other.substr(64, 192) + image.substr(256), kDamaged,
         "another image's directory");
  for (size_t first = 256; first + 128 <= image.size(); first += 192) {
    std::string swapped = image;
    std::swap_ranges(swapped.begin() + static_cast<ptrdiff_t>(first),
                     swapped.begin() + static_cast<ptrdiff_t>(first + 64),
                     swapped.begin() + static_cast<ptrdiff_t>(first + 64));
    if (swapped != image) expect(swapped, kDamaged, "blocks swapped at " + std::to_string(first));
  }
  // Foreign files, and images of another version.
  expect(kDictionary, "not an image of the analyzer's data: it does not begin as one", "a text");
  expect(
      "\x7f"
      "ELF" +
          std::string(300, '\2'),
      "not an image of the analyzer's data: it does not begin as one", "a program");
  expect(std::string(image.size(), '\0'),
         "not an image of the analyzer's data: it does not begin as one", "zeros");
  std::string format = image;
  SetField<uint32_t>(format, 8, 2);
  expect(format, "an image of format version 2, where this analyzer reads version 1",
         "another format");
  std::string version = image;
  std::memcpy(version.data() + 16, "0.9.1\0", 6);
  expect(version, "prepared by analyzer 0.9.1, not by this analyzer " CP_TOOLS_VERSION,
         "another analyzer");
  std::string sections = image;
  SetField<uint32_t>(sections, 12, 11);
  expect(sections, "its header counts sections it may not hold", "eleven sections");
  EXPECT_GT(cases, 2000);
}

// Tables a hostile image could hold with its checksum made right: each is found and told, so
// that the search never reads outside them nor probes without end.
TEST(DataImage, HostileTablesBehindARightChecksumStop) {
  const std::string image = SmallImage();
  const size_t entries = OffsetOf(image, kEntries);
  const size_t rules = OffsetOf(image, kRuleSlots);
  const size_t buckets = OffsetOf(image, kBuckets);
  const size_t edges = OffsetOf(image, kEdges);
  const auto bucketCount = CountOf(image, kBuckets);
  struct Case {
    const char* name;
    std::function<void(std::string&)> edit;
    std::string flaw;
  };
  const Case cases[] = {
      {"the entries a block later",
       [&](std::string& i) { SetField<uint64_t>(i, 64, entries + 64); },
       "its section of the entries does not stand where it belongs"},
      {"the slots of another size",
       [&](std::string& i) { SetField<uint32_t>(i, 64 + 16 * kSlots + 12, 8); },
       "its section of the slots does not stand where it belongs"},
      {"more remarks than the image holds",
       [&](std::string& i) { SetField<uint32_t>(i, 64 + 16 * kRemarks + 8, 1u << 30); },
       "its section of the remarks does not stand where it belongs"},
      {"a word longer than 25", [&](std::string& i) { i[entries + 64 * 2] = 26; },
       "an entry holds a word or a note longer than it may be, or a line not above the one before"},
      {"a note of 255", [&](std::string& i) { i[entries + 64 * 5 + 27] = '\xff'; },
       "an entry holds a word or a note longer than it may be, or a line not above the one before"},
      {"a line before the one above it",
       [&](std::string& i) { SetField<int64_t>(i, entries + 64 * 3 + 56, 1); },
       "an entry holds a word or a note longer than it may be, or a line not above the one before"},
      {"entry 0 with a word", [&](std::string& i) { i[entries] = 1; }, "its entry 0 is not empty"},
      {"slot 0 with an entry",
       [&](std::string& i) { SetField<int32_t>(i, OffsetOf(i, kSlots), 1); },
       "its slot 0 holds an entry"},
      {"a slot past the entries",
       [&](std::string& i) { SetField<int32_t>(i, OffsetOf(i, kSlots) + 4 * 3, 6); },
       "a slot of it holds no entry"},
      {"rule 0 with a field", [&](std::string& i) { i[rules + 30] = 1; },
       "its rule slot 0 is not empty"},
      {"a pattern longer than 25", [&](std::string& i) { i[rules + 104 + 26] = 30; },
       "rule 1 holds a field longer than it may be"},
      {"a lone star out of its pattern",
       [&](std::string& i) { SetField<int32_t>(i, rules + 104 + 96, 200); },
       "rule 1 is not planned as its fields say"},
      {"a planned flag that is no bool", [&](std::string& i) { i[rules + 104 * 2 + 90] = 2; },
       "rule 2 is not planned as its fields say"},
      {"a filter that asks for other lengths",
       [&](std::string& i) { SetField<int32_t>(i, OffsetOf(i, kRuleFilters) + 120 * 4 + 56, 2); },
       "the filter of rule 4 is not the rule's"},
      {"a bucket that names no entry",
       [&](std::string& i) {
         for (uint32_t b = 0; b < bucketCount; ++b) {
           if (FieldAt<uint64_t>(i, buckets + 8 * b) != 0) {
             SetField<uint64_t>(i, buckets + 8 * b, 0xABCD000000000006u);
             return;
           }
         }
       },
       "its entry index names an entry it does not hold"},
      {"no empty bucket, so that a probe would not end",
       [&](std::string& i) {
         for (uint32_t b = 0; b < bucketCount; ++b) SetField<uint64_t>(i, buckets + 8 * b, 1);
       },
       "its entry index has no empty bucket"},
      {"a class letter's group past the groups",
       [&](std::string& i) { SetField<uint16_t>(i, OffsetOf(i, kGroups) + 2 * 'x', 40); },
       "its rule index names a group it lacks"},
      {"a root past the nodes",
       [&](std::string& i) { SetField<uint32_t>(i, OffsetOf(i, kRoots), 1000); },
       "its rule index names a node it lacks"},
      {"a node's rules past the pool",
       [&](std::string& i) { SetField<uint32_t>(i, OffsetOf(i, kNodes) + 4, 1000); },
       "a node of its rule index names rules out of the book or out of book order"},
      {"a node's rules before the ones of the node before it",
       [&](std::string& i) {
         SetField<uint32_t>(i, OffsetOf(i, kNodes) + 8 * (CountOf(i, kNodes) - 1), 0);
       },
       "a node of its rule index names rules out of the book or out of book order"},
      {"rules of the pool that no node names",
       [&](std::string& i) {
         const size_t last = OffsetOf(i, kNodes) + 8 * (CountOf(i, kNodes) - 1) + 4;
         SetField<uint32_t>(i, last, FieldAt<uint32_t>(i, last) - 1);
       },
       "its rule index holds rules no node names"},
      {"a rule of the pool past the book",
       [&](std::string& i) { SetField<int32_t>(i, OffsetOf(i, kPool), 5); },
       "a node of its rule index names rules out of the book or out of book order"},
      {"an edge to a node past the nodes",
       [&](std::string& i) {
         for (uint32_t e = 0; e < CountOf(i, kEdges); ++e) {
           if (FieldAt<uint64_t>(i, edges + 16 * e) != 0) {
             SetField<uint32_t>(i, edges + 16 * e + 8, 999);
             return;
           }
         }
       },
       "an edge of its rule index leads to a node it lacks"},
      {"no empty edge slot",
       [&](std::string& i) {
         for (uint32_t e = 0; e < CountOf(i, kEdges); ++e) {
           if (FieldAt<uint64_t>(i, edges + 16 * e) == 0) SetField<uint64_t>(i, edges + 16 * e, 7);
         }
       },
       "its rule index has no empty edge slot"},
      {"a remark of no moment",
       [&](std::string& i) { SetField<uint32_t>(i, OffsetOf(i, kRemarks), 3); },
       "its remarks are not lines of the moments a remark is told at"},
      {"a remark that would steer the terminal",
       [&](std::string& i) { i[OffsetOf(i, kRemarks) + 8] = '\x1b'; },
       "its remarks hold control characters, which no remark holds"},
      {"a remark cut short",
       [&](std::string& i) {
         SetField<uint32_t>(i, 64 + 16 * kRemarks + 8, CountOf(i, kRemarks) - 1);
       },
       "its remarks are not lines of the moments a remark is told at"},
  };
  for (const Case& c : cases) {
    std::string hostile = image;
    c.edit(hostile);
    ASSERT_TRUE(hostile != image) << c.name;
    EXPECT_EQ(FlawOf(hostile), kDamaged) << c.name << ": the checksum tells it first";
    Resum(hostile);
    EXPECT_EQ(FlawOf(hostile), c.flaw) << c.name;
  }
}

// The entry point for a caller with a file: opened, mapped, checked and read in place, the
// mapping kept as long as what it gives; a file that cannot be opened is the open's fatal stop.
TEST(DataImage, AnImageFileIsMappedForAsLongAsItsTablesLive) {
  const testing_support::TempDir dir;
  dir.Write("ru.img", SmallImage());
  dir.Write("bad.img", kDictionary);
  const std::unique_ptr<analyzer::MappedImage> image =
      analyzer::OpenDataImage(dir.PathOf("ru.img"));
  const analyzer::WordForm cat = {analyzer::FormWord(Cp866("кот")), analyzer::Signature("s")};
  EXPECT_EQ(image->data.tables->Find(cat, analyzer::PackForm(cat)), 1);
  EXPECT_EQ(image->data.loaded.book->Count(), 4);
  EXPECT_EQ(testing_support::LineOf(
                testing_support::StopOf([&] { analyzer::OpenDataImage(dir.PathOf("none.img")); })),
            "Runtime error 002 at 1009:0010.\r\n");
  EXPECT_EQ(
      testing_support::StopOf([&] { analyzer::OpenDataImage(dir.PathOf("bad.img")); }).message,
      dir.PathOf("bad.img") + ": ne obraz dannyh !!!");
}

// The checks of the probed tables on their own, where an image cannot reach them without
// breaking its layout first: sizes that are powers of two, and runs of filled slots no longer
// than a lookup may probe, counted across the table's end, where a probe goes on at its start.
TEST(DataImage, ProbedTablesAreShortToProbe) {
  struct Run {
    std::vector<int> slots;  // 0 for an empty one
    size_t longest;
  };
  const Run runs[] = {
      {{}, 0},
      {{0, 0}, 0},
      {{1, 1, 1}, 3},
      {{1, 0, 1, 1, 0}, 2},
      {{1, 1, 0, 0, 1}, 3},
      {{0, 1, 1, 1, 0, 1}, 3},
      {{1, 0, 0, 1, 1, 1}, 4},
  };
  for (const Run& run : runs) {
    EXPECT_EQ(analyzer::LongestFilledRun(std::span<const int>(run.slots),
                                         [](int slot) { return slot != 0; }),
              run.longest)
        << run.slots.size();
  }
  const std::vector<uint64_t> three(3, 0), four(4, 0);
  EXPECT_EQ(analyzer::EntryIndex::TablesFlaw({three, four}, 1),
            "its entry index has a table whose size is no power of two");
  EXPECT_EQ(analyzer::EntryIndex::TablesFlaw({four, three}, 1),
            "its entry index has a table whose size is no power of two");
  EXPECT_EQ(analyzer::EntryIndex::TablesFlaw({four, four}, 1), "");
  std::vector<uint64_t> buckets(2 * analyzer::kMostFilledInARow, 0);
  // A run across the end, one longer than a lookup may probe, then one just short enough.
  std::fill(buckets.begin(), buckets.begin() + analyzer::kMostFilledInARow / 2, 1);
  std::fill(buckets.end() - analyzer::kMostFilledInARow / 2 - 1, buckets.end(), 1);
  EXPECT_EQ(analyzer::EntryIndex::TablesFlaw({buckets, four}, 1),
            "its entry index has more filled buckets in a row than a lookup may probe");
  buckets.back() = 0;
  EXPECT_EQ(analyzer::EntryIndex::TablesFlaw({buckets, four}, 1), "");
}

}  // namespace
