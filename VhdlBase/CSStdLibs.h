// The predefined packages STANDARD and TEXTIO of library std (LRM 93 14.2, 14.3), built
// in memory by every process, and the names of the CHARACTER literals.
#pragma once

// Renames the work library when asked (workName, or "work" with only workDirectory), then
// builds STANDARD and TEXTIO into library std with the current time resolution and
// publishes the predefined types and symbols as statics of CSSymTable. InitRwords must
// have run. Once per library set: while library std holds STANDARD a further call only
// renames.
void CSInitializeStdLibs(const char *workName, const char *workDirectory);

// Forgets the statics of CSSymTable that point into STANDARD; the std library calls it
// when it goes, so that none dangles and the next CSInitializeStdLibs builds anew.
void CSForgetStdLibs();

// The name of the CHARACTER literal of code c: "nul" ... "usp", "'A'", "del", "c128" ...
// The quoted and numbered forms live in one static buffer that the next call overwrites.
const char *CSGetCharName(unsigned char c);
