// Paths and the installation root.
#pragma once

// Fixes the installation root once: KORVANEDA when set. The programs call it at
// start-up with their own path.
void CSSetKorvanEnv(const char* programPath);
// The installation root, without a trailing separator; "" until it is set. Never null.
const char* CSGetKorvanEnv();
