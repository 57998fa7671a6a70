// Elaboration ids, the unit table and the parts of the elaboration state that the symbol
// model and the virtual machine call.
#include "VhdlVM/CSElabInfo.h"

#include <algorithm>
#include <cstring>

#include "Common/CSError.h"
#include "VhdlVM/CSCode.h"

const CSEId CSEId::NullId;

CArray<CSElabInfoBase *, CSElabInfoBase *> CSElabInfoBase::m_pAllElabs;
int CSElabInfoBase::m_nNextUnit = 0;

void CSElabInfoBase::DeleteEInfo()
{
    CSINTERR("not yet elaborated");
}

CSElabInfoBase *CSElabInfoBase::GetElabInfo(int unit)
{
    if (unit < 0 || unit >= m_pAllElabs.GetSize())
        return nullptr;
    return m_pAllElabs[unit];
}

int CSElabInfoBase::GetNextUnit()
{
    if (m_nNextUnit >= kMaxUnits) {
        CSINTERR("Overflow of design-units/subprograms storage area.");
        return -1;
    }
    int unit = m_nNextUnit++;
    m_pAllElabs.SetAtGrow(unit, nullptr);
    return unit;
}

void CSElabInfoBase::SetElabInfo(int unit, CSElabInfoBase *entry)
{
    if (unit >= 0 && unit < m_pAllElabs.GetSize())
        m_pAllElabs[unit] = entry;
}

CSElabInfoData::CSElabInfoData(int ownUnit) : m_nOwnUnit(static_cast<int16_t>(ownUnit)) {}

CSElabInfoData::~CSElabInfoData() = default;

CSElabInfo::CSElabInfo(CSSymTable *scope, int, const char *name, int slots)
    : m_scope(scope), m_name(name), m_pData(std::make_shared<CSElabInfoData>(GetNextUnit()))
{
    GrowFrameData(slots, 0);
    InstallFrame();
}

CSElabInfo::~CSElabInfo()
{
    if (GetElabInfo(GetCurrentUnit()) == this)
        SetElabInfo(GetCurrentUnit(), nullptr);
}

int CSElabInfo::NextPhase()
{
    if (m_pData->m_nPhase)
        return 0;
    m_pData->m_nPhase = 1;
    return 1;
}

void CSElabInfo::ClearPhase()
{
    m_pData->m_nPhase = 0;
}

void CSElabInfo::ConsumePrologCode()
{
    CSINTERR("not yet elaborated");
}

CSEId CSElabInfo::GetNextVarId(int count, const CSName *name)
{
    CSINTERR("not yet elaborated");
    return CSEId::NullId;
}

void CSElabInfo::GrowFrameData(int varSlots, int stackSlots)
{
    if (varSlots > kUnitSlots) {
        CSINTERR("Bad unit index");
        return;
    }
    int newVar = std::max(varSlots, m_nVarCapacity);
    int newStack = std::max(stackSlots, m_nStackSize);
    if (m_pFrameBlock && newVar == m_nVarCapacity && newStack == m_nStackSize)
        return;
    std::unique_ptr<DWORD[]> block(new DWORD[static_cast<size_t>(newStack + newVar)]());
    DWORD *varData = block.get() + newStack;
    if (m_pFrameBlock) {
        // Stack items are addressed downwards from slot 0, so the old stack area ends
        // right below the new slot 0 as well.
        std::memcpy(varData - m_nStackSize, m_pVarData - m_nStackSize,
                    sizeof(DWORD) * static_cast<size_t>(m_nStackSize + m_nVarCapacity));
    }
    m_pFrameBlock = std::move(block);
    m_pVarData = varData;
    m_nStackSize = newStack;
    m_nVarCapacity = newVar;
}

void CSElabInfo::InstallFrame()
{
    SetElabInfo(GetCurrentUnit(), this);
}

int CSElabInfo::SetCurCodeSection(int section)
{
    int previous = m_pData->m_nCurSection;
    if (section < 0 || section >= CSElabInfoData::kSections) {
        CSINTERR("Bad code section");
        return previous;
    }
    m_pData->m_nCurSection = section;
    return previous;
}

int CSElabInfo::ReserveForJump()
{
    int first = GetCodePos();
    AddCode(short{0});
    AddCode(short{0});
    return first;
}

// ---------------------------------------------------------------------------------------
// Code streams

CSCodeStream *CSElabInfo::GetCodeStream()
{
    std::unique_ptr<CSCodeStream> &stream = m_pData->m_aStream[m_pData->m_nCurSection];
    if (!stream)
        stream = std::make_unique<CSCodeStream>();
    return stream.get();
}

POSITION CSElabInfo::AddCode(CSCode *code)
{
    return GetCodeStream()->InsertCode(code);
}

void CSElabInfo::GenCode()
{
    const int section = m_pData->m_nCurSection;
    GetCodeForCurSection()->RemoveAll();
    const int registerMarkers = section == 1 || IsSubprogram();
    GetCodeStream()->Generate(this, registerMarkers);
    m_pData->m_aStream[section].reset();
}

void CSElabInfo::CombineCode()
{
    GetCodeStream()->InsertCode(new CSMiscCode(CSOp_End));
    GenCode();
    m_pData->m_pCombinedCode = GetCodeForCurSection()->GetData();
}

// ---------------------------------------------------------------------------------------
// Frames of re-entered subprograms

void CSElabInfo::_PushNewFrame(int copyStack)
{
    std::unique_ptr<DWORD[]> block(new DWORD[static_cast<size_t>(m_nStackSize + m_nVarCapacity)]);
    DWORD *varData = block.get() + m_nStackSize;
    if (copyStack)
        std::memcpy(varData - m_nStackSize, m_pVarData - m_nStackSize,
                    sizeof(DWORD) * static_cast<size_t>(m_nStackSize + m_nVarCapacity));
    else
        std::memcpy(varData, m_pVarData, sizeof(DWORD) * static_cast<size_t>(m_nVarCapacity));
    m_aSavedFrames.push_back({std::move(m_pFrameBlock), m_pVarData});
    m_pFrameBlock = std::move(block);
    m_pVarData = varData;
}

std::vector<CSElabInfo::CSFrInfo>::iterator CSElabInfo::FindSavedFrame(DWORD *frame)
{
    for (auto saved = m_aSavedFrames.end(); saved != m_aSavedFrames.begin();) {
        --saved;
        if (saved->varData == frame)
            return saved;
    }
    CSINTERR("Could not find frame ptr");
    return m_aSavedFrames.end();
}

void CSElabInfo::_DeleteFrame(DWORD *frame, DWORD *savedFrame)
{
    if (frame != m_pVarData) {
        CSINTERR("corrupted stack");
        return;
    }
    auto saved = savedFrame ? FindSavedFrame(savedFrame) : m_aSavedFrames.end() - 1;
    if (saved == m_aSavedFrames.end())
        return;
    m_pFrameBlock = std::move(saved->block);
    m_pVarData = saved->varData;
    m_aSavedFrames.erase(saved);
}

void CSElabInfo::SelectFrame(DWORD *frame)
{
    auto saved = FindSavedFrame(frame);
    if (saved == m_aSavedFrames.end())
        return;
    std::swap(saved->block, m_pFrameBlock);
    std::swap(saved->varData, m_pVarData);
}

void CSElabInfo::RestoreFrame(DWORD *frame)
{
    if (frame != m_pVarData)
        SelectFrame(frame);
}
