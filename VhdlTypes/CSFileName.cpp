// File objects and file parameters: copying, printing and the archive record.
#include "VhdlTypes/CSFileName.h"

#include "Common/CSError.h"
#include "Expressions/CSExpr.h"

// CSFileNameParam adds no Serialize of its own, so its record is that of CSFileName.
IMPLEMENT_SERIAL(CSFileName, CSName, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CSFileNameParam, CSFileName, VERSIONABLE_SCHEMA | 1)

CSFileName::CSFileName(const CSFileName &other)
    : CSName(other), m_openKind(other.m_openKind ? other.m_openKind->Dup() : nullptr),
      m_fileName(other.m_fileName ? other.m_fileName->Dup() : nullptr)
{
}

CSFileName::~CSFileName()
{
    delete m_openKind;
    delete m_fileName;
}

void CSFileName::PrintVhdl(std::ostream &out, int indent) const
{
    // An alias prints through PrintObjectAlias; the open kind and file name are not written.
    if (IsAlias()) {
        PrintObjectAlias(out, indent, ": ");
        return;
    }
    IndentVhdl(out, indent);
    out << "FILE " << GetNameStr() << ":" << GetTypeNameStr();
    if (m_openKind) {
        out << " OPEN ";
        m_openKind->PrintVhdl(out, indent);
    }
    // With an open kind but no file name, the external name is std_ followed by the object's name,
    // so a file f prints IS "std_f".
    if (m_fileName) {
        out << " IS ";
        m_fileName->PrintVhdl(out, indent);
    } else if (m_openKind) {
        // The standard files INPUT and OUTPUT of TEXTIO name their external files so.
        out << " IS \"std_" << GetNameStr() << "\"";
    }
    out << ";" << std::endl;
}

void CSFileName::Serialize(CArchive &archive)
{
    CSName::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteObject(m_openKind);
        archive.WriteObject(m_fileName);
        return;
    }
    // Loading reads in the order stored; the two pointers are overwritten without deleting what
    // they held.
    archive >> m_openKind;
    archive >> m_fileName;
}

CSFileNameParam::CSFileNameParam(const char *name, CSType *type) : CSFileName(name, type)
{
    // Marks the file name as a subprogram parameter.
    MakeSubprogParam();
}
