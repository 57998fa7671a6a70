// The analyser's parse context: the state of the design unit being analysed that the grammar
// actions and the token classifier share.
#pragma once

class CSSymTable;

// The innermost declarative region; names are classified by what it makes visible.
extern CSSymTable *CSCurrentScope;
// A second lookup region while a configuration is analysed; null otherwise.
extern CSSymTable *CSConfigurationScope;
