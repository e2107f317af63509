// show and show --json over long lists, through the built tool and the real
// component: every entry printed exactly as before, in order, the texts that
// need escaping among them at the start.
#include <cstdio>
#include <string>
#include <vector>

#include "ToolProcess.h"

namespace {

// Indices stay below 20000, so Padded gives each of them the same six-digit width.
constexpr int kRegularEntries = 20000;

// Holds neither ':' nor '=', the separators used in Store, so it can stand on either side of one.
const std::string kTricky =
    "a \"quoted\" \\ back\tslash\nnew line \x01 caf\xC3\xA9 \xF0\x9F\x96\xA8";
// The literal is split after \x85 because a hex escape takes as many hex digits as follow, and the
// c of "c1" would be read as part of it.
const std::string kInvisible =
    "zero\xE2\x80\x8Bwidth \xE2\x80\xAEturned \xC2\x85"
    "c1 \x7F";

// 7 as "000007".
std::string Padded(int i) {
  // Sixteen bytes hold any 32-bit int with its sign and the closing NUL.
  char text[16];
  std::snprintf(text, sizeof text, "%06d", i);
  return text;
}
std::string Directory(int i) { return "/srv/printers/directory-" + Padded(i); }
std::string Group(int i) { return "group-" + Padded(i); }
// For 7 this gives "lp7,lp8". The comma is part of the text: both outputs show the printers as one
// string.
std::string Printers(int i) { return "lp" + std::to_string(i) + ",lp" + std::to_string(i + 1); }

// The regular entries' states: every third protected.
const char* State(int i) { return i % 3 == 0 ? "Protect" : "Free"; }

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, since an empty match is found at every
// position and the loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

// GoogleTest builds a new fixture object for each test, so each test calls Store itself before it
// reads anything.
class ShowLongList : public zepprtadmin::testing::ToolTest {
 protected:
  // The settings of the test: the tricky entries, then kRegularEntries more
  // in each list, and a path that needs escaping.
  void Store();
};

// The handwritten entries probe how an argument is split. A directory is cut at its last colon, so
// "C:\x:y:Free" gives the path "C:\x:y"; a group is cut at its first equals sign, so "eq=a=b"
// gives "eq" and "a=b". A lone "=" is a group with both texts empty, and the states "free" and
// "PROTECT" are printed later as "Free" and "Protect".
void ShowLongList::Store() {
  std::vector<std::string> directories = {
      "set-directories", kTricky + ":Protect", kInvisible + ":free", "C:\\x:y:Free",
      ":Free",           "/srv/plain:PROTECT"};
  std::vector<std::string> groups = {"set-groups", kTricky + "=" + kInvisible, "=", "eq=a=b",
                                     "# not=#"};
  for (int i = 0; i < kRegularEntries; ++i) {
    // Entry 7 becomes "/srv/printers/directory-000007:Free", as 7 % 3 is 1, and its group
    // "group-000007=lp7,lp8".
    directories.push_back(Directory(i) + ":" + State(i));
    groups.push_back(Group(i) + "=" + Printers(i));
  }
  // The JSON test expects version 3 in the settings file after these three commands. The driver
  // path is left unset on purpose of both tests, which expect its default.
  Succeed(directories);
  Succeed(groups);
  Succeed({"set-new-directory", kTricky});
}

TEST_F(ShowLongList, EveryEntryIsPrintedAsStoredInItsOrder) {
  Store();
  // The order here is that of Store: handwritten entries first, then the regular ones. Invisible
  // characters must appear as escapes, never raw.
  std::string expected =
      "PrinterDirectories:\n"
      "  \"a \\\"quoted\\\" \\\\ back\\tslash\\nnew line \\x01 caf\xC3\xA9 \xF0\x9F\x96\xA8\" "
      "Protect\n"
      "  \"zero\\u{200B}width \\u{202E}turned \\u{85}c1 \\x7F\" Free\n"
      "  \"C:\\\\x:y\" Free\n"
      "  \"\" Free\n"
      "  \"/srv/plain\" Protect\n";
  for (int i = 0; i < kRegularEntries; ++i)
    expected += "  \"" + Directory(i) + "\" " + State(i) + "\n";
  expected +=
      "NewPrinterDirectory: \"a \\\"quoted\\\" \\\\ back\\tslash\\nnew line \\x01 "
      "caf\xC3\xA9 \xF0\x9F\x96\xA8\"\n"
      "DriverConfigurationPath: not set (default \"${ZEPUserSettingPath}/Printers/Drivers.cfg\")\n"
      "PrinterGroups:\n"
      "  \"a \\\"quoted\\\" \\\\ back\\tslash\\nnew line \\x01 caf\xC3\xA9 \xF0\x9F\x96\xA8\" = "
      "\"zero\\u{200B}width \\u{202E}turned \\u{85}c1 \\x7F\"\n"
      "  \"\" = \"\"\n"
      "  \"eq\" = \"a=b\"\n"
      "  \"# not\" = \"#\"\n";
  for (int i = 0; i < kRegularEntries; ++i)
    expected += "  \"" + Group(i) + "\" = \"" + Printers(i) + "\"\n";
  EXPECT_EQ(Succeed({"show"}), expected);
  // One setting alone, and a list after a path.
  EXPECT_EQ(Succeed({"show", "new-directory", "groups"}),
            expected.substr(
                expected.find("NewPrinterDirectory:"),
                expected.find("DriverConfigurationPath:") - expected.find("NewPrinterDirectory:")) +
                expected.substr(expected.find("PrinterGroups:")));
}

TEST_F(ShowLongList, TheJsonDocumentHoldsEveryEntryInItsOrder) {
  Store();
  std::string directories;
  std::string groups;
  for (int i = 0; i < kRegularEntries; ++i) {
    // JSON allows no comma after the last element. The regular entries end each list, so only
    // index 19999 goes without one, and each handwritten entry before them has its comma.
    const char* comma = i + 1 < kRegularEntries ? "," : "";
    directories += "        {\n          \"path\": \"" + Directory(i) +
                   "\",\n          \"state\": \"" + State(i) + "\"\n        }" + comma + "\n";
    groups += "        {\n          \"name\": \"" + Group(i) + "\",\n          \"printers\": \"" +
              Printers(i) + "\"\n        }" + comma + "\n";
  }
  // Shared by the three stored settings; the driver path has its own block with kind "default" and
  // nulls. DIR stands for the settings directory.
  const std::string origin = R"(      "origin": {
        "kind": "user",
        "level": null,
        "directory": "DIR",
        "file": "DIR/Printers.zepsettings",
        "version": 3,
        "fromCopy": false,
        "copiedAt": null
      },
      "lock": {
        "locked": false,
        "kind": null,
        "level": null,
        "directory": null
      },
      "changedByUser": true,
      "setAtThisLevel": false
)";
  // In a raw string the backslashes are literal, so these are the escapes as printed. JSON writes
  // the printer sign U+1F5A8 as the surrogate pair d83d dda8, where the text output keeps its
  // UTF-8 bytes.
  const std::string tricky =
      R"("a \"quoted\" \\ back\tslash\nnew line \u0001 caf\u00e9 \ud83d\udda8")";
  const std::string expected = R"({
  "mode": "user",
  "layers": [
    {
      "kind": "user",
      "level": null,
      "own": true,
      "directory": "DIR",
      "source": "file",
      "file": "DIR/Printers.zepsettings",
      "version": 3,
      "copiedAt": null,
      "problem": null
    }
  ],
  "warnings": [],
  "settings": {
    "PrinterDirectories": {
      "shortName": "directories",
      "value": [
        {
          "path": )" + tricky + R"(,
          "state": "Protect"
        },
        {
          "path": "zero\u200bwidth \u202eturned \u0085c1 \u007f",
          "state": "Free"
        },
        {
          "path": "C:\\x:y",
          "state": "Free"
        },
        {
          "path": "",
          "state": "Free"
        },
        {
          "path": "/srv/plain",
          "state": "Protect"
        },
)" + directories + R"(      ],
      "stored": true,
      "storedEmpty": false,
      "isDefault": false,
)" + origin + R"(    },
    "NewPrinterDirectory": {
      "shortName": "new-directory",
      "value": )" + tricky + R"(,
      "stored": true,
      "storedEmpty": false,
      "isDefault": false,
)" + origin + R"(    },
    "DriverConfigurationPath": {
      "shortName": "driver-config",
      "value": "${ZEPUserSettingPath}/Printers/Drivers.cfg",
      "stored": false,
      "storedEmpty": false,
      "isDefault": true,
      "origin": {
        "kind": "default",
        "level": null,
        "directory": null,
        "file": null,
        "version": null,
        "fromCopy": false,
        "copiedAt": null
      },
      "lock": {
        "locked": false,
        "kind": null,
        "level": null,
        "directory": null
      },
      "changedByUser": false,
      "setAtThisLevel": false
    },
    "PrinterGroups": {
      "shortName": "groups",
      "value": [
        {
          "name": )" + tricky + R"(,
          "printers": "zero\u200bwidth \u202eturned \u0085c1 \u007f"
        },
        {
          "name": "",
          "printers": ""
        },
        {
          "name": "eq",
          "printers": "a=b"
        },
        {
          "name": "# not",
          "printers": "#"
        },
)" + groups + R"(      ],
      "stored": true,
      "storedEmpty": false,
      "isDefault": false,
)" + origin + R"(    }
  }
}
)";
  // The real directory is replaced by DIR before comparing, so the expected document does not
  // depend on where the test runs.
  EXPECT_EQ(ReplaceAll(Succeed({"show", "--json"}), settingsDirectory.string(), "DIR"), expected);
}

}  // namespace
