// The controller as the dump tests need it: the single instance over the
// repository "Printers", with every setting stored through the native
// interface. Each test runs in a fresh process, so each gets a new one.
#ifndef ZEPPrtDumpTestEnvironment_h
#define ZEPPrtDumpTestEnvironment_h

#include <string>

#include "ZEPPrtPrintersSettingCtrl.h"

namespace zepprtdump {

enum class RepositoryKind {
  Scripted,  // the in-memory scripted repository of the test seam
  Real       // the stand-in's own repository, its files in a fresh directory
};

// Points ZEPUserSettingPath at a fresh temporary directory and clears the
// other variables the settings read; makes the controller, stores every
// setting and answers the controller. Fails the current test (and answers
// null) when any step fails.
ZEPPrtPrintersSettingCtrl* MakeControllerWithStoredSettings(RepositoryKind kind);

// What GetTheController answers for IID_ZEPOLPrintersSettingAtt right now;
// an interface answered is given back at once.
long QueryAutomationResult();

}  // namespace zepprtdump

#endif
