// The types of a waveform database: the value kind of every probed object, with the literals,
// units, ranges and fields that reading and printing values need.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/CArray.h"
#include "Platform/CString.h"

class CSWvValueChange;
class CSWvWaveObject;

// The value kind of a type; the type records name it by a letter (e, c, i, p, f, h, a, r).
enum CSWvValueType : int {
    CSWvEnumValueType = 0,
    CSWvIntValueType = 1,
    CSWvPhysicalValueType = 2,
    CSWvRealValueType = 3,
    CSWvHandleValueType = 4,
    CSWvArrayValueType = 5,
    CSWvRecordValueType = 6,
};

class CSWvWaveType {
public:
    CSWvWaveType(const char *name, CSWvValueType kind, char letter);
    virtual ~CSWvWaveType() = default;
    CSWvWaveType(const CSWvWaveType &) = delete;
    CSWvWaveType &operator=(const CSWvWaveType &) = delete;

    virtual int IsCharEnumType() const { return 0; }
    virtual int IsLogicValue() const { return 0; }

    const CString &GetName() const { return m_name; }
    CSWvValueType GetValueType() const { return m_kind; }
    char GetLetter() const { return m_letter; }
    int GetMaxPrintWidth() const { return m_printWidth; }
    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    void SetVeryLarge() { m_veryLarge = 1; }
    int IsLargeComposite() const { return m_veryLarge; }

    bool IsEnum() const { return m_kind == CSWvEnumValueType; }
    bool IsInt() const { return m_kind == CSWvIntValueType; }
    bool IsPhysical() const { return m_kind == CSWvPhysicalValueType; }
    bool IsReal() const { return m_kind == CSWvRealValueType; }
    bool IsHandle() const { return m_kind == CSWvHandleValueType; }
    bool IsArray() const { return m_kind == CSWvArrayValueType; }
    bool IsRecord() const { return m_kind == CSWvRecordValueType; }
    bool IsComposite() const { return IsArray() || IsRecord(); }
    bool IsScalar() const { return !IsComposite(); }

    // A new change of object for the value text of a record (the position of a literal,
    // a decimal, a text); null with errorText set when the text is no value of the type.
    CSWvValueChange *ParseValue(const char *text, CSWvWaveObject *object,
                                CString &errorText) const;

protected:
    int m_printWidth = 0;

private:
    void CalcMaxPrintWidth();

    CString m_name;
    CSWvValueType m_kind;
    char m_letter;
    uint8_t m_veryLarge = 0;
    int m_id = -1;
};

class CSWvWaveTypeEnum : public CSWvWaveType {
public:
    CSWvWaveTypeEnum(const char *name, bool isCharacterEnumeration);

    // The CHARACTER type: the 256 literals of the character codes.
    static CSWvWaveTypeEnum *CreateCharEnum(const char *name);

    int IsCharEnumType() const override { return m_charLiterals; }
    int IsLogicValue() const override { return m_logic; }
    int HasCharLiterals() const { return m_charLiterals; }

    void AddEnum(const char *literal);
    // The change of object to the literal at position; null with errorText (showing
    // positionText) set when the type has no such literal.
    CSWvValueChange *MakeEnumValue(int64_t position, const char *positionText,
                                   CSWvWaveObject *object, CString &errorText) const;
    // "?huh?" outside the literals.
    const char *GetEnumStr(int position) const;
    int GetNumEnums() const { return m_literals.GetSize(); }

private:
    CStringArray m_literals;
    int m_charLiterals = 0;
    int m_logic = 0;
};

// One index range; direction 1 ascending, -1 descending, 0 null.
class CSWvRange {
public:
    void SetSize(int left, int direction, int right);
    void SetType(CSWvWaveType *type) { m_type = type; }

    int GetSize() const { return m_size; }
    int GetLeft() const { return m_left; }
    int GetRight() const { return m_right; }
    int GetDir() const { return m_dir; }
    CSWvWaveType *GetType() const { return m_type; }
    int GetFrom() const { return m_dir < 0 ? m_right : m_left; }
    int GetTo() const { return m_dir < 0 ? m_left : m_right; }

private:
    int m_size = 0;
    int m_left = 0;
    int m_right = 0;
    int m_dir = 0;
    CSWvWaveType *m_type = nullptr; // not owned
};

class CSWvWaveTypeArray : public CSWvWaveType {
public:
    CSWvWaveTypeArray(const char *name, CSWvWaveType *elementType);

    void AddRange(const CSWvRange &range);
    CSWvWaveType *GetElementType() const { return m_elementType; }
    const CSWvRange &GetRange(int i) const { return m_ranges[static_cast<size_t>(i)]; }
    int GetNumDimensions() const { return static_cast<int>(m_ranges.size()); }
    // The number of elements: the product of the range sizes (saturating at INT_MAX).
    int GetSize() const { return m_size; }
    // "(i,j)" for a flat, row-major element index; "(]" outside the elements. Interned.
    const char *NativeIndexToString(int index) const;

private:
    CSWvWaveType *m_elementType; // not owned
    std::vector<CSWvRange> m_ranges;
    int m_size = 1;
};

class CSWvWaveTypePhysical : public CSWvWaveType {
public:
    explicit CSWvWaveTypePhysical(const char *name);

    // The name is kept with one leading blank, as values print it.
    void AddUnit(const char *name, int64_t multiplier);
    const CString &GetUnitName(int i) const { return m_unitNames[i]; }
    const CString &GetPrimaryUnitName() const { return m_unitNames[0]; }
    int64_t GetUnitMult(int i) const { return m_multipliers[static_cast<size_t>(i)]; }
    int GetNumUnits() const { return m_unitNames.GetSize(); }
    // A value in primary units as "<count> <unit>", in the largest unit that divides it.
    CString PrintPhysicalValue(int64_t value) const;

private:
    CStringArray m_unitNames;
    std::vector<int64_t> m_multipliers;
};

class CSWvWaveTypeRecord : public CSWvWaveType {
public:
    explicit CSWvWaveTypeRecord(const char *name);

    void AddElement(const char *name, CSWvWaveType *type);
    CSWvWaveType *GetElementType(int i) const { return m_fieldTypes[static_cast<size_t>(i)]; }
    // The last field of that exact name; null when there is none.
    CSWvWaveType *GetElementType(const char *name) const;
    const CString &GetElementName(int i) const { return m_fieldNames[i]; }
    // ".field", interned.
    const char *GetSuffixName(int i) const { return m_suffixNames[static_cast<size_t>(i)]; }
    int GetNumFields() const { return m_fieldNames.GetSize(); }

private:
    std::vector<CSWvWaveType *> m_fieldTypes; // not owned
    CStringArray m_fieldNames;
    std::vector<const char *> m_suffixNames;
};

// The types of one database, indexed by type id; owned.
class CSWvWaveTypes {
public:
    CSWvWaveTypes() = default;
    ~CSWvWaveTypes() { Clear(); }
    CSWvWaveTypes(const CSWvWaveTypes &) = delete;
    CSWvWaveTypes &operator=(const CSWvWaveTypes &) = delete;

    // Takes the type and gives it the next id.
    void Add(CSWvWaveType *type);
    void Clear();
    CSWvWaveType *GetAt(int id) const { return m_types[static_cast<size_t>(id)]; }
    int GetSize() const { return static_cast<int>(m_types.size()); }
    CSWvWaveType *FindType(const char *name) const;

private:
    std::vector<CSWvWaveType *> m_types;
};
