// The counting rules of ReadAttr and WriteAttr in every form, for the
// layered repository (through the registry, in memory) and through the
// scripted repository (which must pass every unscripted call on to the
// real repository unchanged).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "ZEPTestingScriptedRepository.h"

using settingstest::TestController;

namespace {

// Drives one table of calls through a controller and checks each three ways: the returned count,
// the caller's buffer afterwards, and what the key then holds. For a row, Seed stores the starting
// value, RunCase makes the single call that Form selects, and What reads the key back for
// ExpectSame to compare. Rows share one controller but have a key each, so no row sees another's
// value. Two further tests probe the limits on values per key and bytes per text. The whole suite
// runs once per Flavour.
enum class Form { ReadIntegers, ReadStrings, ReadString, WriteIntegers, WriteStrings, WriteString };

// Both members unset means the key has no value; a set but empty vector means it holds an empty
// list, and the checks keep those two apart. The table's rows set one member at most.
struct Stored {
  std::optional<std::vector<int>> integers;
  std::optional<std::vector<std::string>> strings;
};

// The rows of kCases fill this by position, so adding or moving a field means changing every row
// along with it.
struct CountingCase {
  const char* name;
  Stored before;  // stored under the case's key first
  Form form;
  bool nullKey;                   // pass a null key
  // Only the call uses the other key. The state checked afterwards is still that of the seeded
  // key, which must be unchanged. nullKey wins if both are set.
  bool missingKey;                // use a key that holds nothing
  // Array forms hand this to the call as it stands, negative values included, while the local
  // buffer gets no elements for a count of 0 or less. The single-string forms take no count, so
  // there it has no effect.
  long count;                     // buffer size for reads, values given for writes
  // Each index must be below count: it is used on the pointer array without a bounds check.
  std::vector<long> nullEntries;  // string-array entries passed as null
  bool nullBuffer;                // pass a null array / value
  // Array reads return how many values were delivered, so 3 stored and 5 asked for gives 3. Writes
  // return 1 for success however many values were given, and 0 when refused.
  long expected;
  // When an array read is passed null, the local buffer still exists and is still listed, hence
  // {"-"} in those rows; a single read passed null lists nothing.
  std::vector<std::string> filled;  // reads: the buffer afterwards, as text ("-" untouched)
  Stored after;                     // what the key holds afterwards
};

// Three values let the reads ask for fewer (2), exactly as many (3) and more (5).
const Stored kInts{std::vector<int>{7, 8, 9}, std::nullopt};
const Stored kStrings{std::nullopt, std::vector<std::string>{"a", "b", "c"}};
// The start of every write row. 42 is none of the values the writes produce (0, 1, "s0" and so
// on), so a refused write shows as 42 still being there.
const Stored kOne{std::vector<int>{42}, std::nullopt};
const Stored kNothing{};

// clang-format off
const CountingCase kCases[] = {
    {"int read of all values", kInts, Form::ReadIntegers, false, false, 3, {}, false, 3,
     {"7", "8", "9"}, kInts},
    {"int read asks for more than stored", kInts, Form::ReadIntegers, false, false, 5, {}, false, 3,
     {"7", "8", "9", "-", "-"}, kInts},
    {"int read asks for fewer", kInts, Form::ReadIntegers, false, false, 2, {}, false, 2,
     {"7", "8"}, kInts},
    {"int read of a missing key", kInts, Form::ReadIntegers, false, true, 1, {}, false, 0, {"-"},
     kInts},
    {"int read of a string key", kStrings, Form::ReadIntegers, false, false, 1, {}, false, 0, {"-"},
     kStrings},
    {"int read of count 0", kInts, Form::ReadIntegers, false, false, 0, {}, false, 0, {}, kInts},
    {"int read of negative count", kInts, Form::ReadIntegers, false, false, -1, {}, false, 0, {},
     kInts},
    {"int read into null", kInts, Form::ReadIntegers, false, false, 1, {}, true, 0, {"-"}, kInts},
    {"int read of null key", kInts, Form::ReadIntegers, true, false, 1, {}, false, 0, {"-"}, kInts},

    {"string read of all values", kStrings, Form::ReadStrings, false, false, 3, {}, false, 3,
     {"a", "b", "c"}, kStrings},
    {"string read asks for more", kStrings, Form::ReadStrings, false, false, 4, {}, false, 3,
     {"a", "b", "c", "-"}, kStrings},
    {"string read skips null entries", kStrings, Form::ReadStrings, false, false, 3, {1}, false, 2,
     {"a", "<null>", "c"}, kStrings},
    {"string read of a missing key", kStrings, Form::ReadStrings, false, true, 1, {}, false, 0,
     {"-"}, kStrings},
    {"string read of an int key", kInts, Form::ReadStrings, false, false, 1, {}, false, 0, {"-"},
     kInts},
    {"string read into null", kStrings, Form::ReadStrings, false, false, 1, {}, true, 0, {"-"},
     kStrings},
    {"string read of count 0", kStrings, Form::ReadStrings, false, false, 0, {}, false, 0, {},
     kStrings},

    {"single read of a list", kStrings, Form::ReadString, false, false, 1, {}, false, 1, {"a"},
     kStrings},
    {"single read of an empty list", Stored{std::nullopt, std::vector<std::string>{}},
     Form::ReadString, false, false, 1, {}, false, 0, {"-"},
     Stored{std::nullopt, std::vector<std::string>{}}},
    {"single read of an empty string", Stored{std::nullopt, std::vector<std::string>{""}},
     Form::ReadString, false, false, 1, {}, false, 1, {""},
     Stored{std::nullopt, std::vector<std::string>{""}}},
    {"single read of an int key", kInts, Form::ReadString, false, false, 1, {}, false, 0, {"-"},
     kInts},
    {"single read of a missing key", kStrings, Form::ReadString, false, true, 1, {}, false, 0, {"-"},
     kStrings},
    {"single read into null", kStrings, Form::ReadString, false, false, 1, {}, true, 0, {},
     kStrings},

    {"int write", kOne, Form::WriteIntegers, false, false, 2, {}, false, 1, {},
     Stored{std::vector<int>{0, 1}, std::nullopt}},
    {"int write of no values", kOne, Form::WriteIntegers, false, false, 0, {}, false, 1, {},
     Stored{std::vector<int>{}, std::nullopt}},
    {"int write of negative count", kOne, Form::WriteIntegers, false, false, -1, {}, false, 0, {},
     kOne},
    {"int write from null", kOne, Form::WriteIntegers, false, false, 1, {}, true, 0, {}, kOne},
    {"int write of null key", kOne, Form::WriteIntegers, true, false, 1, {}, false, 0, {}, kOne},
    {"string write counts 1, not N", kOne, Form::WriteStrings, false, false, 3, {}, false, 1, {},
     Stored{std::nullopt, std::vector<std::string>{"s0", "s1", "s2"}}},
    {"string write with a null entry stores nothing", kOne, Form::WriteStrings, false, false, 3,
     {2}, false, 0, {}, kOne},
    {"string write of negative count", kOne, Form::WriteStrings, false, false, -2, {}, false, 0, {},
     kOne},
    {"string write of null key", kOne, Form::WriteStrings, true, false, 1, {}, false, 0, {}, kOne},
    {"single write", kOne, Form::WriteString, false, false, 1, {}, false, 1, {},
     Stored{std::nullopt, std::vector<std::string>{"s0"}}},
    {"single write of null", kOne, Form::WriteString, false, false, 1, {}, true, 0, {}, kOne},
    {"single write of null key", kOne, Form::WriteString, true, false, 1, {}, false, 0, {}, kOne},
};
// clang-format on

void Seed(TestController& controller, const std::string& key, const Stored& stored) {
  if (stored.integers) {
    // An empty list must be reported as stored too, with 1 and not 0: the row "single read of an
    // empty list" is seeded that way.
    ASSERT_EQ(1, settingstest::WriteIntegers(controller, key.c_str(), *stored.integers));
  }
  if (stored.strings) {
    ASSERT_EQ(1, settingstest::WriteStrings(controller, key.c_str(), *stored.strings));
  }
}

// Finds the type of a key's value by trying both: reading a value as the other type delivers 0, so
// whichever read returns more than 0 names the type. At most 64 values come back, so a row that
// stores more would be compared against a cut list.
Stored What(TestController& controller, const std::string& key) {
  Stored stored;
  ZEPSettingInfo info;
  // This has to come before the reads, since they return 0 for an absent key and for an empty list
  // alike.
  if (controller.GetInfo(key.c_str(), &info, 0) != 0) {
    return stored;  // no own value
  }
  std::vector<int> integers(64);
  const long ints = controller.ReadAttr(key.c_str(), integers.data(), 64);
  std::vector<ZEPUnicodeString> buffer(64);
  std::vector<ZEPUnicodeString*> pointers;
  for (auto& string : buffer) pointers.push_back(&string);
  const long texts = controller.ReadAttr(key.c_str(), pointers.data(), 64);
  if (texts > 0) {
    stored.strings = std::vector<std::string>();
    for (long i = 0; i < texts; ++i) stored.strings->emplace_back(buffer[i].ConvertToChar());
  } else if (ints > 0) {
    stored.integers = std::vector<int>(integers.begin(), integers.begin() + ints);
  } else {
    // An empty value: its type cannot be told by reading; take the seed's.
    stored.integers = std::vector<int>();
  }
  return stored;
}

// Non-empty lists must match in type and content. Empty ones match whatever their type, because
// What reports every empty value as integers: a seed of no strings comes back as no integers and
// passes through the third branch.
void ExpectSame(const Stored& expected, const Stored& actual) {
  if (expected.strings && !expected.strings->empty()) {
    // ASSERT leaves the function here, so the optional is not dereferenced when it is unset.
    ASSERT_TRUE(actual.strings.has_value());
    EXPECT_EQ(*expected.strings, *actual.strings);
  } else if (expected.integers && !expected.integers->empty()) {
    ASSERT_TRUE(actual.integers.has_value());
    EXPECT_EQ(*expected.integers, *actual.integers);
  } else if (expected.integers || expected.strings) {
    // An empty value is still a value of the user's own.
    EXPECT_TRUE(actual.integers || actual.strings);
    if (actual.integers) {
      EXPECT_TRUE(actual.integers->empty());
    }
    if (actual.strings) {
      EXPECT_TRUE(actual.strings->empty());
    }
  } else {
    EXPECT_FALSE(actual.integers || actual.strings);
  }
}

void RunCase(TestController& controller, const CountingCase& c, const std::string& key) {
  const char* keyArgument = c.nullKey ? nullptr : c.missingKey ? "NoSuchKey" : key.c_str();
  // Without the clamp a count of -1 would convert to a huge size and the buffer allocation would
  // fail. The call itself still receives -1.
  const std::size_t size = c.count > 0 ? static_cast<std::size_t>(c.count) : 0;
  std::vector<std::string> filled;
  long result = 0;
  switch (c.form) {
    case Form::ReadIntegers: {
      // -1 marks an element the call did not touch, and it is listed as "-". A row that stores -1
      // could therefore not be told from an untouched one.
      std::vector<int> buffer(size, -1);
      result = controller.ReadAttr(keyArgument, c.nullBuffer ? nullptr : buffer.data(), c.count);
      for (int value : buffer) filled.push_back(value == -1 ? "-" : std::to_string(value));
      break;
    }
    case Form::ReadStrings: {
      std::vector<ZEPUnicodeString> buffer(size, ZEPUnicodeString("-"));
      std::vector<ZEPUnicodeString*> pointers;
      for (auto& string : buffer) pointers.push_back(&string);
      // A null entry uses up its position without shifting later values: with index 1 null, "a",
      // "b", "c" leave "a" in slot 0 and "c" in slot 2, and the count is 2.
      for (long index : c.nullEntries) pointers[static_cast<std::size_t>(index)] = nullptr;
      result = controller.ReadAttr(keyArgument, c.nullBuffer ? nullptr : pointers.data(), c.count);
      for (std::size_t i = 0; i < size; ++i) {
        filled.push_back(pointers[i] == nullptr ? "<null>" : buffer[i].ConvertToChar());
      }
      break;
    }
    case Form::ReadString: {
      ZEPUnicodeString value("-");
      result = controller.ReadAttr(keyArgument, c.nullBuffer ? nullptr : &value);
      if (!c.nullBuffer) filled.push_back(value.ConvertToChar());
      break;
    }
    case Form::WriteIntegers: {
      std::vector<int> values;
      // The values are their own positions, so a count of 2 writes {0, 1}. For a count of 0 the
      // vector is empty and data() may be null, yet the call must succeed and store an empty list.
      for (std::size_t i = 0; i < size; ++i) values.push_back(static_cast<int>(i));
      result = controller.WriteAttr(keyArgument, c.nullBuffer ? nullptr : values.data(), c.count);
      break;
    }
    case Form::WriteStrings: {
      std::vector<ZEPUnicodeString> values;
      for (std::size_t i = 0; i < size; ++i) {
        // Appended rather than `"s" + ...`: GCC 12 misreads that operator+
        // at -O3 as an overlapping copy (-Wrestrict).
        std::string text = "s";
        text += std::to_string(i);
        values.emplace_back(text.c_str());
      }
      std::vector<ZEPUnicodeString*> pointers;
      // Addresses are taken only once all strings are in place, since a growing vector moves its
      // elements and would leave earlier pointers dangling.
      for (auto& string : values) pointers.push_back(&string);
      for (long index : c.nullEntries) pointers[static_cast<std::size_t>(index)] = nullptr;
      result = controller.WriteAttr(keyArgument, c.nullBuffer ? nullptr : pointers.data(), c.count);
      break;
    }
    case Form::WriteString: {
      ZEPUnicodeString value("s0");
      result = controller.WriteAttr(keyArgument, c.nullBuffer ? nullptr : &value);
      break;
    }
  }
  EXPECT_EQ(c.expected, result);
  if (c.form == Form::ReadIntegers || c.form == Form::ReadStrings || c.form == Form::ReadString) {
    EXPECT_EQ(c.filled, filled);
  }
  // Reads the seeded key, not keyArgument, so rows with a null or missing key also prove that the
  // call left the real value alone.
  ExpectSame(c.after, What(controller, key));
}

enum class Flavour { Layered, Scripted };

class CountingRules : public ::testing::TestWithParam<Flavour> {};

TEST_P(CountingRules, EveryFormFollowsTheCountingTable) {
  const char* name = "CountingRules";
  // In memory only: no file is read or written.
  zeptesting::ScopedEnvironment user("ZEPUserSettingPath", std::nullopt);
  zeptesting::ScopedEnvironment reference("ZEPReferenceSettingPath", std::nullopt);
  if (GetParam() == Flavour::Scripted) {
    // Nothing is scripted on it, so every call goes through to the real repository and the same
    // table must hold. It is installed under the name the controller is then built with.
    zeptesting::InstallRepository(name, std::make_shared<zeptesting::ScriptedRepository>());
  }
  TestController controller(name);
  int index = 0;
  for (const CountingCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string key = "Key" + std::to_string(index++);
    Seed(controller, key, c.before);
    RunCase(controller, c, key);
  }
}

// A key holds at most ZEPSettingMaxValuesPerKey values: a longer write is
// refused whole, one of exactly that many is stored.
TEST_P(CountingRules, WritesBeyondWhatAKeyHoldsAreRefused) {
  const char* name = "CountingBounds";
  zeptesting::ScopedEnvironment user("ZEPUserSettingPath", std::nullopt);
  zeptesting::ScopedEnvironment reference("ZEPReferenceSettingPath", std::nullopt);
  if (GetParam() == Flavour::Scripted) {
    zeptesting::InstallRepository(name, std::make_shared<zeptesting::ScriptedRepository>());
  }
  TestController controller(name);
  const long most = ZEPSettingMaxValuesPerKey;
  // One element more than the limit, so the refused call also stays within the vector.
  std::vector<int> integers(static_cast<std::size_t>(most) + 1, 7);
  EXPECT_EQ(0, controller.WriteAttr("Integers", integers.data(), most + 1));
  // No value at all may be left behind: a write cut down to the limit would show up here.
  EXPECT_EQ(std::nullopt, settingstest::ReadIntegers(controller, "Integers", 1));
  EXPECT_EQ(1, controller.WriteAttr("Integers", integers.data(), most));
  // Starts at 0 so that the 7 below can only come from the read.
  int first = 0;
  EXPECT_EQ(1, controller.ReadAttr("Integers", &first, 1));
  EXPECT_EQ(7, first);

  ZEPUnicodeString text("x");
  // Every entry points to the same string, which gives the list its length without creating that
  // many strings.
  std::vector<ZEPUnicodeString*> strings(static_cast<std::size_t>(most) + 1, &text);
  EXPECT_EQ(0, controller.WriteAttr("Strings", strings.data(), most + 1));
  EXPECT_EQ(std::nullopt, settingstest::ReadStrings(controller, "Strings", 1));
  EXPECT_EQ(1, controller.WriteAttr("Strings", strings.data(), most));
  EXPECT_EQ(std::vector<std::string>{"x"}, settingstest::ReadStrings(controller, "Strings", 1));
}

// A value holds at most ZEPSettingMaxValueBytes bytes of text: a longer
// text is refused whole in either string form, one of exactly that size is
// stored.
TEST_P(CountingRules, TextsBeyondWhatAValueHoldsAreRefused) {
  const char* name = "TextBounds";
  zeptesting::ScopedEnvironment user("ZEPUserSettingPath", std::nullopt);
  zeptesting::ScopedEnvironment reference("ZEPReferenceSettingPath", std::nullopt);
  if (GetParam() == Flavour::Scripted) {
    zeptesting::InstallRepository(name, std::make_shared<zeptesting::ScriptedRepository>());
  }
  TestController controller(name);
  const std::size_t most = static_cast<std::size_t>(ZEPSettingMaxValueBytes);
  // These letters take one byte each, so the character count equals the byte count that the limit
  // is about.
  ZEPUnicodeString tooLong(std::string(most + 1, 'a').c_str());
  ZEPUnicodeString longest(std::string(most, 'b').c_str());
  ZEPUnicodeString shortText("c");
  // The fitting text comes first, so storing entries one by one until the bad one would leave "c"
  // behind and fail the check below.
  ZEPUnicodeString* mixed[] = {&shortText, &tooLong};
  EXPECT_EQ(0, controller.WriteAttr("List", mixed, 2));
  EXPECT_EQ(std::nullopt, settingstest::ReadStrings(controller, "List", 1));
  EXPECT_EQ(0, controller.WriteAttr("Single", &tooLong));
  EXPECT_EQ(std::nullopt, settingstest::ReadString(controller, "Single"));

  ZEPUnicodeString* fitting[] = {&shortText, &longest};
  EXPECT_EQ(1, controller.WriteAttr("List", fitting, 2));
  EXPECT_EQ(1, controller.WriteAttr("Single", &longest));
  const auto single = settingstest::ReadString(controller, "Single");
  ASSERT_TRUE(single.has_value());
  // Comparing the length shows that the text was not cut on the way in or out.
  EXPECT_EQ(most, single->size());
}

INSTANTIATE_TEST_SUITE_P(Repositories, CountingRules,
                         ::testing::Values(Flavour::Layered, Flavour::Scripted),
                         [](const ::testing::TestParamInfo<Flavour>& info) {
                           // Becomes the last part of the test name, which must be unique within
                           // the suite. A third Flavour needs its own branch here, or it would
                           // also be called "Scripted".
                           return info.param == Flavour::Layered ? "Layered" : "Scripted";
                         });

}  // namespace
