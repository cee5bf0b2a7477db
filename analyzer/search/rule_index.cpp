#include "analyzer/search/rule_index.h"

#include <algorithm>
#include <bit>
#include <map>
#include <numeric>
#include <string>

#include "analyzer/search/open_addressing.h"

namespace analyzer {

namespace {

// How the matcher treats a pattern character: a slot or the star accepts whatever it meets,
// any other character only itself.
bool IsLiteral(char byte) {
  return byte != '*' && !IsSlotCharacter(byte);
}

void SetSignatureDemand(const Signature& pattern, RuleFilter& filter) {
  PackSignature(pattern, filter.signatureLow, filter.signatureHigh);
  PackSignature(Signature("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"), filter.signatureLowMask,
                filter.signatureHighMask);
  for (int k = 0; k < kSignaturePositions; ++k) {
    if (SignatureAt(pattern, k + 1) != '.') continue;
    if (k < 8) {
      filter.signatureLow &= ~(uint64_t{0xFF} << (8 * k));
      filter.signatureLowMask &= ~(uint64_t{0xFF} << (8 * k));
    } else {
      filter.signatureHigh &= static_cast<uint16_t>(~(0xFF << (8 * (k - 8))));
      filter.signatureHighMask &= static_cast<uint16_t>(~(0xFF << (8 * (k - 8))));
    }
  }
}

void AddAnchor(RuleFilter& filter, int position, char byte) {
  const int fromEnd = -position - 1;  // 0 for the last byte
  const uint64_t value = static_cast<unsigned char>(byte);
  if (position > 0 && position <= kPackedEndBytes) {
    filter.head |= value << (8 * (position - 1));
    filter.headMask |= uint64_t{0xFF} << (8 * (position - 1));
  } else if (position < 0 && fromEnd < kPackedEndBytes) {
    filter.tail |= value << (8 * fromEnd);
    filter.tailMask |= uint64_t{0xFF} << (8 * fromEnd);
  } else {
    filter.farAnchors[filter.farAnchorCount++] = {static_cast<int8_t>(position), byte};
  }
}

// Before the first star a pattern position is the word position. After the only star of a
// pattern it lies as far from the word's end as from the pattern's end, whether the star took
// letters, nothing, or matched a "*" of the word (then both have the same length). The length test
// comes first, so every anchor then lies within the word.
void SetWordDemand(const Rule& rule, RuleFilter& filter) {
  const FormWord& pattern = rule.inPattern;
  const int m = pattern.Length();
  const int firstStar = pattern.Find('*');
  const int stars = rule.inStars;
  filter.minLength = m - stars;
  filter.maxLength = stars == 0 ? m : FormWord::kCapacity;
  filter.head = filter.headMask = filter.tail = filter.tailMask = 0;
  filter.farAnchorCount = 0;
  const int prefixEnd = firstStar == 0 ? m : firstStar - 1;
  for (int i = 1; i <= prefixEnd; ++i) {
    if (IsLiteral(pattern.At(i))) AddAnchor(filter, i, pattern.At(i));
  }
  if (stars != 1) return;
  for (int i = firstStar + 1; i <= m; ++i) {
    if (IsLiteral(pattern.At(i))) AddAnchor(filter, i - m - 1, pattern.At(i));
  }
}

// The literal bytes every matching word ends in, the last first, as many as the pattern fixes
// up to the index's depth: the literals after the only star, or of a pattern without a star.
std::string DemandedTail(const Rule& rule, int depth) {
  const FormWord& pattern = rule.inPattern;
  std::string tail;
  if (rule.inStars > 1) return tail;
  for (int i = pattern.Length();
       i >= 1 && IsLiteral(pattern.At(i)) && static_cast<int>(tail.size()) < depth; --i) {
    tail += pattern.At(i);
  }
  return tail;
}

uint64_t EdgeKey(uint32_t node, unsigned char byte) {
  return (static_cast<uint64_t>(node) << 8 | byte) + 1;
}

size_t EdgeSlot(uint64_t key, uint64_t mask) {
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> 20 & mask);
}

// What a rule's input side demands of a form, as Build works it out.
RuleFilter FilterOf(const Rule& rule) {
  RuleFilter filter{};
  SetSignatureDemand(rule.inSignature, filter);
  SetWordDemand(rule, filter);
  return filter;
}

// Whether a node's rules stand in the pool, each a rule of the book, in book order.
bool NodeFits(const RuleIndex::Node& node, std::span<const int32_t> pool, int ruleCount) {
  if (uint64_t{node.start} + node.count > pool.size()) return false;
  int32_t last = 0;
  for (const int32_t k : pool.subspan(node.start, node.count)) {
    if (k <= last || k > ruleCount) return false;
    last = k;
  }
  return true;
}

}  // namespace

void RuleIndex::Build(const RuleBook& book) {
  book_ = &book;
  const int count = book.Count();
  built_.filters.assign(static_cast<size_t>(count) + 1, RuleFilter{});
  for (int k = 1; k <= count; ++k) built_.filters[k] = FilterOf(book.rules[k]);

  // A group for each class letter the rules fix, and group 0 for every other letter.
  std::vector<uint16_t>& groupOfClass = built_.groupOfClass;
  groupOfClass.assign(256, 0);
  int groups = 1;
  for (int k = 1; k <= count; ++k) {
    const auto letter = static_cast<unsigned char>(SignatureAt(book.rules[k].inSignature, 1));
    if (letter != '.' && groupOfClass[letter] == 0) groupOfClass[letter] = groups++;
  }
  // The tries, with each node's rules in book order: a rule that leaves the class letter open
  // stands in every group's trie.
  std::vector<std::vector<int32_t>> rulesAt(static_cast<size_t>(groups));
  std::map<uint64_t, uint32_t> edges;
  std::vector<uint32_t>& roots = built_.roots;
  roots.resize(static_cast<size_t>(groups));
  std::iota(roots.begin(), roots.end(), 0u);
  for (int k = 1; k <= count; ++k) {
    const auto letter = static_cast<unsigned char>(SignatureAt(book.rules[k].inSignature, 1));
    const std::string tail = DemandedTail(book.rules[k], kTailDepth);
    for (int group = 0; group < groups; ++group) {
      if (letter != '.' && groupOfClass[letter] != group) continue;
      uint32_t node = roots[group];
      for (const char byte : tail) {
        const auto [edge, made] = edges.try_emplace(EdgeKey(node, static_cast<unsigned char>(byte)),
                                                    static_cast<uint32_t>(rulesAt.size()));
        if (made) rulesAt.emplace_back();
        node = edge->second;
      }
      rulesAt[node].push_back(k);
    }
  }
  built_.nodes.clear();
  built_.pool.clear();
  for (const std::vector<int32_t>& rules : rulesAt) {
    built_.nodes.push_back(
        {static_cast<uint32_t>(built_.pool.size()), static_cast<uint32_t>(rules.size())});
    built_.pool.insert(built_.pool.end(), rules.begin(), rules.end());
  }
  built_.edges.assign(std::bit_ceil(2 * edges.size() + 2), Edge{});
  const uint64_t mask = built_.edges.size() - 1;
  for (const auto& [key, child] : edges) {
    size_t slot = EdgeSlot(key, mask);
    while (built_.edges[slot].key != 0) slot = (slot + 1) & mask;
    built_.edges[slot] = {.key = key, .child = child};
  }
  Use(book,
      {built_.filters, built_.groupOfClass, built_.roots, built_.nodes, built_.pool, built_.edges});
}

void RuleIndex::Use(const RuleBook& book, const Tables& tables) {
  book_ = &book;
  tables_ = tables;
  edgeMask_ = tables.edges.size() - 1;
}

std::string RuleIndex::TablesFlaw(const Tables& tables, const RuleBook& book) {
  const int count = book.Count();
  if (tables.filters.size() != book.rules.size()) return "its rule filters are not one a rule";
  if (!(tables.filters[0] == RuleFilter{})) return "its rule filter 0 is not empty";
  for (int k = 1; k <= count; ++k) {
    if (!(tables.filters[k] == FilterOf(book.rules[k]))) {
      return "the filter of rule " + std::to_string(k) + " is not the rule's";
    }
  }
  const auto within = [](uint64_t index, size_t size) { return index < size; };
  if (tables.groupOfClass.size() != 256 || tables.roots.empty()) {
    return "its rule index has no group for some class letter";
  }
  for (const uint16_t group : tables.groupOfClass) {
    if (!within(group, tables.roots.size())) return "its rule index names a group it lacks";
  }
  for (const uint32_t root : tables.roots) {
    if (!within(root, tables.nodes.size())) return "its rule index names a node it lacks";
  }
  // The nodes' rules one after the other, as Build lays them out, so that each is read once.
  uint64_t next = 0;
  for (const Node& node : tables.nodes) {
    if (node.start != next || !NodeFits(node, tables.pool, count)) {
      return "a node of its rule index names rules out of the book or out of book order";
    }
    next += node.count;
  }
  if (next != tables.pool.size()) return "its rule index holds rules no node names";
  if (!std::has_single_bit(tables.edges.size())) {
    return "its rule index has edges whose count is no power of two";
  }
  bool someEmpty = false;
  for (const Edge& edge : tables.edges) {
    someEmpty = someEmpty || edge.key == 0;
    if (edge.key != 0 && !within(edge.child, tables.nodes.size())) {
      return "an edge of its rule index leads to a node it lacks";
    }
  }
  if (!someEmpty) return "its rule index has no empty edge slot";
  if (LongestFilledRun(tables.edges, [](const Edge& edge) { return edge.key != 0; }) >
      kMostFilledInARow) {
    return "its rule index has more filled edge slots in a row than a lookup may probe";
  }
  return {};
}

int64_t RuleIndex::Child(uint32_t node, unsigned char byte) const {
  const uint64_t key = EdgeKey(node, byte);
  const Edge* const edges = tables_.edges.data();
  for (size_t slot = EdgeSlot(key, edgeMask_); edges[slot].key != 0;
       slot = (slot + 1) & edgeMask_) {
    if (edges[slot].key == key) return edges[slot].child;
  }
  return -1;
}

RuleIndex::Candidates RuleIndex::CandidatesFor(const WordForm& form) const {
  const auto letter = static_cast<unsigned char>(SignatureAt(form.signature, 1));
  Candidates candidates;
  candidates.count = 0;
  int64_t node = tables_.roots[tables_.groupOfClass[letter]];
  const std::string_view word = form.word.View();
  for (size_t depth = 0;; ++depth) {
    const Node& at = tables_.nodes[static_cast<size_t>(node)];
    candidates.Add(tables_.pool.data() + at.start, at.count);
    if (depth == kTailDepth || depth == word.size()) break;
    node = Child(static_cast<uint32_t>(node),
                 static_cast<unsigned char>(word[word.size() - 1 - depth]));
    if (node < 0) break;
  }
  return candidates;
}

bool RuleIndex::Matches(int k, const WordForm& form, const PackedForm& packed,
                        Bindings& bindings) const {
  const Rule& rule = book_->rules[k];
  if (!Passes(tables_.filters[k], form.word, packed)) return false;
  // The filter has checked all a lone star's pattern asks but the star.
  if (rule.loneStar != 0)
    return BindLoneStar(rule.loneStar, rule.inPattern.Length(), form.word, bindings);
  return MatchPattern({rule.inPattern, rule.inSignature}, form, bindings);
}

bool RuleIndex::Passes(const RuleFilter& filter, const FormWord& word, const PackedForm& packed) {
  if (packed.length < filter.minLength || packed.length > filter.maxLength) return false;
  if (((packed.signatureLow & filter.signatureLowMask) ^ filter.signatureLow) |
      ((packed.tail & filter.tailMask) ^ filter.tail) |
      ((packed.head & filter.headMask) ^ filter.head) |
      static_cast<uint64_t>((packed.signatureHigh & filter.signatureHighMask) ^
                            filter.signatureHigh)) {
    return false;
  }
  for (int a = 0; a < filter.farAnchorCount; ++a) {
    const Anchor anchor = filter.farAnchors[a];
    const int position =
        anchor.position > 0 ? anchor.position : packed.length + 1 + anchor.position;
    if (word.At(position) != anchor.byte) return false;
  }
  return true;
}

}  // namespace analyzer
