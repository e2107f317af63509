// What a stored value with ${NAME} references means on this machine.
//
// The component stores and returns references to environment variables as
// they are ("${ZEPUserSettingPath}"); the page shows the value as stored and
// beside it what it stands for here, from this process's environment.
#ifndef ZEPPRTOPTIONS_VARIABLE_MEANING_H
#define ZEPPRTOPTIONS_VARIABLE_MEANING_H

#include <QString>
#include <QStringList>

namespace zepprtoptions {

struct VariableMeaning {
  bool hasVariables = false;  // the text holds at least one ${NAME}
  QString expanded;           // every ${NAME} replaced by its value here
  QStringList unset;          // the names that are unset (or empty) here
};

// A "${" without its "}" and a "$" not followed by "{" stand as they are.
VariableMeaning MeaningOnThisMachine(const QString& stored);

// The words shown beside the value: "/home/me/.config/zep", or
// "/srv/print (ZEPPrintersPath is not set here)"; empty without variables.
QString DescribeMeaning(const VariableMeaning& meaning);

}  // namespace zepprtoptions

#endif
