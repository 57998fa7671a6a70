// Branding values (with the installation's config.enc override), version values and
// the version banner.
#pragma once

#include <cstddef>

#include "Platform/CString.h"

// The branding value of a key, looked up without regard to case; an unknown key
// yields "?key?". The table is filled on the first call.
CString CSGetOemConfigValue(const char* key);

// Scrambles or descrambles (the same operation) a config.enc image in place.
void CSScrambleOemConfig(unsigned char* data, size_t length);

const char* CSGetVersion();     // "3.1"
int CSGetBuildNumber();         // 13
const char* CSGetSubBuild();    // "" (no sub-build)
// "<version>0.000", the version number of the installation's settings key.
const char* CSGetRegistryVersionNum(CString& out);
// The banner of a program: first line "<module>: <product> Version <v> Build#<n>.",
// second line the maker's name. Returns out's text.
const char* CSFormatVersionString(const char* module, CString& out);
