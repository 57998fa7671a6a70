// The parse context's globals.
#include "Zorak/CSParseContext.h"

CSSymTable *CSCurrentScope = nullptr;
CSSymTable *CSConfigurationScope = nullptr;
