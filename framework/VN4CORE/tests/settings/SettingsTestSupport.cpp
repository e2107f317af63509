/*
 * Converts between standard containers and the raw pointer arrays that controller and repository
 * calls take, so a test can write and compare settings as plain vectors and strings. String arrays
 * take two steps: one vector owns the ZEPUnicodeString objects, and a second holds bare pointers
 * to them and is what the call receives. The read helpers turn a result other than the expected
 * number into nullopt. The remaining helpers work on files as raw bytes and mode bits, and build
 * entries that the storage can write to disk.
 */
#include "SettingsTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "ZEPSettingStorage.h"

namespace settingstest {

namespace {

// Each string sits behind its own unique_ptr, so its address stays the same while the vector grows
// and when it is returned.
std::vector<std::unique_ptr<ZEPUnicodeString>> MakeStrings(const std::vector<std::string>& values) {
  std::vector<std::unique_ptr<ZEPUnicodeString>> strings;
  for (const std::string& value : values) {
    strings.push_back(std::make_unique<ZEPUnicodeString>(value.c_str()));
  }
  return strings;
}

// The result borrows from `owned` and is valid only while that vector lives; the callers keep both
// as locals across the call.
std::vector<ZEPUnicodeString*> Pointers(
    const std::vector<std::unique_ptr<ZEPUnicodeString>>& owned) {
  std::vector<ZEPUnicodeString*> pointers;
  for (const auto& string : owned) pointers.push_back(string.get());
  return pointers;
}

}  // namespace

// Taking the vector by value gives the call a writable buffer that is not the caller's.
long WriteIntegers(TestController& controller, const char* key, std::vector<int> values) {
  return controller.WriteAttr(key, values.data(), static_cast<long>(values.size()));
}

long WriteStrings(TestController& controller, const char* key,
                  const std::vector<std::string>& values) {
  auto owned = MakeStrings(values);
  auto pointers = Pointers(owned);
  return controller.WriteAttr(key, pointers.data(), static_cast<long>(pointers.size()));
}

std::optional<std::vector<int>> ReadIntegers(TestController& controller, const char* key,
                                             long count) {
  // The filler makes a slot that a read counted but never wrote show up as -12345 rather than as a
  // plausible 0. `count` must not be negative, since the cast would turn it into a huge size.
  std::vector<int> values(static_cast<std::size_t>(count), -12345);
  if (controller.ReadAttr(key, values.data(), count) != count) return std::nullopt;
  return values;
}

std::optional<std::vector<std::string>> ReadStrings(TestController& controller, const char* key,
                                                    long count) {
  // Makes `count` empty strings for the read to fill in through their pointers.
  auto owned = MakeStrings(std::vector<std::string>(static_cast<std::size_t>(count)));
  auto pointers = Pointers(owned);
  if (controller.ReadAttr(key, pointers.data(), count) != count) return std::nullopt;
  std::vector<std::string> values;
  // The text is copied out here because the owning strings go away when the function returns.
  for (const auto& string : owned) values.emplace_back(string->ConvertToChar());
  return values;
}

std::optional<std::string> ReadString(TestController& controller, const char* key) {
  ZEPUnicodeString value("");
  if (controller.ReadAttr(key, &value) != 1) return std::nullopt;
  return std::string(value.ConvertToChar());
}

long WriteIntegers(ZEPSettingRepository& repository, const char* key, std::vector<int> values) {
  return repository.WriteIntegers(nullptr, key, values.data(), static_cast<long>(values.size()));
}

long WriteStrings(ZEPSettingRepository& repository, const char* key,
                  const std::vector<std::string>& values) {
  auto owned = MakeStrings(values);
  auto pointers = Pointers(owned);
  return repository.WriteStrings(nullptr, key, pointers.data(), static_cast<long>(pointers.size()));
}

std::optional<std::vector<int>> ReadIntegers(ZEPSettingRepository& repository, const char* key,
                                             long count) {
  std::vector<int> values(static_cast<std::size_t>(count), -12345);
  if (repository.ReadIntegers(nullptr, key, values.data(), count) != count) return std::nullopt;
  return values;
}

std::optional<std::vector<std::string>> ReadStrings(ZEPSettingRepository& repository,
                                                    const char* key, long count) {
  auto owned = MakeStrings(std::vector<std::string>(static_cast<std::size_t>(count)));
  auto pointers = Pointers(owned);
  if (repository.ReadStrings(nullptr, key, pointers.data(), count) != count) return std::nullopt;
  std::vector<std::string> values;
  for (const auto& string : owned) values.emplace_back(string->ConvertToChar());
  return values;
}

std::string ReadFileBytes(const std::string& path) {
  struct stat status;
  // The two markers let a test compare a missing path or a directory with an expected string like
  // any other content. stat follows a symbolic link, so a link to a regular file gives the bytes
  // of its target.
  if (stat(path.c_str(), &status) != 0) return "<missing>";
  if (!S_ISREG(status.st_mode)) return "<not a file>";
  std::ifstream in(path, std::ios::binary);
  // Stream-buffer iterators take the bytes as they are; formatted extraction would skip
  // whitespace.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  // Truncates and rewrites an existing file in place, so it stays the same file with the same
  // mode.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

unsigned FileMode(const std::string& path) {
  struct stat status;
  // No real result can equal ~0u, because the mask below leaves at most 07777.
  if (stat(path.c_str(), &status) != 0) return ~0u;
  // Drops the file-type bits but keeps setuid, setgid and sticky: 0100644 becomes 0644.
  return static_cast<unsigned>(status.st_mode & 07777);
}

ZEPSettingEntry IntegerEntry(std::vector<int> values, bool locked) {
  ZEPSettingEntry entry;
  entry.value = ZEPSettingValue::OfIntegers(std::move(values));
  entry.locked = locked;
  return entry;
}

ZEPSettingEntry StringEntry(std::vector<std::string> values, bool locked) {
  ZEPSettingEntry entry;
  entry.value = ZEPSettingValue::OfStrings(std::move(values));
  entry.locked = locked;
  return entry;
}

// The value stays as a new entry has it, so only the lock is set.
ZEPSettingEntry LockOnlyEntry() {
  ZEPSettingEntry entry;
  entry.locked = true;
  return entry;
}

void WriteRepositoryFile(const std::string& directory, const std::string& name,
                         const ZEPSettingLayerContent& content) {
  std::vector<ZEPSettingChange> changes;
  for (const auto& [key, entry] : content) changes.push_back({key, entry});
  // A failed ASSERT leaves only this helper, not the test that called it; a caller that must stop
  // has to check HasFatalFailure.
  ASSERT_EQ(S_OK, ZEPMakeSettingStorage()->Write(directory, name, changes, true, nullptr));
}

}  // namespace settingstest
