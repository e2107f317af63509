// Symbol visibility for libVN4CORE. Every library here is built with hidden
// visibility; only what carries ZEP_VN4CORE_API is exported.
#ifndef ZEPVN4COREExport_h
#define ZEPVN4COREExport_h

#define ZEP_VN4CORE_API __attribute__((visibility("default")))

#endif
