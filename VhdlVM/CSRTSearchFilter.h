// CSRTSearchFilter: the visitor to which a search of the elaborated hierarchy by path name
// (CSElabInfo::FindSignals) hands each match. The list, wave, force, release and driver
// commands derive their own.
#pragma once

#include "Platform/CString.h"

class CSElabInfo;
class CSName;
class CSRTSignal;

class CSRTSearchFilter {
public:
    // With allowVariables set, variables and constants match too and go to AddVar.
    explicit CSRTSearchFilter(int allowVariables) : m_bAllowVariables(allowVariables) {}
    CSRTSearchFilter(const CSRTSearchFilter &) = default;
    CSRTSearchFilter &operator=(const CSRTSearchFilter &) = default;
    virtual ~CSRTSearchFilter() = default;

    // A matching signal, or the sub-element a selection named, with its full path name
    // (":tb:u1:mem(3)") and the record it belongs to.
    virtual void AddSignal(CSRTSignal *signal, CString &path, CSElabInfo *record) = 0;
    // A matching variable or constant with the selection text that followed its name
    // (null when none).
    virtual void AddVar(CSName *name, CSElabInfo *record, const char *suffix) {}

    int AllowVariables() const { return m_bAllowVariables; }

private:
    int m_bAllowVariables;
};
