// CSRTRecDesc, the run-time layout of a record type, and CSRTRecord, a VHDL record value
// whose fields lie in one block of 32-bit words.
#pragma once

#include "Common/CSLWArray.h"
#include "VhdlVM/CSRTComposite.h"

class CSRecordType;

// The layout shared by every value of one record type: per field its kind and the
// index of its first word in the value block. Fields follow each other in declaration
// order; physical and real fields take two words (low word first), every other field
// one: a 32-bit integer or enumeration position, a file or access word, or the
// compressed reference of an array or record field, which the record owns.
// Descriptors and their tables are on the C heap.
class CSRTRecDesc : public CSObject {
    DECLARE_DYNAMIC(CSRTRecDesc)

public:
    // The most words a value block may have (a 14-bit size).
    static constexpr int kMaxSize = 0x3FFF;

    // count fields of the given kinds; a registered descriptor is appended to
    // AllRecDescs, which owns it, and its id is its index there.
    CSRTRecDesc(short count, const char *kinds, CSRecordType *type, int registered);
    ~CSRTRecDesc() override;
    CSRTRecDesc(const CSRTRecDesc &) = delete;
    CSRTRecDesc &operator=(const CSRTRecDesc &) = delete;

    // A new descriptor of the same fields, type and registration, with this one's id.
    CSRTRecDesc *Dup() const;

    int GetRecDescId() const { return m_id; }
    int HasComposites() const { return (m_flags & kHasComposites) ? 1 : 0; }
    // Some field is REAL, which compares by value, not by its bytes.
    int HasReals() const { return m_hasReals; }
    int GetSize() const { return static_cast<int>(m_flags & kMaxSize); }
    int GetNumFields() const { return m_count; }
    // The first word of field i, or -1 for a field index outside the record.
    int GetFieldOffset(int i) const { return i >= 0 && i < m_count ? m_offsets[i] : -1; }
    CSRTDataType GetFieldType(int i) const { return static_cast<CSRTDataType>(m_kinds[i]); }
    CSRecordType *GetParseType() const { return m_type; }

    // Every registered descriptor in order of creation; deleted, last first, at exit.
    static CSLWArrayPtr<CSRTRecDesc *, 1> AllRecDescs;

private:
    static constexpr uint32_t kHasComposites = 0x4000;
    static constexpr uint32_t kRegistered = 0x8000;

    int16_t *m_offsets;   // per field, its first word; owned
    uint8_t *m_kinds;     // per field, its CSRTDataType; owned
    CSRecordType *m_type; // not owned
    int32_t m_id;
    int16_t m_count;  // fields
    uint32_t m_flags; // size in words (bits 0-13), has composites, registered
    int m_hasReals = 0;
};
static_assert(CSRTRecDesc::kMaxSize <= INT16_MAX, "a field offset is a 16-bit word index");

// A record value: a descriptor (shared), a value block of its size in words (zero when
// made) and, for a signal record, one element signal per field.
class CSRTRecord : public CSRTComposite {
    DECLARE_DYNAMIC(CSRTRecord)

public:
    CSRTRecord(CSRTRecDesc *descriptor, int isSignal);
    ~CSRTRecord() override;

    // A value of a record type on the descriptor elaboration made for it. Fields are
    // source's, else the left bound of their subtype (file and access fields 0);
    // composite fields are made from their types. With a signal the value is a signal
    // value; stored through valueSlot when given, and with a signal too its signals are
    // created.
    static CSRTRecord *MakeNewComposite(const CSType *recordType, const CSRTRecord *source,
                                        const CSName *signal, DWORD *valueSlot,
                                        CSRTSignal **signalSlot);

    int GetSize() const { return m_desc->GetSize(); }
    int GetNumFields() const { return m_desc->GetNumFields(); }
    CSRTDataType GetFieldType(int i) const { return m_desc->GetFieldType(i); }
    // The first word of field i.
    DWORD *GetField(int i) const { return m_block + m_desc->GetFieldOffset(i); }
    // Word k of the block.
    DWORD *GetFieldNative(int k) const { return m_block + k; }
    // The array or record of a field of kind 4 or 5.
    CSRTComposite *GetCompositeField(int i) const;
    // Stores value, whose reference the record takes over, in an empty composite field.
    void SetCompositeField(int i, CSRTComposite *value);
    CSRTSignal **GetSignals() const { return m_signals; }
    virtual CSRTSignal **GetAllSignals() const { return m_signals; }
    CSRTSignal *GetSignal(int i) const { return m_signals[i]; }
    CSRTSignal *GetSignalAtNative(int i) const { return m_signals[i]; }
    int HasComposites() const { return m_desc->HasComposites(); }
    int HasSubComposites() const override { return m_desc->HasComposites(); }

    int Compare(const CSRTComposite *other) const override;
    int EqualTo(const CSRTComposite *other) const override;
    // The same record type and EqualTo.
    int IsEqualInternal(const CSRTComposite *other) const override;
    int HasSingleRefs() const override;
    int IterateElementsSignal(CSRTCompositeIterator *visitor) override;
    int IterateBasicElements(CSRTCompositeIterator *visitor) override;
    int IterateBasicElementsSignal(CSRTCompositeIterator *visitor) override;
    int IterateBasicElementsValue(CSRTCompositeIterator *visitor) override;
    int GetNumSignals(CSRTSignal **&table) const override;
    int GetNumBasicElements() const override;
    void GetHashValues(unsigned int &h1, unsigned int &h2) const override;
    int WriteToStream(std::ostream &out, int limit) const override;
    // The fields in parentheses.
    void Print(std::ostream &out, const CSType *type) const override;
    CSRTRecord *MakeVarComposite() const override;
    void CopyValues(const CSRTComposite *source) override;
    // The type must be the one of the descriptor, else the internal error "record type
    // mismatch".
    CSRTRecord *MakeSigComposite(const CSName *signal, const CSType *type, DWORD *valueSlot,
                                 CSRTSignal **signalSlot) const override;
    void CreateSignals(const CSName *signal, const CSType *type, DWORD *valueSlot,
                       CSRTSignal **signalSlot, CSRTSignal *parent) override;
    CSRTRecord *DupComposite(CSRTSignal *owner) const override;

protected:
    // The copy for a new owning signal: every word of the block, a signal record
    // installed as the owner's value with duplicates of its field signals, composite
    // fields duplicated. A signal record needs an owner ("Parent signal missing?"), any
    // other record refuses one ("Parent for non-signal?").
    CSRTRecord(const CSRTRecord &record, CSRTSignal *owner);

    int DumpFitsLimit(int limit) const override;

private:
    // The walks that descend into composite fields: scalar(i) for a scalar field,
    // nested(composite) for an array or record field; 0 from either stops the walk.
    template <class Scalar, class Nested> int WalkFields(Scalar scalar, Nested nested);
    // Whether type is the record type of the descriptor; the internal error "record type
    // mismatch" when not.
    int CheckType(const CSType *type) const;

    CSRTRecDesc *m_desc;              // not owned
    DWORD *m_block;                   // GetSize() words on the run-time heap; owned
    CSRTSignal **m_signals = nullptr; // per field, its element signal (run-time heap)
};
