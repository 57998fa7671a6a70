// CSRTAccess: the cell that a VHDL allocator creates (ACCESS values and TEXTIO's LINE),
// the registry of live cells with their allocating statements, and the leak report.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/BaseTypes.h"
#include "VhdlVM/CSRTComposite.h"

class CSRTFile;

// A tagged holder of one value of any run-time kind. Cells live in the registry's slots
// (never on the stack, never in other memory) from construction to DEALLOCATE, so a
// stale access value is caught however the program kept it.
//
// An ACCESS value in a frame slot, a record field, an array element or another cell is a
// 32-bit word: 0 for null, else a handle of the cell, its slot index and the slot's
// generation, which changes whenever the slot's cell is deallocated. A handle therefore
// names one cell only: after DEALLOCATE it is refused even when its slot holds a newer
// cell, and the registry is asked before any byte of the cell is read.
class CSRTAccess {
public:
    // The tag word: bits 0-23 the liveness mark, bit 24 composite, bits 25-31 the kind.
    static constexpr uint32_t kMark = 0xACCE55;
    static constexpr uint32_t kMarkMask = 0xFFFFFF;
    static constexpr uint32_t kCompositeFlag = 0x1000000;
    static constexpr int kTypeShift = 25;
    // A handle: the slot index in the low bits, the slot's generation above them.
    static constexpr int kSlotIndexBits = 26;

    // An unregistered cell without value; Init gives it its kind and registers it.
    CSRTAccess() = default;
    // Cells of each value kind, registered with the current statement marker.
    explicit CSRTAccess(double value);
    explicit CSRTAccess(int64_t value);
    explicit CSRTAccess(int value);
    // An access to another cell: holds the target's handle (0 for null).
    explicit CSRTAccess(const CSRTAccess *target);
    explicit CSRTAccess(CSRTFile *file);
    // Holds one reference of the composite (kind 5 for a record, else 4).
    explicit CSRTAccess(CSRTComposite *composite);
    CSRTAccess(const CSRTAccess &) = delete;
    // Copies the kind and the value; a held composite is exchanged reference for reference.
    CSRTAccess &operator=(const CSRTAccess &other);
    // DEALLOCATE: the mark goes, a held composite is released, the cell is unregistered
    // and its handle is no longer accepted.
    ~CSRTAccess();

    // Gives an unregistered cell the kind's tag word and registers it.
    void Init(CSRTDataType type);

    // Registered, marked and of a kind up to 7. Safe for any pointer.
    int IsValid() const;
    // Marked and of a kind up to 7: IsValid without asking the registry, for a cell of the
    // registry's slots (FromWord's, or one deallocated since: its mark is gone). TEXTIO
    // asks it for every READ and WRITE.
    int IsLive() const { return (m_tag & kMarkMask) == kMark && GetType() <= CSRTData_Access; }
    CSRTDataType GetType() const { return static_cast<CSRTDataType>(m_tag >> kTypeShift); }
    // The handle of this registered cell.
    DWORD GetWord() const;

    // Reads through a cell, each a bad access (CSSIM0020, the run stops) for a null or
    // invalid cell or a value of another kind: kinds 0 and 1, 3, 2, 6, 7, and 4 or 5.
    static int32_t GetSingle(const CSRTAccess *cell);
    static double GetFloat(const CSRTAccess *cell);
    static int64_t GetBigInt(const CSRTAccess *cell);
    static CSRTFile *GetFile(const CSRTAccess *cell);
    static DWORD GetAccess(const CSRTAccess *cell);
    // Adds a reference for the caller.
    static CSRTComposite *GetComposite(const CSRTAccess *cell);
    // Writes a scalar into a cell of a scalar or access kind, from one 32-bit word or, for
    // a real or physical cell, two (low first); a bad access for any other cell.
    static void SetScalar(CSRTAccess *cell, const DWORD *value);
    // The held composite without checks and without a reference.
    CSRTComposite *GetCompositeUnsafe() const { return m_value.composite; }
    // Releases the held composite and keeps composite, whose reference the caller hands
    // over.
    void ReplaceComposite(CSRTComposite *composite);

    // The live cell of an access word; null for 0 and for a handle that names no live
    // cell.
    static CSRTAccess *FromWord(DWORD word);
    // DEALLOCATE(p): deletes the cell and clears the word; nothing for null; a stale or
    // foreign word is a bad access.
    static void Deallocate(DWORD &word);

    // The leak report at the end of a batch run: CSSIM0017 with the number of live cells,
    // then CSSIM0018 per allocating statement at its line; every live cell is deleted. A cell
    // designating a null string or bit vector is not counted: WRITELINE leaves one in every
    // LINE.
    static void CheckLeaks();
    // CSSIM0020 and the bad-access CSSimException; never returns.
    [[noreturn]] static void BadAccess();
    // The number of live cells.
    static int GetNumLive();

    // Cells come from the registry's slots.
    static void *operator new(size_t bytes);
    static void operator delete(void *cell);
    static void *operator new[](size_t) = delete;
    static void operator delete[](void *) = delete;

private:
    void SetTag(CSRTDataType type);
    void Register();
    void ReleaseComposite();
    // The cell itself when it is valid and its kind is type, else a bad access.
    static const CSRTAccess *Checked(const CSRTAccess *cell, int type);

    uint32_t m_tag = 0;
    uint32_t m_reserved = 0; // keeps the value 8-aligned
    union Value {
        int32_t single;
        int64_t bigInt;
        double real;
        CSRTComposite *composite;
        CSRTFile *file;
        DWORD access;
    } m_value{};
};
static_assert(sizeof(CSRTAccess) == 16, "a cell is a tag word and an 8-byte value");
