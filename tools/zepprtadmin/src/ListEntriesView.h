// A list setting's entries read where they are held, without a copy: show
// prints a long list straight from the lists the component handed out.
#ifndef ZEPPRTADMIN_LIST_ENTRIES_VIEW_H
#define ZEPPRTADMIN_LIST_ENTRIES_VIEW_H

#include <cstddef>
#include <string_view>

namespace zepprtadmin {

class ListEntriesView {
 public:
  virtual ~ListEntriesView() = default;
  virtual std::size_t Count() const = 0;
  // The two columns of entry `index` (from 0, below Count()), valid as long
  // as the view lives.
  virtual std::string_view First(std::size_t index) const = 0;
  virtual std::string_view Second(std::size_t index) const = 0;
};

}  // namespace zepprtadmin

#endif
