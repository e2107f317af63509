// What the page refuses before anything is saved: texts the repository
// cannot hold as they are, a printer directory entry without a directory, a
// group without a name. Each check returns the problem in words (what is
// wrong and what to do), or an empty string when there is none.
#ifndef ZEPPRTOPTIONS_INPUT_CHECK_H
#define ZEPPRTOPTIONS_INPUT_CHECK_H

#include <QString>

namespace zepprtoptions {

// A text the settings cannot store unchanged: one holding a NUL character
// (the component's strings would end there), an unpaired surrogate (it
// would be stored as U+FFFD), or more bytes than a value holds.
QString StorableTextProblem(const QString& text);

// A printer directory entry's directory: not empty (nor only blanks), and
// storable.
QString DirectoryProblem(const QString& directory);
// A group's name: not empty (nor only blanks), and storable. Its printers
// only need to be storable.
QString GroupNameProblem(const QString& name);
// More entries than a setting's list holds.
QString EntryCountProblem(qsizetype count);

}  // namespace zepprtoptions

#endif
