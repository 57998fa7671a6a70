// The IDE's view of the simulation's source files and breakpoints: CSSimSourceFile (a debug
// file id and its canonical name) and CSMaxelBpt (one breakpoint as the simulator reported
// it).
#pragma once

#include <string>
#include <vector>

#include "Platform/CString.h"

class CSSimSourceFile {
public:
    CSSimSourceFile() = default;
    CSSimSourceFile(int id, const CString &name) : m_id(id), m_name(name) {}

    int GetId() const { return m_id; }
    const CString &GetName() const { return m_name; }
    // name made absolute against pwd, then relative to it, unless that climbs four or more
    // levels ("../../../../"): then the absolute form. '/' separators.
    static CString CannonicalizeFileName(const char *name, const char *pwd);
    // The canonical name names this file (case ignored).
    bool MatchFileName(const CString &canonical) const;

private:
    int m_id = -1; // -1: an entry not (yet) filled
    CString m_name;
};

struct CSMaxelBpt {
    int line = 0;
    int fileId = -1;
    CString path;     // '/' separators
    CString region;   // the -region option's value
    CString command;  // the -command option's value
    std::vector<std::string> options; // every option and value of the record, in order
    int id = 0;       // the low 31 bits of the record's id word
    bool disabled = false;
};

// The breakpoints in the order they were first reported.
using CSMaxelBpts = std::vector<CSMaxelBpt>;
