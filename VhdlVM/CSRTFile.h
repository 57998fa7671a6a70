// CSRTFile: VHDL FILE objects with their binary format, the registry of live FILE objects,
// and TEXTIO's READLINE, WRITELINE and READ of the standard types from a LINE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "VhdlVM/CSRTComposite.h"

class CSRTAccess;
class CSRTArray;
class CSRTRecord;

// FILE_OPEN_KIND. LRM 93 14.2
enum CSRTFileMode : int16_t {
    CSRTFile_Read = 0,
    CSRTFile_Write = 1,
    CSRTFile_Append = 2,
};

// FILE_OPEN_STATUS.
enum CSRTFileStatus : int16_t {
    CSRTFile_OpenOk = 0,
    CSRTFile_StatusError = 1, // already associated with a file
    CSRTFile_NameError = 2,   // no such file
    CSRTFile_ModeError = 3,   // no permission, or the open failed
};

// A FILE object: the file it is associated with (or the simulator's standard input or
// output), the open stream and a one-byte look-ahead that ENDFILE reads. FILE objects
// live on the run-time heap (a frame slot holds one as a compressed reference) and are
// registered while alive; every operation asks the registry before it reads the object,
// so a closed, deleted or foreign FILE value is reported, never used.
//
// The operations that VHDL code reaches take the FILE value as their first argument,
// which may be null or stale; a bad value is CSSIM0021 with its reason, a failed open
// without a status parameter CSSIM0022, and both end the simulation run through a
// CSSimException.
//
// Binary files hold values without header, length or padding: enumerations 1 byte (the
// position), integers 4 bytes, physical values and reals 8 bytes, least significant byte
// first; arrays their elements in index order, records their fields in order.
class CSRTFile {
public:
    // The tag word: bits 0-23 the liveness mark, bit 24 unconstrained element type (bit 25
    // unused), bits 26-31 the element kind.
    static constexpr uint32_t kMark = 0xF17E0B;
    static constexpr uint32_t kMarkMask = 0xFFFFFF;
    static constexpr uint32_t kUnconstrained = 0x1000000;
    static constexpr int kTypeShift = 26;

    // A declaration with open information: registered and opened (the status tells how).
    // Like any other, it may be closed and opened again.
    CSRTFile(const char *name, CSRTFileMode mode);
    // A declaration without open information: on the standard stream of the direction,
    // without file name, so that FILE_OPEN can associate a file later.
    explicit CSRTFile(CSRTFileMode mode);
    CSRTFile(const CSRTFile &) = delete;
    CSRTFile &operator=(const CSRTFile &) = delete;
    // Flushes and closes its own stream and unregisters.
    ~CSRTFile();

    void SetUnConstrained() { m_tag |= kUnconstrained; }
    void SetType(CSRTDataType type)
    {
        m_tag = (m_tag & ~(0x3Fu << kTypeShift)) | (static_cast<uint32_t>(type) << kTypeShift);
    }
    CSRTDataType GetType() const { return static_cast<CSRTDataType>(m_tag >> kTypeShift); }
    CSRTFileMode GetMode() const { return m_mode; }
    int GetStatus() const { return m_status; }
    const char *GetFileName() const { return m_fileName.get(); }

    // Registered, marked and with a stream. Safe for any pointer.
    int IsValid() const;
    // Registered and marked. Safe for any pointer.
    int IsValidThis() const;

    // FILE_OPEN: the status. "STD_INPUT" and "STD_OUTPUT" (and no name) are the
    // simulator's standard streams.
    static int FileOpen(CSRTFile *file, const char *name, CSRTFileMode mode);
    // FILE_CLOSE: the file is no longer associated and may be opened again; nothing for
    // a file closed already.
    static void Close(CSRTFile *file);
    // ENDFILE: 1 at the end (and for a file not open for reading).
    static int EndOfFile(CSRTFile *file);
    void Flush();
    // Flushes every registered file open for writing (a run pauses or ends).
    static void FlushAll();
    // Deletes every registered FILE object (the simulation is cleaned up).
    static void CloseAll();

    // Binary WRITE: 1, or 0 when the stream failed.
    static int Write(CSRTFile *file, unsigned char value);
    static int Write(CSRTFile *file, int32_t value);
    static int Write(CSRTFile *file, int64_t value);
    static int Write(CSRTFile *file, double value);
    static int Write(CSRTFile *file, const CSRTArray *value);
    static int Write(CSRTFile *file, const CSRTRecord *value);
    // Binary READ: 1. Reading at the end of the file is CSSIM0021 ("End-Of-File"), a value
    // cut short by it CSSIM0022, both ending the run (LRM 93 3.4.1: READ beyond the end is
    // an error). An array is read to its length; with a length reference (an
    // unconstrained target) element by element until the end of the file, the count
    // coming back through length.
    static int Read(CSRTFile *file, unsigned char &value);
    static int Read(CSRTFile *file, int32_t &value);
    static int Read(CSRTFile *file, int64_t &value);
    static int Read(CSRTFile *file, double &value);
    static int Read(CSRTFile *file, CSRTArray *value);
    static int Read(CSRTFile *file, CSRTArray *value, int &length);
    static int Read(CSRTFile *file, CSRTRecord *value);

    // The LINE cells given to the operations below are null or cells of the access
    // registry (CSRTAccess::FromWord's); a deallocated one counts as no line.
    //
    // READLINE: the LINE to store back (the cell given, refilled, or a new one). A line
    // ends at a line feed or the end of the file; one carriage return before it is
    // dropped.
    static CSRTAccess *ReadLine(CSRTFile *file, CSRTAccess *line);
    // WRITELINE: writes the line's characters and a line feed, and returns the LINE to store
    // back, designating a null string: the cell given, emptied (its string is replaced when
    // another holder shares it), or a new cell when there is none.
    static CSRTAccess *WriteLine(CSRTFile *file, CSRTAccess *line);

    // TEXTIO READ from a LINE: 1 for a good value, consumed from the line. A bad value
    // with report set (READ without GOOD) is CSSIM0035 or CSSIM0036 and ends the run;
    // without it the result is 0 and the line keeps what blank skipping left. A TIME
    // finer than the resolution always ends the run.
    static int ReadBitFromLine(int report, CSRTAccess *line, int32_t *value);
    static int ReadBoolFromLine(int report, CSRTAccess *line, int32_t *value);
    static int ReadCharFromLine(int report, CSRTAccess *line, int32_t *value);
    static int ReadIntFromLine(int report, CSRTAccess *line, int32_t *value);
    static int ReadRealFromLine(int report, CSRTAccess *line, double *value);
    // In resolution units.
    static int ReadTimeFromLine(int report, CSRTAccess *line, int64_t *value);
    // Into a BIT_VECTOR (a byte array) or a STRING, exactly their length.
    static int ReadBVFromLine(int report, CSRTAccess *line, CSRTArray *value);
    static int ReadStringFromLine(int report, CSRTAccess *line, CSRTArray *value);

    // A failed open: nothing for status 0, else CSSIM0022 with the operation ("FILE_OPEN",
    // "FILE declaration") and the reason, and the file I/O CSSimException.
    static void HandleBadFileStatus(const CSRTFile *file, int status, const char *operation,
                                    CSRTFileMode mode, const char *name);

    static void *operator new(size_t bytes);
    static void operator delete(void *block);

protected:
    // CSSIM0021 with the reason and the bad-file CSSimException; never returns.
    [[noreturn]] static void BadAccess(const char *reason);

private:
    // The read and write checks: the file when it may be read (written), else a bad
    // access with the reason.
    static CSRTFile *CheckRead(CSRTFile *file);
    // Registered and marked, the registry asked first; false for null.
    static bool IsAlive(const CSRTFile *file);
    // Alive and with a stream.
    static bool IsOpen(const CSRTFile *file);
    static CSRTFile *CheckWrite(CSRTFile *file);
    // CSSIM0022 for an operation that the stream could not carry out; never returns.
    [[noreturn]] static void FailedOperation(const char *operation, const char *reason);

    // Drops the stream, deleting it when it is the object's own.
    void ReleaseStream();
    // Bytes from the look-ahead and the stream; false when some were missing.
    bool ReadBytes(void *bytes, size_t count);
    bool WriteBytes(const void *bytes, size_t count);
    // The file form of a scalar: sizeof(T) bytes, least significant first. A value cut
    // short is assembled over zeros.
    template <class T> bool WriteValue(T value);
    template <class T> bool ReadValue(T &value);
    // A whole scalar value, or the run's end with the reason.
    template <class T> static int ReadScalar(CSRTFile *file, T &value);
    bool WriteElement(const CSRTArray *array, int position);
    bool ReadElement(CSRTArray *array, int position);
    bool WriteField(const CSRTRecord *record, int field);
    bool ReadField(CSRTRecord *record, int field);
    // Whole composites; a stream that fails part-way is CSSIM0022.
    bool WriteComposite(const CSRTComposite *value);
    bool ReadComposite(CSRTComposite *value);
    // Elements from the first; with untilEnd only while ENDFILE is false. cut tells that
    // an element was cut short. Returns the elements read.
    int ReadElements(CSRTArray *array, bool untilEnd, bool &cut);
    // The characters up to a line feed (dropped) or the end of the stream.
    void ReadRestOfLine(std::string &text);
    // After a write: flushes when every write is to go out at once; 1 when all went out.
    int Written(bool good);

    uint32_t m_tag;
    CSRTFileMode m_mode = CSRTFile_Read;
    int16_t m_status = CSRTFile_OpenOk;
    std::unique_ptr<char[]> m_fileName; // null while no file is associated
    int m_lookAhead = -1;               // the byte ENDFILE read, or -1
    std::istream *m_input = nullptr;    // read mode: own stream or the standard input
    std::ostream *m_output = nullptr;   // write and append: own stream or standard output
    bool m_ownsStream = false;          // the stream is the object's, not a standard one

public:
    // The file object of a duplicated instance: the same element kind, opened again with
    // the model's name and mode (on the standard stream without name); a failed open is
    // reported as the declaration's would be.
    CSRTFile *DupElab() const;
};
