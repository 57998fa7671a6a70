// The batch -do script: which signals the list file shows, its header layout, delta cycles
// and time window, applied to the elaborated design before the run.
#pragma once

class CSElabInfo;

// Runs the script against the elaborated top instance; every problem is a counted error
// located at the script and line.
void ReadDoScript(const char *scriptName, CSElabInfo *top);

// One line of the script (its number counts from 1).
void ExecDoScriptLine(const char *line, const char *scriptName, int lineNumber, CSElabInfo *top);
