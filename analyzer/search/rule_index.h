// What each rule's input side demands of any form it can match, worked out once after loading,
// so that the search calls the matcher only where it can succeed. The rules are still tried in
// book order; the index only passes over rules that cannot match.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "analyzer/data/rule_book.h"
#include "analyzer/search/matcher.h"
#include "analyzer/search/packed_form.h"

namespace analyzer {

// A literal byte of the input pattern at a word position fixed from the start or the end.
struct Anchor {
  int8_t position;  // 1-based from the start when positive, from the end (-1 = last) when negative
  char byte;

  bool operator==(const Anchor&) const = default;
};

struct RuleFilter {
  // Masked, the form's packed signature and word ends must equal these.
  uint64_t signatureLow, signatureLowMask;
  uint64_t head, headMask, tail, tailMask;
  uint16_t signatureHigh, signatureHighMask;
  int minLength, maxLength;
  // Anchors farther than eight bytes from both ends.
  int farAnchorCount;
  Anchor farAnchors[FormWord::kCapacity];
  int8_t unused[6] = {};  // zero, so that a filter has no padding and its bytes are its fields

  bool operator==(const RuleFilter&) const = default;
};

class RuleIndex {
 public:
  // A pattern's last bytes, read from its end, sort the rules this deep.
  static constexpr int kTailDepth = 8;

  // Forms are sorted by the class letter at signature position 1 (each letter that a rule fixes
  // there has a group; every other letter falls in group 0) and then by the end of their word:
  // each group has a trie of the literal bytes its rules' input patterns end in, read from the
  // end. A rule stands at the node of the bytes it demands, and a form meets the rules of the
  // nodes its word's end walks through.
  struct Node {
    uint32_t start, count;  // its rules, in the pool
  };
  // A trie's edge by (node, byte), open addressing; an empty slot has key 0 (no edge leads to
  // node 0).
  struct Edge {
    uint64_t key;  // node << 8 | byte, plus 1
    uint32_t child;
    uint32_t unused = 0;  // zero, so that an edge has no padding and its bytes are its fields
  };
  // The index as it lies in memory, read in place: in the index's own storage, which Build
  // fills, or held elsewhere (a prepared image).
  struct Tables {
    std::span<const RuleFilter> filters;     // by rule number, from slot 0
    std::span<const uint16_t> groupOfClass;  // by the class letter's byte: 256
    std::span<const uint32_t> roots;         // a group's root node
    std::span<const Node> nodes;
    std::span<const int32_t> pool;  // each node's rules, in book order
    std::span<const Edge> edges;    // a power of two, one slot empty at least
  };

  RuleIndex() = default;
  // The views would outlive the storage of a copy.
  RuleIndex(const RuleIndex&) = delete;
  RuleIndex& operator=(const RuleIndex&) = delete;

  void Build(const RuleBook& book);
  // Reads tables held elsewhere over the book, which outlive the index and in which TablesFlaw
  // finds nothing.
  void Use(const RuleBook& book, const Tables& tables);
  const Tables& InMemory() const { return tables_; }

  // Rule numbers in book order, from a few ascending lists that are not empty. Its arrays are
  // left as they are made, as the search makes one for every form.
  struct Candidates {
    struct List {
      const int32_t* next;
      const int32_t* end;
    };
    List lists[kTailDepth + 1];
    int count;

    void Add(const int32_t* begin, size_t size) {
      if (size != 0) lists[count++] = {begin, begin + size};
    }
    template <typename Each>
    void ForEach(Each each) const {
      if (count == 1) {
        for (const int32_t* k = lists[0].next; k != lists[0].end; ++k) each(*k);
        return;
      }
      List left[kTailDepth + 1];
      int open = count;
      std::copy_n(lists, count, left);
      while (open > 0) {
        int least = 0;
        for (int l = 1; l < open; ++l) {
          if (*left[l].next < *left[least].next) least = l;
        }
        const int k = *left[least].next++;
        if (left[least].next == left[least].end) left[least] = left[--open];
        each(k);
      }
    }
  };
  // The rules that may match a form: every rule that matches it is among them.
  Candidates CandidatesFor(const WordForm& form) const;
  // Whether rule k's input side matches the form, with the bindings of MatchPattern when it
  // does. A form that fails the filter leaves the bindings as they were.
  bool Matches(int k, const WordForm& form, const PackedForm& packed, Bindings& bindings) const;

  // What keeps tables held elsewhere from being an index over the book that the search can
  // walk without leaving them or without end, or empty when nothing does: every rule's filter
  // as Build makes it, every group, node, edge and rule a table names within its table, the
  // nodes' rules one after the other in the pool and each node's rising, and the edges a power
  // of two with one slot empty at least and no more filled ones in a row than kMostFilledInARow.
  static std::string TablesFlaw(const Tables& tables, const RuleBook& book);

 private:
  static bool Passes(const RuleFilter& filter, const FormWord& word, const PackedForm& packed);
  // The node below `node` for the next byte from the end, or -1.
  int64_t Child(uint32_t node, unsigned char byte) const;

  const RuleBook* book_ = nullptr;
  Tables tables_;
  uint64_t edgeMask_ = 0;
  // What Build fills; empty for an index over tables held elsewhere.
  struct Built {
    std::vector<RuleFilter> filters;
    std::vector<uint16_t> groupOfClass;
    std::vector<uint32_t> roots;
    std::vector<Node> nodes;
    std::vector<int32_t> pool;
    std::vector<Edge> edges;
  } built_;
};

// Filters, nodes and edges are read in place from a prepared image: their bytes are exactly
// their fields.
static_assert(std::has_unique_object_representations_v<RuleFilter> &&
              std::has_unique_object_representations_v<RuleIndex::Node> &&
              std::has_unique_object_representations_v<RuleIndex::Edge>);

}  // namespace analyzer
