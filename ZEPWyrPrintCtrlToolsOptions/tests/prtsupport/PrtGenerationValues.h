// Printer settings whose every entry carries the tag of the write that made
// it (a writer and its generation), so that a reader can tell a whole value
// from a mix of two writes: the lists of one write have a length of their
// own, every entry names its write and position, and the directories'
// protection states follow a pattern drawn from the tag. Shared by the
// threaded tests and the soak driver (header only, no test framework).
#ifndef PrtGenerationValues_h
#define PrtGenerationValues_h

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "ZEPIPrtPrintersSettingAtt.h"
#include "ZEPListValZEPUnicodeString.h"
#include "ZEPPrtPrintersSettingTable.h"
#include "ZEPSettingLayerContent.h"
#include "ZEPUnicodeString.h"

namespace prtgen {

using Strings = std::vector<std::string>;

struct Tag {
  long writer = -1;
  long generation = -1;
  bool operator==(const Tag& other) const = default;
  bool IsSet() const { return writer >= 0 && generation >= 0; }
};

// The texts joined (one string built up, so no temporary is prepended to).
inline std::string Join(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& part : parts) text += part;
  return text;
}

inline std::string TagText(const Tag& tag) {
  std::string text = std::to_string(tag.writer);
  text += '.';
  text += std::to_string(tag.generation);
  return text;
}

// How long and how heavy the lists of a write are: `base` entries plus up to
// `spread - 1` more, chosen by the tag; each entry padded with `padding`
// characters (a large save takes longer, so a kill lands inside it more often).
struct Shape {
  int base = 1;
  int spread = 17;
  int padding = 0;
};

inline std::uint64_t Mix(const Tag& tag, std::uint64_t salt) {
  // splitmix64 of the tag: neighbouring writes get unrelated lengths and states.
  std::uint64_t x = static_cast<std::uint64_t>(tag.writer) * 0x9E3779B97F4A7C15ull ^
                    static_cast<std::uint64_t>(tag.generation) * 0xD1B54A32D192ED03ull ^ salt;
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The texts of one setting start with "/" and its short name, and a list's
// columns add the column's name: "/directories.path", "/groups.printers",
// "/new-directory".
inline std::string Prefix(const ZEPPrtSettingRow& row, const char* column = nullptr) {
  std::string prefix = "/";
  prefix += row.shortName;
  if (column != nullptr) {
    prefix += '.';
    prefix += column;
  }
  return prefix;
}

// How many entries a list setting's write `tag` has.
inline int ListLength(const ZEPPrtSettingRow& row, const Tag& tag, const Shape& shape) {
  const std::uint64_t salt = 1 + static_cast<std::uint64_t>(row.id);
  return shape.base + static_cast<int>(Mix(tag, salt) % static_cast<std::uint64_t>(shape.spread));
}

// "<prefix>/<writer>/<generation>/<position>" with its padding.
inline std::string Entry(const std::string& prefix, const Tag& tag, int position,
                         const Shape& shape) {
  std::string text = prefix;
  text += '/';
  text += std::to_string(tag.writer);
  text += '/';
  text += std::to_string(tag.generation);
  text += '/';
  text += std::to_string(position);
  if (shape.padding > 0) {
    text += '/';
    text.append(static_cast<std::size_t>(shape.padding), 'p');
  }
  return text;
}

// The state word at `position` of write `tag`, for a column that takes only
// its state words.
inline const char* StateOf(const ZEPPrtListKind& list, const Tag& tag, int position) {
  const std::uint64_t bits = Mix(tag, 100 + static_cast<std::uint64_t>(position / 64));
  const std::size_t word = ((bits >> (position % 64)) & 1) % list.stateWords.size();
  return list.stateWords[word];
}

// Column `second` (false: the first) of a list setting's write `tag`.
inline Strings Column(const ZEPPrtSettingRow& row, const ZEPPrtListKind& list, bool second,
                      const Tag& tag, const Shape& shape) {
  Strings column;
  const int length = ListLength(row, tag, shape);
  for (int i = 1; i <= length; ++i) {
    if (second && !list.stateWords.empty())
      column.push_back(StateOf(list, tag, i));
    else
      column.push_back(Entry(Prefix(row, (second ? list.second : list.first).name), tag, i, shape));
  }
  return column;
}

// A path setting's text of write `tag`.
inline std::string PathText(const ZEPPrtSettingRow& row, const Tag& tag) {
  return Entry(Prefix(row), tag, 0, Shape{});
}

// The tag an entry written by Entry(prefix, ...) carries, and its position;
// false when the text is not such an entry.
inline bool ParseEntry(const std::string& text, const char* prefix, Tag* tag, int* position) {
  std::string lead = prefix;
  lead += '/';
  if (text.compare(0, lead.size(), lead) != 0) return false;
  const char* p = text.c_str() + lead.size();
  long numbers[3];
  for (int n = 0; n < 3; ++n) {
    char* end = nullptr;
    if (*p < '0' || *p > '9') return false;
    numbers[n] = std::strtol(p, &end, 10);
    if (n < 2 && *end != '/') return false;
    if (n == 2 && *end != '\0' && *end != '/') return false;
    p = *end == '/' ? end + 1 : end;
  }
  tag->writer = numbers[0];
  tag->generation = numbers[1];
  *position = static_cast<int>(numbers[2]);
  return true;
}

// Whether `first` and `second` are exactly the two lists one write of the
// list setting `row` made: the first entry names the write, whose lists are
// then made again and compared. Sets *tag to it. `why` tells what is wrong
// otherwise.
inline bool IsWholeList(const ZEPPrtSettingRow& row, const ZEPPrtListKind& list,
                        const Strings& first, const Strings& second, const Shape& shape, Tag* tag,
                        std::string* why) {
  if (first.empty() || second.empty()) {
    *why = "an empty list";
    return false;
  }
  int position = 0;
  if (!ParseEntry(first.front(), Prefix(row, list.first.name).c_str(), tag, &position)) {
    *why = Join({"an entry no write made: ", first.front()});
    return false;
  }
  if (first != Column(row, list, false, *tag, shape) ||
      second != Column(row, list, true, *tag, shape)) {
    *why = Join({"not the lists of write ", TagText(*tag), " (", std::to_string(first.size()),
                 " and ", std::to_string(second.size()), " entries)"});
    return false;
  }
  return true;
}

// A one-string value made by Entry(prefix, tag, 0, Shape{}).
inline bool IsWholePath(const std::string& text, const char* prefix, Tag* tag, std::string* why) {
  int position = -1;
  if (!ParseEntry(text, prefix, tag, &position) || position != 0 ||
      text != Entry(prefix, *tag, 0, Shape{})) {
    *why = Join({"a path no write made: ", text});
    return false;
  }
  return true;
}

inline ZEPListValZEPUnicodeString ToList(const Strings& items) {
  ZEPListValZEPUnicodeString list;
  for (const std::string& item : items) list.Append(ZEPUnicodeString(item.c_str()));
  return list;
}

inline Strings FromList(const ZEPListValZEPUnicodeString& list) {
  Strings items;
  for (int i = 1; i <= list.Size(); ++i) items.emplace_back(list[i].ConvertToChar());
  return items;
}

// What a repository file (or any layer) holds of one printer setting.
enum class Found { Absent, Whole, Broken };

struct FoundSetting {
  Found found = Found::Absent;  // Absent: none of its keys holds a value
  Tag tag;                      // Whole: the write it comes from
  std::string why;              // Broken: what is wrong
  bool locked = false;          // its keys' lock (the first key's)
  bool lockMixed = false;       // its keys are not all locked or all unlocked
  long read = 0;                // ReadSetting: the getter's result
};

// The settings in the order of ZEPPrtSettingTable.
struct FoundSettings {
  FoundSetting settings[ZEPPrtSettingCount];
};

inline const ZEPSettingValue* ValueOf(const ZEPSettingLayerContent& content, const char* key) {
  auto found = content.find(key);
  return found != content.end() && found->second.value ? &*found->second.value : nullptr;
}

inline bool LockOf(const ZEPSettingLayerContent& content, const char* key) {
  auto found = content.find(key);
  return found != content.end() && found->second.locked;
}

// Examines every printer setting that `content` holds: each must be one
// write's whole value (a list's count and both arrays, a path's one string)
// or absent altogether.
inline FoundSettings Examine(const ZEPSettingLayerContent& content, const Shape& shape) {
  FoundSettings result;
  for (std::size_t s = 0; s < ZEPPrtSettingCount; ++s) {
    const ZEPPrtSettingRow& row = ZEPPrtSettingTable[s];
    FoundSetting& setting = result.settings[s];
    setting.locked = LockOf(content, row.keys[0]);
    const ZEPSettingValue* values[3] = {};
    int present = 0;
    for (std::size_t k = 0; k < row.keyCount; ++k) {
      values[k] = ValueOf(content, row.keys[k]);
      present += values[k] != nullptr ? 1 : 0;
      if (LockOf(content, row.keys[k]) != setting.locked) setting.lockMixed = true;
    }
    if (present == 0) continue;
    setting.found = Found::Broken;
    if (present != static_cast<int>(row.keyCount)) {
      setting.why = Join({row.name, ": ", std::to_string(present), " of its ",
                          std::to_string(row.keyCount), " keys hold a value"});
      continue;
    }
    std::string why;
    const bool whole = ZEPPrtVisitKind(
        row,
        [&](const ZEPPrtPathKind&) {
          const ZEPSettingValue& value = *values[0];
          if (value.kind != ZEPSettingValue::Kind::Strings || value.strings.size() != 1) {
            why = "not one string";
            return false;
          }
          return IsWholePath(value.strings[0], Prefix(row).c_str(), &setting.tag, &why);
        },
        [&](const ZEPPrtListKind& list) {
          const ZEPSettingValue& count = *values[0];
          const bool shaped = count.kind == ZEPSettingValue::Kind::Integers &&
                              count.integers.size() == 1 &&
                              values[1]->kind == ZEPSettingValue::Kind::Strings &&
                              values[2]->kind == ZEPSettingValue::Kind::Strings &&
                              count.integers[0] == static_cast<int>(values[1]->strings.size());
          if (!shaped) {
            why = "its count does not match its entries";
            return false;
          }
          return IsWholeList(row, list, values[1]->strings, values[2]->strings, shape, &setting.tag,
                             &why);
        });
    if (whole) {
      setting.found = Found::Whole;
    } else {
      setting.why = Join({row.name, ": ", why});
    }
  }
  return result;
}

// Setting `row` of write `tag` stored through the component's interface;
// the setter's result.
inline long WriteSetting(ZEPIPrtPrintersSettingAtt& settings, const ZEPPrtSettingRow& row,
                         const Tag& tag, const Shape& shape) {
  return ZEPPrtVisitKind(
      row,
      [&](const ZEPPrtPathKind& path) -> long {
        return (settings.*path.set)(ZEPUnicodeString(PathText(row, tag).c_str()));
      },
      [&](const ZEPPrtListKind& list) -> long {
        return list.set(settings, ToList(Column(row, list, false, tag, shape)),
                        ToList(Column(row, list, true, tag, shape)));
      });
}

// Setting `row` as its getter hands it out: Whole with its write's tag,
// Absent when the getter fails the way it does with nothing stored (no
// entry, or the path's default), else Broken with what is wrong in `why`
// (the setting's name left to the caller) and the getter's result in `read`.
inline FoundSetting ReadSetting(ZEPIPrtPrintersSettingAtt& settings, const ZEPPrtSettingRow& row,
                                const Shape& shape) {
  FoundSetting setting;
  long read = E_FAIL;
  bool whole = false;
  bool nothing = false;
  std::string why;
  ZEPPrtVisitKind(
      row,
      [&](const ZEPPrtPathKind& path) {
        ZEPUnicodeString value;
        read = (settings.*path.get)(value);
        const std::string text = value.ConvertToChar();
        const char* fallback = path.DefaultNow();
        nothing = read == E_FAIL && text == (fallback != nullptr ? fallback : "");
        whole = read == S_OK && IsWholePath(text, Prefix(row).c_str(), &setting.tag, &why);
      },
      [&](const ZEPPrtListKind& list) {
        ZEPListValZEPUnicodeString first, second;
        read = (settings.*list.get)(first, second);
        const Strings a = FromList(first), b = FromList(second);
        nothing = read == E_FAIL && a.empty() && b.empty();
        whole = read == S_OK && IsWholeList(row, list, a, b, shape, &setting.tag, &why);
      });
  if (whole) {
    setting.found = Found::Whole;
  } else if (!nothing) {
    setting.found = Found::Broken;
    setting.why = why;
  }
  setting.read = read;
  return setting;
}

}  // namespace prtgen

#endif
