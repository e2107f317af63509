// Counts the frees of automation strings and safe arrays in a test program.
//
// The program defines ZEPFreeString and FreeVariantSafeArray itself; being
// the executable's, these definitions take the place of libVN4CORE's for
// every caller (the component included) and forward to the library's own.
// Values the recording automation object hands out, or is handed, are
// tracked; every free is checked against them: a tracked value is freed
// once, never twice, and nothing untracked is freed. Frees made inside
// FreeVariantSafeArray (the strings of the array's elements) are the array's
// own business and are not counted.
#ifndef ZEPPrtAutomationFreeLog_h
#define ZEPPrtAutomationFreeLog_h

#include <string>
#include <vector>

namespace zepprtdump {

class AutomationFreeLog {
 public:
  static AutomationFreeLog& Instance();

  // A string or array that now lives and must be freed once.
  void TrackString(const void* str);
  void TrackArray(const void* array);
  // Forgets everything tracked and every fault seen.
  void Clear();

  void OnStringFreed(const void* str);
  void OnArrayFreed(const void* array);

  // The values tracked since Clear that are not freed yet, and every free
  // that was not of a live tracked value ("double free of ...",
  // "free of an untracked ..."). Empty when everything went right.
  std::vector<std::string> Faults() const;
  int FreedStrings() const { return _freedStrings; }
  int FreedArrays() const { return _freedArrays; }

 private:
  struct Entry {
    const void* value;
    bool isArray;
    bool live;
  };
  Entry* Find(const void* value, bool isArray);
  void Track(const void* value, bool isArray);
  void OnFreed(const void* value, bool isArray);

  std::vector<Entry> _entries;
  std::vector<std::string> _faults;
  int _freedStrings = 0;
  int _freedArrays = 0;
};

}  // namespace zepprtdump

#endif
