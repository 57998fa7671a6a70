// The SDF requests of the simulator's command line.
#include "Sdf/CSSdfRequests.h"

#include "Common/CSPathUtil.h"
#include "Sdf/CSSdfData.h"

// A null instance path is kept as the empty string; the file name is stored only after
// CSCleanUpPathName has cleaned it.
CSSdfSpec::CSSdfSpec(const char *instPath, const char *fileName, CSSdfEType type)
    : m_instPath(instPath ? instPath : ""), m_fileName(CSPathString(CSCleanUpPathName(fileName))),
      m_type(type)
{
}

CSSdfSpec::~CSSdfSpec()
{
    // Attaching null releases the counted reference the request still holds on its file's data, if
    // any.
    Attach(nullptr);
}

void CSSdfSpec::Attach(CSSdfData *data)
{
    // The new reference is taken before the old one is released, so attaching the data already
    // held cannot drop its count to zero in between.
    if (data)
        data->AddRef();
    if (m_data)
        m_data->Release();
    m_data = data;
}

CSSdfSpecArray::~CSSdfSpecArray()
{
    for (int i = 0; i < GetSize(); ++i)
        delete GetAt(i);
}

void CSSdfSpecArray::Attach()
{
    // Every cached file is marked first and each file a request takes is unmarked, so RemoveMarked
    // frees only the files that no request took.
    CSSdfData::MarkAll();
    for (int i = 0; i < GetSize();) {
        CSSdfSpec *request = GetAt(i);
        CSSdfData *data = CSSdfData::GetData(request->GetFileName(), request->GetSdfType());
        if (data) {
            request->Attach(data);
            data->Unmark();
            // i advances only when the request stays, because RemoveAt shifts the next request
            // into slot i.
            ++i;
        } else {
            delete request;
            RemoveAt(i);
        }
    }
    CSSdfData::RemoveMarked();
}
