// Fixed-width base types and the small vocabulary the rest of the code speaks.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using UINT = unsigned int;
using BOOL = int;
using LPCTSTR = const char*;
using LPTSTR = char*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// An opaque iterator position of the list and map classes; null ends a walk.
struct __POSITION {};
using POSITION = __POSITION*;

static_assert(sizeof(DWORD) == 4 && sizeof(WORD) == 2 && sizeof(LONG) == 4,
              "stored widths are fixed");
static_assert(sizeof(POSITION) == sizeof(void*), "POSITION is pointer-sized");
