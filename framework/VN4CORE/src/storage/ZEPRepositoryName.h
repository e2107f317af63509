// Repository names: a repository name becomes a file name in a settings
// directory, so only plain names are accepted, by the repositories and by
// the storage alike.
#ifndef ZEPRepositoryName_h
#define ZEPRepositoryName_h

#include <string>

// True for a name usable as a file name in the directory without leaving it:
// not empty, not "." or "..", no '/' and no control character, at most 200
// bytes. A null name is not plain.
bool ZEPIsPlainRepositoryName(const char* name);

#endif
