/*
 * Puts a generated set of printer settings into a repository, either the caller's or a private one
 * that is then saved to a file, and reads such a file back straight from the storage. Writing
 * stops at the first value that is not stored, and what was written before it stays in the working
 * set. Apart from that, a shared record collects failure texts from several threads under one
 * mutex, with its total in an atomic so that it can be read without the lock.
 */
#include "ThreadsTestSupport.h"

#include "ZEPLayeredSettingRepository.h"
#include "ZEPSettingStorage.h"

namespace prtthreads {

namespace {

long WriteList(ZEPSettingRepository& repository, const char* const keys[3],
               const prtgen::Strings& first, const prtgen::Strings& second) {
  const int count = static_cast<int>(first.size());
  if (repository.WriteIntegers(nullptr, keys[0], &count, 1) != 1) return E_FAIL;
  for (int k = 1; k <= 2; ++k) {
    const prtgen::Strings& items = k == 1 ? first : second;
    std::vector<ZEPUnicodeString> strings;
    strings.reserve(items.size());
    for (const std::string& item : items) strings.emplace_back(item.c_str());
    // Addresses are taken once `strings` is complete, since a growing vector would move its
    // elements and leave the pointers dangling.
    std::vector<ZEPUnicodeString*> pointers;
    for (ZEPUnicodeString& each : strings) pointers.push_back(&each);
    if (repository.WriteStrings(nullptr, keys[k], pointers.data(),
                                static_cast<long>(pointers.size())) != 1)
      return E_FAIL;
  }
  return S_OK;
}

}  // namespace

long WriteSettings(ZEPSettingRepository& repository, const prtgen::Tag& tag,
                   const prtgen::Shape& shape) {
  const int version = 1;
  if (repository.WriteIntegers(nullptr, "Version", &version, 1) != 1) return E_FAIL;
  for (const ZEPPrtSettingRow& row : ZEPPrtSettingTable) {
    // A path row stores one string under its first key; a list row spreads over three keys, the
    // item count and then two columns.
    const long written = ZEPPrtVisitKind(
        row,
        [&](const ZEPPrtPathKind&) -> long {
          const ZEPUnicodeString text(prtgen::PathText(row, tag).c_str());
          return repository.WriteString(nullptr, row.keys[0], &text) == 1 ? S_OK : E_FAIL;
        },
        [&](const ZEPPrtListKind& list) -> long {
          return WriteList(repository, row.keys, prtgen::Column(row, list, false, tag, shape),
                           prtgen::Column(row, list, true, tag, shape));
        });
    if (written != S_OK) return E_FAIL;
  }
  return S_OK;
}

long SaveSettingsFile(const prtgen::Tag& tag, const prtgen::Shape& shape) {
  auto repository = ZEPMakeLayeredSettingRepository("Printers", ZEPMakeSettingStorage());
  if (WriteSettings(*repository, tag, shape) != S_OK) return E_FAIL;
  return repository->SaveRepository(nullptr, nullptr);
}

long ReadSettingsFile(const std::string& directory, ZEPSettingLayerContent* content) {
  return ZEPMakeSettingStorage()->Read(directory, "Printers", content);
}

void Findings::Add(std::string what) {
  _count.fetch_add(1);
  std::lock_guard<std::mutex> lock(_mutex);
  // The kind is the text before the first colon, so "read: got 3" counts under "read"; without a
  // colon find gives npos and the whole text is the kind. This has to come before `what` is moved
  // from below.
  ++_kinds[what.substr(0, what.find(':'))];
  if (_examples.size() < 12) _examples.push_back(std::move(what));
}

std::string Findings::Examples() const {
  std::lock_guard<std::mutex> lock(_mutex);
  std::string text;
  for (const auto& [kind, count] : _kinds) {
    text += "  ";
    text += std::to_string(count);
    text += " x ";
    text += kind;
    text += '\n';
  }
  for (const std::string& each : _examples) {
    text += "  ";
    text += each;
    text += '\n';
  }
  return text;
}

}  // namespace prtthreads
