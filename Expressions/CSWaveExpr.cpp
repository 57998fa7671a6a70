// Waveform elements: typing from the value, folding, printing, copying, the archive record.
#include "Expressions/CSWaveExpr.h"

#include "VhdlTypes/CSType.h"

IMPLEMENT_SERIAL(CSWaveExpr, CSExpr, VERSIONABLE_SCHEMA | 1)

CSWaveExpr::CSWaveExpr(CSExpr *value, CSExpr *delay)
    : CSExpr(nullptr), m_value(value), m_delay(delay)
{
}

// Each side is duplicated, so the copy owns trees of its own and deleting either element leaves
// the other intact; a null delay stays null.
CSWaveExpr::CSWaveExpr(const CSWaveExpr &other)
    : CSExpr(other), m_value(other.m_value ? other.m_value->Dup() : nullptr),
      m_delay(other.m_delay ? other.m_delay->Dup() : nullptr)
{
}

CSWaveExpr::~CSWaveExpr()
{
    delete m_value;
    delete m_delay;
}

CSExpr *CSWaveExpr::EvalStatic()
{
    EVALStatic(m_value);
    EVALStatic(m_delay);
    return this;
}

void CSWaveExpr::ResolveType()
{
    // An element already bad, or without a value, keeps its type unset.
    if (IsBad() || !m_value)
        return;
    if (!m_value->IsBad())
        m_value->ResolveType();
    // The value is checked again because its own ResolveType may have marked it bad.
    if (m_value->IsBad())
        MakeBad();
    else
        SetType(m_value->GetType());
}

void CSWaveExpr::FinalizeType(const CSType *context)
{
    if (!m_value)
        return;
    m_value->FinalizeType(context);
    // The type is taken after the value is finalised against the context, so the element follows
    // whatever type the value settles on.
    SetType(m_value->GetType());
}

void CSWaveExpr::ExtractSensitivity(CSExprArray *out) const
{
    if (m_value)
        m_value->ExtractSensitivity(out);
}

void CSWaveExpr::Iterate(CSExprIterHelper *helper)
{
    if (m_delay)
        m_delay->Iterate(helper);
    if (m_value)
        m_value->Iterate(helper);
    helper->ActOn(this);
}

int CSWaveExpr::IsGloballyStatic() const
{
    // Without a value the element counts as not static.
    return m_value ? m_value->IsGloballyStatic() : 0;
}

int CSWaveExpr::IsLocallyStatic() const
{
    return m_value ? m_value->IsLocallyStatic() : 0;
}

void CSWaveExpr::PrintVhdl(std::ostream &out, int indent) const
{
    if (m_value)
        m_value->PrintVhdl(out, indent);
    if (m_delay) {
        out << " AFTER ";
        m_delay->PrintVhdl(out, indent);
    }
}

void CSWaveExpr::Serialize(CArchive &archive)
{
    CSExpr::Serialize(archive);
    // Loading reads delay then value, the order storing writes them; changing one order alone
    // breaks reading stored archives.
    if (archive.IsStoring()) {
        archive.WriteObject(m_delay);
        archive.WriteObject(m_value);
        return;
    }
    archive >> m_delay;
    archive >> m_value;
}
