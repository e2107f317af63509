/*
 * Gives the repositories' base class its one out-of-line destructor.
 */
#include "ZEPSettingRepository.h"

ZEPSettingRepository::~ZEPSettingRepository() {}
