#include "run_cache.h"

#include <algorithm>

namespace analyzer {

RunCache::RunCache() {
  std::fill(std::begin(hashes_), std::end(hashes_), 0);
}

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
  const uint32_t slot = hash & (kSlots - 1);
  if (hashes_[slot] != hash) return nullptr;
  const RunRecord& record = slots_[slot];
  const bool same = record.form.word == form.word && record.form.signature == form.signature;
  return same ? &record : nullptr;
}

bool RunCache::Keep(const WordForm& form, std::string_view outfile, std::string_view console,
                    const uint16_t* hits, int hitCount) {
  if (outfile.size() > RunRecord::kOutfileBytes || console.size() > RunRecord::kConsoleBytes ||
      hitCount > RunRecord::kHits) {
    return false;
  }
  const uint32_t hash = Hash(form);
  const uint32_t slot = hash & (kSlots - 1);
  hashes_[slot] = hash;
  RunRecord& record = slots_[slot];
  record.form = form;
  record.outfileLength = static_cast<uint16_t>(outfile.size());
  record.consoleLength = static_cast<uint16_t>(console.size());
  record.hitCount = hitCount;
  std::copy_n(hits, hitCount, record.hits);
  std::copy(outfile.begin(), outfile.end(), record.outfile);
  std::copy(console.begin(), console.end(), record.console);
  return true;
}

}  // namespace analyzer
