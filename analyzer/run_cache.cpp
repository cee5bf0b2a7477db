#include "run_cache.h"

#include <algorithm>
#include <bit>

#include "system_calls.h"

namespace analyzer {

namespace {

constexpr size_t kFewestSlots = 8192;
constexpr size_t kEntriesPerSlot = 16;
// Slots beyond this (about 85 MiB of records) would hold more distinct words than a text has.
constexpr size_t kMostSlots = size_t{1} << 17;
// The records full take at most this share of the machine's memory.
constexpr size_t kMemoryShare = 32;

}  // namespace

size_t RunCache::SlotsFor(int entries) {
  const size_t spare = common::sys::PhysicalMemory() / kMemoryShare / sizeof(RunRecord);
  const size_t most = std::max(kFewestSlots, std::min(kMostSlots, spare));
  const size_t wanted = static_cast<size_t>(std::max(entries, 0)) / kEntriesPerSlot;
  return std::bit_floor(std::clamp(wanted, kFewestSlots, most));
}

RunCache::RunCache(size_t slots)
    : mask_(static_cast<uint32_t>(slots - 1)),
      hashes_(slots, 0),
      records_(new RunRecord[slots]),
      paths_(new RulePaths[slots]) {}

uint32_t RunCache::Hash(const WordForm& form) {
  uint32_t hash = 2166136261u;
  for (std::string_view part : {form.word.View(), form.signature.View()}) {
    for (char byte : part) hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
    hash = (hash ^ 0xFF) * 16777619u;
  }
  return (hash ^ (hash >> 16)) | 1;
}

const RunRecord* RunCache::Find(const WordForm& form) const {
  const uint32_t hash = Hash(form);
  const uint32_t slot = hash & mask_;
  if (hashes_[slot] != hash) return nullptr;
  const RunRecord& record = records_[slot];
  return record.Holds(form) ? &record : nullptr;
}

bool RunCache::Keep(const WordForm& form, int64_t forms, std::string_view outfile,
                    std::string_view console, const ReachedEntries& reached) {
  if (outfile.size() > RunRecord::kOutfileBytes || console.size() > RunRecord::kConsoleBytes ||
      reached.Count() > RunRecord::kReached || reached.AllRules().size() > kRuleNumbers) {
    return false;
  }
  const uint32_t hash = Hash(form);
  const uint32_t slot = hash & mask_;
  hashes_[slot] = hash;
  RunRecord& record = records_[slot];
  record.wordLength = static_cast<uint8_t>(form.word.Length());
  std::copy_n(form.word.View().data(), record.wordLength, record.word);
  record.signatureLength = static_cast<uint8_t>(form.signature.Length());
  std::copy_n(form.signature.View().data(), record.signatureLength, record.signature);
  record.outfileLength = static_cast<uint16_t>(outfile.size());
  record.consoleLength = static_cast<uint16_t>(console.size());
  std::copy(outfile.begin(), outfile.end(), record.outfile);
  std::copy(console.begin(), console.end(), record.console);
  record.forms = forms;
  record.reachedCount = static_cast<uint8_t>(reached.Count());
  RulePaths& paths = paths_[slot];
  for (int i = 0; i < reached.Count(); ++i) {
    record.entries[i] = reached.Entry(i);
    paths.ends[i] = static_cast<uint8_t>(reached.RulesEnd(i));
  }
  std::ranges::copy(reached.AllRules(), paths.rules);
  return true;
}

void RunCache::GiveReached(const RunRecord& record, ReachedEntries& reached) const {
  const RulePaths& paths = paths_[static_cast<size_t>(&record - records_.get())];
  for (int i = 0, begin = 0; i < record.reachedCount; begin = paths.ends[i++]) {
    reached.Add(record.entries[i],
                {paths.rules + begin, static_cast<size_t>(paths.ends[i] - begin)});
  }
}

}  // namespace analyzer
