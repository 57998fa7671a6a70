// The coverage database update at the end of a simulation: this run's line hits merged into
// the database file shared by many runs, under its lock file, and the exclusion rules of
// coverage.ini recorded when the database is created.
#pragma once

#include "Platform/CString.h"

class CSSrcCoverage;

// Once per process; nothing without a database name. Failures are CSVHCV reports.
void UpdateCoverageDatabase(const char *dbName, const char *iniName);

// The update itself, without the once-per-process guard: the lock "<db>.lck" is taken before
// the database is read and released after it was written, so that runs ending together keep
// every count; a live holder is waited for five times about a second, then the update is
// given up (CSVHCV0004), the database untouched.
void MergeCoverageDatabase(const char *dbName, const char *iniName);

// Appends the rules of the coverage exception file to the database's exception list.
void ReadCoverageIni(CSSrcCoverage &database, const char *iniName);
// iniName when given; else "<root>/bin/coverage.ini" when it is readable; else "".
CString FindCoverageIni(const char *iniName);
// Whether a rule ("D" directory prefix, "F" file) of the list excludes the full name.
int IsExcludedFile(const char *fullName, CSSrcCoverage &database);
// Records "f" and the full name behind the rules, once.
void AddExcludedFile(CSSrcCoverage &database, const char *fullName);
