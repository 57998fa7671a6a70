// Helpers shared by the statement checks of the parse context.
#pragma once

class CSError;
class CSExpr;
class CSSignal;
class CSType;

// The text of an expression for a message, freed with the object.
class CSExprText {
public:
    explicit CSExprText(const CSExpr *expr);
    ~CSExprText();
    CSExprText(const CSExprText &) = delete;
    CSExprText &operator=(const CSExprText &) = delete;
    const char *c_str() const { return m_text; }

private:
    char *m_text;
};

// Finalises expr against type (fold, read check); 1 when it is of type's base type (or
// erroneous, or type is not published), else message at the expression and 0.
int FinalizeTypedExpr(CSExpr *&expr, const CSType *type, const CSError &message);

// The signal a name (or the prefix of an indexed, slice or selected name) denotes; null when
// it denotes no signal.
CSSignal *SignalOfName(const CSExpr *expr);
