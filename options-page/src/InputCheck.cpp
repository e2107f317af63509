/*
 * Words the reasons why a text or a list cannot be saved. Each check returns the end of a
 * sentence, to which the caller adds the subject, or an empty string when nothing is wrong. The
 * checks for directories and group names refuse blank text first and leave the rest to
 * StorableTextProblem().
 */
#include "InputCheck.h"

#include <QCoreApplication>

#include "ZEPSettingLimits.h"

namespace zepprtoptions {
namespace {

QString Tr(const char* text) {
  return QCoreApplication::translate("zepprtoptions::InputCheck", text);
}

// A high surrogate is accepted only with a low one right after it, and the pair is then skipped as
// one character. A high one at the end of the text, or a low one on its own, is unpaired.
bool HasUnpairedSurrogate(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate()) {
      if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        ++i;
        continue;
      }
      return true;
    }
    if (c.isLowSurrogate()) return true;
  }
  return false;
}

}  // namespace

QString StorableTextProblem(const QString& text) {
  if (text.contains(QChar(u'\0'))) {
    return Tr("holds a NUL character, which a setting cannot store: remove it");
  }
  if (HasUnpairedSurrogate(text)) {
    return Tr(
        "holds a broken character (half of a surrogate pair), which a setting cannot "
        "store: type the character again");
  }
  // The limit counts UTF-8 bytes, not characters: "é" is one character but 2 bytes.
  const qsizetype bytes = text.toUtf8().size();
  if (!ZEPIsStorableSettingText(static_cast<std::size_t>(bytes))) {
    return Tr("is %1 bytes long, more than a setting holds (%2 bytes): shorten it")
        .arg(bytes)
        .arg(static_cast<qlonglong>(ZEPSettingMaxValueBytes));
  }
  return {};
}

QString DirectoryProblem(const QString& directory) {
  if (directory.trimmed().isEmpty()) {
    return Tr("has no directory: type one, or remove the entry");
  }
  return StorableTextProblem(directory);
}

QString GroupNameProblem(const QString& name) {
  if (name.trimmed().isEmpty()) return Tr("has no name: type one, or remove the group");
  return StorableTextProblem(name);
}

QString EntryCountProblem(qsizetype count) {
  // Exactly the maximum is still accepted.
  if (count <= static_cast<qsizetype>(ZEPSettingMaxValuesPerKey)) return {};
  return Tr("has %1 entries, more than a setting holds (%2): remove some")
      .arg(count)
      .arg(static_cast<qlonglong>(ZEPSettingMaxValuesPerKey));
}

}  // namespace zepprtoptions
