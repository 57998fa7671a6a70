// Group templates: printing and the archive record.
#include "VhdlTypes/CSGroupTemplateName.h"

#include <utility>

#include "VhdlTypes/VhdlTypesInternal.h"

IMPLEMENT_SERIAL(CSGroupTemplateName, CSName, VERSIONABLE_SCHEMA | 1)

CSGroupTemplateName::CSGroupTemplateName(const char *name, std::vector<CSEntityTag> classes,
                                         bool endsInBox)
    : CSName(name, nullptr), m_classes(std::move(classes)), m_endsInBox(endsInBox)
{
}

void CSGroupTemplateName::PrintVhdl(std::ostream &out, int indent) const
{
    IndentVhdl(out, indent);
    out << "GROUP " << GetNameStr() << " IS (";
    for (size_t i = 0; i < m_classes.size(); ++i)
        out << (i ? ", " : "") << EntityTagString(m_classes[i]);
    // Entries are separated by a comma. " <>" follows the last entry only when endsInBox is set.
    out << (m_endsInBox ? " <>" : "") << ");" << std::endl;
}

void CSGroupTemplateName::Serialize(CArchive &archive)
{
    CSName::Serialize(archive);
    if (archive.IsStoring()) {
        // The layout is the count, one byte per class, then the box byte. Loading expects exactly
        // this order.
        archive.WriteCount(static_cast<DWORD>(m_classes.size()));
        for (CSEntityTag entityClass : m_classes)
            archive << static_cast<BYTE>(entityClass);
        archive << static_cast<BYTE>(m_endsInBox ? 1 : 0);
        return;
    }
    // A template has one entry or more, each of a class an entity class list can name.
    const DWORD count = archive.ReadCount();
    // A count of zero is refused, since a template has at least one entry.
    if (count == 0)
        VhdlTypesRefuse();
    // Clearing first makes a load replace earlier entries rather than append to them.
    m_classes.clear();
    m_classes.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        BYTE stored;
        archive >> stored;
        // Only bytes from CSTagEntity to CSTagGroup are taken as classes; anything else refuses
        // the record.
        if (stored < CSTagEntity || stored > CSTagGroup)
            VhdlTypesRefuse();
        m_classes.push_back(static_cast<CSEntityTag>(stored));
    }
    BYTE box;
    archive >> box;
    // The box byte must be 0 or 1.
    if (box > 1)
        VhdlTypesRefuse();
    m_endsInBox = box != 0;
}
