/*
 * Gives marked declarations default visibility, so a shared library exports them even under
 * -fvisibility=hidden.
 */
#ifndef ZEPAutomationInterfacesExport_h
#define ZEPAutomationInterfacesExport_h

#define ZEP_AUTOMATION_INTERFACES_API __attribute__((visibility("default")))

#endif
