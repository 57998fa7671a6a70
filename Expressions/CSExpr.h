// CSExpr, the root of every syntax-tree node that stands for a value or an action.
#pragma once

#include <ostream>

#include "Common/CSObject.h"
#include "VhdlVM/CSElabInfo.h"

class CSExpr : public CSObject {
    DECLARE_SERIAL(CSExpr)

public:
    ~CSExpr() override = default;

    // A copy of the node and of what it owns; null in the base.
    virtual CSExpr *Dup() const;
    // Prints the node back as VHDL; the base prints nothing.
    virtual void PrintVhdl(std::ostream &out, int indent) const;
    // Emits into the elaboration state's current code stream the code that evaluates the
    // node, storing the value at target when one is given, and answers where the value
    // is. Each expression kind supplies its own; elaboration owns the bodies.
    virtual CSEId CodeGen(CSElabInfo *info, const CSEId *target, int flags);

protected:
    CSExpr() = default;
    CSExpr(const CSExpr &other) = default;
    CSExpr &operator=(const CSExpr &) = delete;
};
