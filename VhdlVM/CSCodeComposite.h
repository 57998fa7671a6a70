// The instruction classes whose operands are more than storage operands: storage operands
// followed by a pointer (a type or a declared object), and plain words (a field number,
// an aggregate's shape, a constant position) followed by storage operands.
#pragma once

#include <array>
#include <vector>

#include "VhdlVM/CSCode.h"

// N storage operands, then a pointer.
template <int N> class CSStoragePointerCode : public CSStorageCode<N> {
public:
    CSStoragePointerCode(int opcode, const std::array<CSEId, N> &operands, const void *pointer)
        : CSStorageCode<N>(opcode, operands), m_pointer(pointer)
    {
    }
    void Emit(CSElabInfo *info, POSITION) override
    {
        this->EmitHead(info, this->m_operands.data(), N);
        this->EmitPointer(info, m_pointer);
    }

private:
    const void *m_pointer; // not owned
};

// K plain words, then N storage operands.
template <int K, int N> class CSWordStorageCode : public CSCode {
public:
    CSWordStorageCode(int opcode, const std::array<int, K> &words,
                      const std::array<CSEId, N> &operands)
        : CSCode(opcode), m_words(words), m_operands(operands)
    {
    }
    void Emit(CSElabInfo *info, POSITION) override
    {
        EmitOpcode(info, m_operands.data(), N);
        for (int word : m_words)
            EmitWord(info, word);
        for (const CSEId &operand : m_operands)
            EmitStorage(info, operand);
    }

private:
    std::array<int, K> m_words;
    std::array<CSEId, N> m_operands;
};

// dst := a & b, a & e, e & b or e1 & e2 as a value of the array type.
class CSCodeConcat : public CSStoragePointerCode<3> {
public:
    CSCodeConcat(int opcode, const CSEId &dst, const CSEId &a, const CSEId &b,
                 const CSType *arrayType)
        : CSStoragePointerCode(opcode, {dst, a, b}, arrayType)
    {
    }
};

// A scalar type attribute: dst, the value, the prefix (sub)type.
class CSCodeTypeAttr : public CSStoragePointerCode<2> {
public:
    CSCodeTypeAttr(int opcode, const CSEId &dst, const CSEId &value, const CSType *type)
        : CSStoragePointerCode(opcode, {dst, value}, type)
    {
    }
};

// 'PATH_NAME (478) or 'INSTANCE_NAME (480) of a named item into dst.
class CSCodeNameAttr : public CSStoragePointerCode<1> {
public:
    CSCodeNameAttr(int opcode, const CSEId &dst, const CSSymbol *symbol)
        : CSStoragePointerCode(opcode, {dst}, symbol)
    {
    }
};

// The value of a constrained array object (or of the type itself) from src, or with one
// value in every element.
class CSCodeCreateCArray : public CSStoragePointerCode<2> {
public:
    CSCodeCreateCArray(int opcode, const CSEId &dst, const CSEId &src, const CSSymbol *object)
        : CSStoragePointerCode(opcode, {dst, src}, object)
    {
    }
};

// Field f of the record in rec read into, written from, or driven from x.
class CSCodeRecordField : public CSWordStorageCode<1, 2> {
public:
    CSCodeRecordField(int opcode, int field, const CSEId &x, const CSEId &record)
        : CSWordStorageCode(opcode, {field}, {x, record})
    {
    }
};

// The 32-bit element at a constant position of an array.
class CSCodeIndex1DimDirect : public CSWordStorageCode<1, 2> {
public:
    CSCodeIndex1DimDirect(int position, const CSEId &x, const CSEId &array)
        : CSWordStorageCode(CSOp_ConstPosWord, {position}, {x, array})
    {
    }
};

// An element of an array of n dimensions: the count, x, the array, then the n indexes.
class CSCodeIndexMDim : public CSCode {
public:
    CSCodeIndexMDim(int opcode, const CSEId &x, const CSEId &array, std::vector<CSEId> indexes)
        : CSCode(opcode), m_operands{x, array}
    {
        m_operands.insert(m_operands.end(), indexes.begin(), indexes.end());
    }
    void Emit(CSElabInfo *info, POSITION) override
    {
        EmitOpcode(info, m_operands.data(), static_cast<int>(m_operands.size()));
        EmitWord(info, static_cast<int>(m_operands.size()) - 2);
        for (const CSEId &operand : m_operands)
            EmitStorage(info, operand);
    }

private:
    std::vector<CSEId> m_operands; // x, the array, the indexes
};

// A new empty aggregate of dimensions ranges at ranges, elements of the kind.
class CSCodeCreateArrayAgg : public CSWordStorageCode<1, 2> {
public:
    CSCodeCreateArrayAgg(int dimensions, int kind, const CSEId &dst, const CSEId &ranges)
        : CSWordStorageCode(CSOp_CreateArrayAgg, {(dimensions << 8) | (kind & 0xFF)}, {dst, ranges})
    {
    }
};

// An aggregate choice at a zero-based position known to the code generator.
class CSCodeArrayAggSetNative : public CSWordStorageCode<2, 2> {
public:
    CSCodeArrayAggSetNative(int opcode, int position, const CSEId &agg, const CSEId &value)
        : CSWordStorageCode(opcode, {position >> 16, position & 0xFFFF}, {agg, value})
    {
    }
};

// An aggregate target of n names must get an array of n elements.
class CSCodeCheckAggLengthLHS : public CSWordStorageCode<1, 1> {
public:
    CSCodeCheckAggLengthLHS(int count, const CSEId &array)
        : CSWordStorageCode(CSOp_CheckAggLengthLHS, {count}, {array})
    {
    }
};
