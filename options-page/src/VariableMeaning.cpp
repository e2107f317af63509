/*
 * Expands ${NAME} references from the environment in one pass from left to right, then words the
 * result with a note on the names that gave nothing. A value put in is not scanned again, so a
 * reference inside it stays as text.
 */
#include "VariableMeaning.h"

#include <QCoreApplication>
#include <cstdlib>

namespace zepprtoptions {

VariableMeaning MeaningOnThisMachine(const QString& stored) {
  VariableMeaning meaning;
  qsizetype from = 0;
  while (from < stored.size()) {
    const qsizetype start = stored.indexOf(QLatin1String("${"), from);
    const qsizetype end = start < 0 ? -1 : stored.indexOf(QLatin1Char('}'), start + 2);
    if (start < 0 || end < 0) {
      meaning.expanded += stored.mid(from);
      break;
    }
    meaning.expanded += stored.mid(from, start - from);
    const QString name = stored.mid(start + 2, end - start - 2);
    meaning.hasVariables = true;
    const char* value = std::getenv(name.toUtf8().constData());
    if (value == nullptr || *value == '\0') {
      // An unset name adds no text and is listed once: with A unset, "${A}/x${A}" gives "/x" and
      // one name.
      if (!meaning.unset.contains(name)) meaning.unset.append(name);
    } else {
      meaning.expanded += QString::fromUtf8(value);
    }
    from = end + 1;
  }
  return meaning;
}

QString DescribeMeaning(const VariableMeaning& meaning) {
  if (!meaning.hasVariables) return {};
  if (meaning.unset.isEmpty()) return meaning.expanded;
  const QString names = meaning.unset.join(QLatin1String(", "));
  const QString note =
      meaning.unset.size() == 1
          ? QCoreApplication::translate("zepprtoptions::VariableMeaning", "%1 is not set here")
                .arg(names)
          : QCoreApplication::translate("zepprtoptions::VariableMeaning", "%1 are not set here")
                .arg(names);
  // Both arguments go in one call, so a "%2" within the path is not taken for the note's place.
  return meaning.expanded.isEmpty() ? note : QStringLiteral("%1 (%2)").arg(meaning.expanded, note);
}

}  // namespace zepprtoptions
