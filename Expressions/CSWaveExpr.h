// CSWaveExpr, one element "value AFTER delay" of a waveform (LRM 93 8.4.1).
#pragma once

#include "Expressions/CSExpr.h"

class CSWaveExpr : public CSExpr {
    DECLARE_SERIAL(CSWaveExpr)

public:
    // Takes both over; delay is null without AFTER.
    CSWaveExpr(CSExpr *value, CSExpr *delay);
    CSWaveExpr(const CSWaveExpr &other); // copies both
    ~CSWaveExpr() override;              // deletes both

    // The expression part, the delay as an object, then the value as an object.
    void Serialize(CArchive &archive) override;
    int IsWaveExpr() const override { return 1; }
    // Folds value and delay in place; the element stays.
    CSExpr *EvalStatic() override;
    // The element takes the value's type; a bad value makes it bad.
    void ResolveType() override;
    void FinalizeType(const CSType *context) override;
    // The value's signals; the delay plays no part.
    void ExtractSensitivity(CSExprArray *out) const override;
    // Post-order: the delay, the value, then the element.
    void Iterate(CSExprIterHelper *helper) override;
    int IsGloballyStatic() const override;
    int IsLocallyStatic() const override;
    CSExpr *Dup() const override { return new CSWaveExpr(*this); }
    // "value AFTER delay"
    void PrintVhdl(std::ostream &out, int indent) const override;

    CSExpr *GetWave() const { return m_value; }
    CSExpr *GetDelay() const { return m_delay; }
    // Puts value in the place of the present value, which the caller has already disposed
    // of or reused (the analyser finalises the value in place).
    void ReplaceWave(CSExpr *value) { m_value = value; }

protected:
    CSWaveExpr() = default; // dynamic creation

private:
    CSExpr *m_value = nullptr; // owned
    CSExpr *m_delay = nullptr; // owned; null without AFTER
};
