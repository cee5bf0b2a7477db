#include "analyzer/search/data_image.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

#include "analyzer/data/segments.h"
#include "common/hash_mix.h"
#include "common/stops.h"

namespace analyzer {

namespace {

// The tables are written as they lie in memory: this machine's byte order must be the image's.
static_assert(std::endian::native == std::endian::little);

constexpr char kMagic[8] = {'C', 'P', 'T', 'I', 'M', 'A', 'G', 'E'};
constexpr uint32_t kFormatVersion = 1;
constexpr std::string_view kProgramVersion = CP_TOOLS_VERSION;
constexpr size_t kAlignment = 64;

struct Header {
  char magic[8];
  uint32_t formatVersion;
  uint32_t sectionCount;
  char programVersion[32];
  uint64_t imageBytes;
  uint64_t checksum;
};
static_assert(sizeof(Header) == 64 && std::has_unique_object_representations_v<Header>);
static_assert(kProgramVersion.size() < sizeof(Header::programVersion));

struct SectionRecord {
  uint64_t offset;
  uint32_t count;
  uint32_t elementBytes;
};
static_assert(sizeof(SectionRecord) == 16 &&
              std::has_unique_object_representations_v<SectionRecord>);

enum Section {
  kEntries,
  kSlots,
  kBuckets,
  kFilter,
  kRules,
  kRuleFilters,
  kGroups,
  kRoots,
  kNodes,
  kPool,
  kEdges,
  kRemarks,
  kSections
};
constexpr std::string_view kSectionNames[kSections] = {
    "entries", "slots", "entry index", "entry filter", "rules", "rule filters",
    "groups",  "roots", "rule nodes",  "rule pool",    "edges", "remarks"};

constexpr size_t kDirectoryEnd = sizeof(Header) + kSections * sizeof(SectionRecord);
static_assert(kDirectoryEnd == 256);

// The layouts the header of this unit documents.
static_assert(offsetof(LexEntry, classLetter) == 26 && offsetof(LexEntry, note) == 27 &&
              offsetof(LexEntry, lineNumber) == 56);
static_assert(sizeof(Rule) == 104 && offsetof(Rule, outSignature) == 13 &&
              offsetof(Rule, inPattern) == 26 && offsetof(Rule, outPattern) == 52 &&
              offsetof(Rule, procedure) == 78 && offsetof(Rule, outUsesSlots) == 89 &&
              offsetof(Rule, knownProcedure) == 90 && offsetof(Rule, inStars) == 92 &&
              offsetof(Rule, loneStar) == 96 && offsetof(Rule, outStar) == 100);
static_assert(sizeof(RuleFilter) == 120 && offsetof(RuleFilter, head) == 16 &&
              offsetof(RuleFilter, tail) == 32 && offsetof(RuleFilter, signatureHigh) == 48 &&
              offsetof(RuleFilter, minLength) == 52 && offsetof(RuleFilter, farAnchorCount) == 60 &&
              offsetof(RuleFilter, farAnchors) == 64 && offsetof(RuleFilter, unused) == 114);
static_assert(sizeof(RuleIndex::Node) == 8 && sizeof(RuleIndex::Edge) == 16);

// The element sizes of the sections, in their order.
constexpr uint32_t kElementBytes[kSections] = {sizeof(LexEntry),
                                               sizeof(int32_t),
                                               sizeof(uint64_t),
                                               sizeof(uint64_t),
                                               sizeof(Rule),
                                               sizeof(RuleFilter),
                                               sizeof(uint16_t),
                                               sizeof(uint32_t),
                                               sizeof(RuleIndex::Node),
                                               sizeof(int32_t),
                                               sizeof(RuleIndex::Edge),
                                               1};

constexpr uint64_t AlignedUp(uint64_t offset) {
  return (offset + kAlignment - 1) / kAlignment * kAlignment;
}

// ---- the checksum

class Checksum {
 public:
  void Add(std::string_view bytes) {
    // An empty table's view may hold no address at all.
    if (bytes.empty()) return;
    total_ += bytes.size();
    if (pendingBytes_ != 0) {
      const size_t taken = std::min(bytes.size(), kBlock - pendingBytes_);
      std::memcpy(pending_ + pendingBytes_, bytes.data(), taken);
      pendingBytes_ += taken;
      bytes.remove_prefix(taken);
      if (pendingBytes_ < kBlock) return;
      TakeBlocks(pending_, 1, lanes_);
      pendingBytes_ = 0;
    }
    const size_t blocks = bytes.size() / kBlock;
    TakeBlocks(bytes.data(), blocks, lanes_);
    bytes.remove_prefix(blocks * kBlock);
    std::memcpy(pending_, bytes.data(), bytes.size());
    pendingBytes_ = bytes.size();
  }

  uint64_t Value() const {
    uint64_t lanes[kLanes];
    std::copy_n(lanes_, kLanes, lanes);
    if (pendingBytes_ != 0) {
      char last[kBlock] = {};
      std::memcpy(last, pending_, pendingBytes_);
      TakeBlocks(last, 1, lanes);
    }
    uint64_t value = total_;
    for (const uint64_t lane : lanes) value = common::MixBits(value ^ lane);
    return value;
  }

 private:
  static constexpr size_t kLanes = 8;
  static constexpr size_t kBlock = kLanes * sizeof(uint64_t);

  // Each step is a bijection of its lane for a given word: xor, a multiplication by an odd
  // number, a rotation, which carries the high bits down for the next multiplication. The lanes
  // are independent, so that the processor takes them side by side.
  static void TakeBlocks(const char* block, size_t blocks, uint64_t (&into)[kLanes]) {
    uint64_t lanes[kLanes];
    std::copy_n(into, kLanes, lanes);
    for (size_t b = 0; b < blocks; ++b, block += kBlock) {
#pragma GCC unroll 8
      for (size_t lane = 0; lane < kLanes; ++lane) {
        uint64_t word;
        std::memcpy(&word, block + lane * sizeof word, sizeof word);
        lanes[lane] = std::rotl((lanes[lane] ^ word) * common::kGoldenGamma, 29);
      }
    }
    std::copy_n(lanes, kLanes, into);
  }

  uint64_t lanes_[kLanes] = {1, 2, 3, 4, 5, 6, 7, 8};
  char pending_[kBlock];
  size_t pendingBytes_ = 0;
  uint64_t total_ = 0;
};

// ---- the sections as written

template <typename T>
std::string_view BytesOf(std::span<const T> elements) {
  return {reinterpret_cast<const char*>(elements.data()), elements.size_bytes()};
}

std::string RemarkBytes(const DataRemarks& remarks) {
  std::string bytes;
  for (const DataRemark& remark : remarks) {
    const uint32_t fields[2] = {static_cast<uint32_t>(remark.moment),
                                static_cast<uint32_t>(remark.line.size())};
    bytes.append(reinterpret_cast<const char*>(fields), sizeof fields);
    bytes.append(remark.line);
  }
  return bytes;
}

// The bytes of every section, in their order.
std::array<std::string_view, kSections> SectionBytes(const SearchTables& tables,
                                                     std::string_view remarks) {
  const EntryIndex::Tables& entryIndex = tables.entries.InMemory();
  const RuleIndex::Tables& ruleIndex = tables.rules.InMemory();
  return {
      BytesOf(tables.lexicon.entries), BytesOf(tables.lexicon.bySlot), BytesOf(entryIndex.buckets),
      BytesOf(entryIndex.filter),      BytesOf(tables.book.rules),     BytesOf(ruleIndex.filters),
      BytesOf(ruleIndex.groupOfClass), BytesOf(ruleIndex.roots),       BytesOf(ruleIndex.nodes),
      BytesOf(ruleIndex.pool),         BytesOf(ruleIndex.edges),       remarks};
}

}  // namespace

void WriteDataImage(const SearchTables& tables, const DataRemarks& remarks,
                    common::ByteSink& image) {
  const std::string remarkBytes = RemarkBytes(remarks);
  const std::array<std::string_view, kSections> sections = SectionBytes(tables, remarkBytes);
  SectionRecord directory[kSections];
  uint64_t end = kDirectoryEnd;
  for (int s = 0; s < kSections; ++s) {
    directory[s] = {.offset = AlignedUp(end),
                    .count = static_cast<uint32_t>(sections[s].size() / kElementBytes[s]),
                    .elementBytes = kElementBytes[s]};
    end = directory[s].offset + sections[s].size();
  }
  // The image is made whole in memory and handed on in one piece: the system then keeps it in
  // large pages, which a run maps the fastest. An empty table's view may hold no address.
  std::string bytes(AlignedUp(end), '\0');
  std::memcpy(bytes.data() + sizeof(Header), directory, sizeof directory);
  for (int s = 0; s < kSections; ++s) {
    if (!sections[s].empty()) {
      std::memcpy(bytes.data() + directory[s].offset, sections[s].data(), sections[s].size());
    }
  }
  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.formatVersion = kFormatVersion;
  header.sectionCount = kSections;
  kProgramVersion.copy(header.programVersion, kProgramVersion.size());
  header.imageBytes = bytes.size();
  header.checksum = ImageChecksum(bytes);
  std::memcpy(bytes.data(), &header, sizeof header);
  image.Write(bytes);
}

uint64_t ImageChecksum(std::string_view bytes) {
  Checksum checksum;
  checksum.Add(bytes.substr(std::min(bytes.size(), sizeof(Header))));
  return checksum.Value();
}

namespace {

// ---- the image as read

// The sections of an image whose header and directory are sound, as views of its bytes.
class ImageSections {
 public:
  ImageSections(std::string_view bytes, const SectionRecord* directory)
      : bytes_(bytes), directory_(directory) {}

  template <typename T>
  std::span<const T> Of(Section section) const {
    const SectionRecord& record = directory_[section];
    return {reinterpret_cast<const T*>(bytes_.data() + record.offset), record.count};
  }

 private:
  std::string_view bytes_;
  const SectionRecord* directory_;
};

constexpr std::string_view kDamagedHeader = "damaged: its header holds what no image's does";

// The header of an image that begins as one and holds its directory.
std::string HeaderFlaw(std::string_view bytes, const Header& header) {
  if (header.formatVersion != kFormatVersion) {
    return "an image of format version " + std::to_string(header.formatVersion) +
           ", where this analyzer reads version " + std::to_string(kFormatVersion);
  }
  // The version and every zero byte after it, so that no byte of the header goes unchecked.
  char ours[sizeof header.programVersion] = {};
  kProgramVersion.copy(ours, kProgramVersion.size());
  if (std::memcmp(header.programVersion, ours, sizeof ours) != 0) {
    const std::string_view version(header.programVersion,
                                   strnlen(header.programVersion, sizeof header.programVersion));
    const bool readable =
        std::all_of(version.begin(), version.end(), [](char c) { return c > ' ' && c <= '~'; });
    if (!readable || version == kProgramVersion) return std::string(kDamagedHeader);
    return "prepared by analyzer " + std::string(version) + ", not by this analyzer " +
           std::string(kProgramVersion);
  }
  if (header.imageBytes != bytes.size()) {
    return std::string(bytes.size() < header.imageBytes ? "cut short" : "grown") + ": " +
           std::to_string(bytes.size()) + " bytes where its header says " +
           std::to_string(header.imageBytes);
  }
  if (header.sectionCount != kSections) return "its header counts sections it may not hold";
  return {};
}

constexpr std::string_view kDamaged = "damaged: its checksum does not match its bytes";

// Each section stands where the one before ends, at the next multiple of 64, with the elements
// of its kind, and the image ends where the last does.
std::string DirectoryFlaw(std::string_view bytes, const SectionRecord* directory) {
  uint64_t end = kDirectoryEnd;
  for (int s = 0; s < kSections; ++s) {
    const SectionRecord& record = directory[s];
    if (record.offset != AlignedUp(end) || record.elementBytes != kElementBytes[s] ||
        record.offset > bytes.size() ||
        uint64_t{record.count} * record.elementBytes > bytes.size() - record.offset) {
      return "its section of the " + std::string(kSectionNames[s]) +
             " does not stand where it belongs";
    }
    end = record.offset + uint64_t{record.count} * record.elementBytes;
  }
  if (AlignedUp(end) != bytes.size()) return "it does not end where its last section does";
  return {};
}

bool IsControlCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

// The remark records, or a flaw where they are not records of a moment and a line.
std::string ReadRemarks(std::string_view records, DataRemarks& remarks) {
  constexpr uint32_t kMoments = 3;
  while (!records.empty()) {
    uint32_t fields[2];
    if (records.size() < sizeof fields) return "its remarks are cut short";
    std::memcpy(fields, records.data(), sizeof fields);
    records.remove_prefix(sizeof fields);
    if (fields[0] >= kMoments || fields[1] > records.size()) {
      return "its remarks are not lines of the moments a remark is told at";
    }
    const std::string_view line = records.substr(0, fields[1]);
    // They go to standard error as they stand: no control character may steer a terminal.
    if (std::any_of(line.begin(), line.end(), IsControlCharacter)) {
      return "its remarks hold control characters, which no remark holds";
    }
    remarks.push_back({static_cast<DataRemark::Moment>(fields[0]), std::string(line)});
    records.remove_prefix(fields[1]);
  }
  return {};
}

// Sums the entries into the checksum a piece at a time, each piece checked as soon as it is
// summed, while it is still in the processor's cache: they are most of the image.
bool SumAndCheckEntries(Checksum& checksum, std::span<const LexEntry> entries) {
  constexpr size_t kPiece = (size_t{64} << 10) / sizeof(LexEntry);
  bool allFit = true;
  for (size_t first = 0; first < entries.size(); first += kPiece) {
    const size_t end = std::min(entries.size(), first + kPiece);
    checksum.Add(BytesOf(entries.subspan(first, end - first)));
    allFit &= EntriesFit(entries, std::max<size_t>(first, 1), end);
  }
  return allFit;
}

// The image's data over its sections, or a flaw where its tables are not what the search
// assumes; its entries are EntriesFit's already.
std::string ReadTables(const ImageSections& sections, ImageData& data) {
  const auto entries = sections.Of<LexEntry>(kEntries);
  const auto slots = sections.Of<int32_t>(kSlots);
  if (std::string flaw = LexiconFlaw(entries, slots); !flaw.empty()) return flaw;
  const auto rules = sections.Of<Rule>(kRules);
  if (std::string flaw = RuleBookFlaw(rules); !flaw.empty()) return flaw;
  const EntryIndex::Tables entryIndex{sections.Of<uint64_t>(kBuckets),
                                      sections.Of<uint64_t>(kFilter)};
  if (std::string flaw = EntryIndex::TablesFlaw(entryIndex, static_cast<int>(entries.size()) - 1);
      !flaw.empty()) {
    return flaw;
  }
  auto book = std::make_unique<RuleBook>(rules);
  const RuleIndex::Tables ruleIndex{
      sections.Of<RuleFilter>(kRuleFilters), sections.Of<uint16_t>(kGroups),
      sections.Of<uint32_t>(kRoots),         sections.Of<RuleIndex::Node>(kNodes),
      sections.Of<int32_t>(kPool),           sections.Of<RuleIndex::Edge>(kEdges)};
  if (std::string flaw = RuleIndex::TablesFlaw(ruleIndex, *book); !flaw.empty()) return flaw;
  if (std::string flaw = ReadRemarks(BytesOf(sections.Of<char>(kRemarks)), data.remarks);
      !flaw.empty()) {
    return flaw;
  }
  data.loaded.lexicon = std::make_unique<Lexicon>(entries, slots);
  data.loaded.book = std::move(book);
  data.tables = std::make_unique<SearchTables>(*data.loaded.lexicon, *data.loaded.book, entryIndex,
                                               ruleIndex);
  return {};
}

// Reads the image's data into `data`, or gives what is wrong with it. Every byte is summed once,
// the entries checked on the way; a damaged image is told as one whatever else is wrong.
std::string ReadImage(std::string_view bytes, ImageData& data) {
  if (reinterpret_cast<uintptr_t>(bytes.data()) % kAlignment != 0) {
    return "it lies where its tables cannot be read in place";
  }
  if (bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    return "not an image of the analyzer's data: it does not begin as one";
  }
  if (bytes.size() < kDirectoryEnd) {
    return std::to_string(bytes.size()) + " bytes, too short for an image of the data";
  }
  Header header;
  std::memcpy(&header, bytes.data(), sizeof header);
  if (std::string flaw = HeaderFlaw(bytes, header); !flaw.empty()) return flaw;
  const auto* const directory =
      reinterpret_cast<const SectionRecord*>(bytes.data() + sizeof header);
  if (std::string flaw = DirectoryFlaw(bytes, directory); !flaw.empty()) {
    return ImageChecksum(bytes) == header.checksum ? flaw : std::string(kDamaged);
  }
  const ImageSections sections(bytes, directory);
  const auto entries = sections.Of<LexEntry>(kEntries);
  Checksum checksum;
  checksum.Add(bytes.substr(sizeof header, directory[kEntries].offset - sizeof header));
  const bool entriesFit = SumAndCheckEntries(checksum, entries);
  checksum.Add(bytes.substr(directory[kEntries].offset + entries.size_bytes()));
  if (checksum.Value() != header.checksum) return std::string(kDamaged);
  if (!entriesFit) {
    return "an entry holds a word or a note longer than it may be, or a line not above the one "
           "before";
  }
  return ReadTables(sections, data);
}

}  // namespace

std::string ImageFlaw(std::string_view bytes) {
  ImageData data;
  return ReadImage(bytes, data);
}

ImageData ReadDataImage(std::string_view bytes, std::string_view name) {
  ImageData data;
  std::string flaw;
  common::Holding(kImageSegment, std::string(name) + ": not enough memory to read the image",
                  [&] { flaw = ReadImage(bytes, data); });
  if (!flaw.empty()) {
    common::OrderlyStop(std::string(name) + ": ne obraz dannyh !!!",
                        std::string(name) + ": " + flaw + "; prepare it again with --prepare");
  }
  return data;
}

std::unique_ptr<MappedImage> OpenDataImage(std::string_view path) {
  auto image = std::make_unique<MappedImage>();
  image->file.Open(path);
  image->data = ReadDataImage(image->file.Map(), path);
  return image;
}

}  // namespace analyzer
