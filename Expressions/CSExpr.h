// CSExpr, the root of every syntax-tree node that stands for a value or an action.
#pragma once

#include <ostream>

#include "Common/CSObject.h"

class CSExpr : public CSObject {
    DECLARE_SERIAL(CSExpr)

public:
    ~CSExpr() override = default;

    // A copy of the node and of what it owns; null in the base.
    virtual CSExpr *Dup() const;
    // Prints the node back as VHDL; the base prints nothing.
    virtual void PrintVhdl(std::ostream &out, int indent) const;

protected:
    CSExpr() = default;
    CSExpr(const CSExpr &other) = default;
    CSExpr &operator=(const CSExpr &) = delete;
};
