// Waveform files: saving a database (types, objects, display rows, scale, markers and every
// time point) as records of the stream reader in a gzip stream, and loading such a file.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "Common/CSError.h"
#include "Common/CSNumUtil.h"
#include "Common/zipstream.h"
#include "Gui/CSWvWaveFile.h"

namespace {

// Messages printed by Initialize. MsgNoFile covers both a failed access check and a compressed
// stream that fails to open; MsgNoVersion takes the header text or "<EOF>".
const CSError MsgNoFile(CSErr_Error, "CSWV0000", "File does not exist or read permission denied");
const CSError MsgNoVersion(CSErr_Error, "CSWV0001", "Could not determine version number from line (%s)");
const CSError MsgBadVersion(CSErr_Error, "CSWV0002",
                            "Bad version number %d. Expected version (> 0 and <= %d)");

// Decimal text of a 64-bit integer. The cast to long long matches the %lld format whatever type
// int64_t is defined as.
CString Number(int64_t value)
{
    CString text;
    text.Format("%lld", static_cast<long long>(value));
    return text;
}

// A time difference: three or more trailing zeros become "e" and their count.
CString TimeStep(int64_t value)
{
    // Example: a step of 5000 becomes "5e3", while 250 keeps its three digits. The text in the
    // buffer is returned as a CString.
    char buffer[32];
    return CSConvBigIntToStr(value, buffer);
}

// Seventeen significant digits: the double reads back unchanged.
CString Real(double value)
{
    // Example: 0.1 is written as 0.10000000000000001, and reading that text gives back the same
    // double.
    CString text;
    text.Format("%.17g", value);
    return text;
}

// The value text of a scalar change as the reader's w record takes it.
CString ValueText(const CSWvValueChange *change)
{
    // Enum, integer and physical values are written as decimal integers, and reals with seventeen
    // digits. Any other type is taken as a handle value, whose stored text is written as it is.
    switch (change->GetType()) {
    case CSWvEnumValueType:
        return Number(static_cast<const CSWvEnumValue *>(change)->GetValue());
    case CSWvIntValueType:
        return Number(static_cast<const CSWvIntValue *>(change)->GetValue());
    case CSWvPhysicalValueType:
        return Number(static_cast<const CSWvPhysicalValue *>(change)->GetValue());
    case CSWvRealValueType:
        return Real(static_cast<const CSWvRealValue *>(change)->GetValue());
    default:
        return static_cast<const CSWvHandleValue *>(change)->GetValue();
    }
}

// The mode of a new file: that of the file it replaces, else what the umask leaves.
mode_t NewFileMode(const char *path)
{
    // An existing file keeps its permission bits, including the setuid, setgid and sticky bits
    // kept by 07777.
    struct stat old {};
    if (stat(path, &old) == 0)
        return old.st_mode & 07777;
    mode_t mask = 022;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0)
            mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 0666 & ~mask;
}

// The scale as the m record holds it (pixels per nanosecond), chosen so that the reader's
// product with 1e-6 gives the scale back.
double ScaleToWrite(double scale)
{
    // If scale times 1e6 does not multiply back to scale exactly, written is moved by one ulp at a
    // time, toward the side that brings the product toward scale. It stops after eight steps, on
    // an exact match, or on a non-finite value, and the last value tried is the one written.
    double written = scale * 1e6;
    for (int step = 0; step < 8 && written * 1e-6 != scale && std::isfinite(written); ++step)
        written = std::nextafter(written, written * 1e-6 < scale ? HUGE_VAL : -HUGE_VAL);
    return written;
}

} // namespace

// Fields are separated by the byte 0x01 and the record ends with a newline. Fields are not
// escaped. An empty array writes only the newline.
void CSWvWaveFile::WriteRecord(std::ostream &out, const CStringArray &fields)
{
    for (int i = 0; i < fields.GetSize(); ++i) {
        if (i > 0)
            out.put('\x01');
        out << fields[i].c_str();
    }
    out.put('\n');
}

// Each type is written as one t record: its index in m_types (which the array and record tails use
// to refer to other types), its name, its letter, then a tail for its kind. Example: an enum with
// two literals gives t, id, name, e, 2, lit0, lit1. Other kinds end after the letter.
void CSWvWaveFile::SaveTypes(std::ostream &out)
{
    for (int id = 0; id < m_types.GetSize(); ++id) {
        const CSWvWaveType *type = m_types.GetAt(id);
        CStringArray fields;
        fields.Add("t");
        fields.Add(Number(id));
        fields.Add(type->GetName());
        fields.Add(CString(type->GetLetter()));
        if (type->GetLetter() == 'e') {
            const auto *enumType = static_cast<const CSWvWaveTypeEnum *>(type);
            fields.Add(Number(enumType->GetNumEnums()));
            for (int i = 0; i < enumType->GetNumEnums(); ++i)
                fields.Add(enumType->GetEnumStr(i));
        } else if (type->IsPhysical()) {
            const auto *physical = static_cast<const CSWvWaveTypePhysical *>(type);
            fields.Add(Number(physical->GetNumUnits()));
            for (int i = 0; i < physical->GetNumUnits(); ++i) {
                fields.Add(Number(physical->GetUnitMult(i)));
                fields.Add(physical->GetUnitName(i).c_str() + 1); // stored with a blank in front
            }
        } else if (type->IsArray()) {
            const auto *array = static_cast<const CSWvWaveTypeArray *>(type);
            fields.Add(Number(array->GetElementType()->GetId()));
            fields.Add(Number(array->GetNumDimensions()));
            for (int i = 0; i < array->GetNumDimensions(); ++i) {
                const CSWvRange &range = array->GetRange(i);
                fields.Add(Number(range.GetType()->GetId()));
                fields.Add(Number(range.GetLeft()));
                fields.Add(Number(range.GetDir()));
                fields.Add(Number(range.GetRight()));
            }
        } else if (type->IsRecord()) {
            const auto *record = static_cast<const CSWvWaveTypeRecord *>(type);
            fields.Add(Number(record->GetNumFields()));
            for (int i = 0; i < record->GetNumFields(); ++i) {
                fields.Add(record->GetElementName(i));
                fields.Add(Number(record->GetElementType(i)->GetId()));
            }
        }
        WriteRecord(out, fields);
    }
}

// The first field gives the object's kind: "o" for an object without a parent, "i" for an element
// of an array, and "f" for a child of any other parent. Only children add their parent's id and
// their index in that parent. Every record also holds the object's number of time points.
void CSWvWaveFile::SaveObjects(std::ostream &out)
{
    for (int id = 0; id < m_objects.GetSize(); ++id) {
        CSWvWaveObject *object = m_objects.GetAt(id);
        const CSWvWaveObject *parent = object->GetParent();
        CStringArray fields;
        fields.Add(!parent ? "o" : parent->IsArray() ? "i" : "f");
        fields.Add(Number(id));
        fields.Add(object->GetName());
        fields.Add(Number(object->GetTypePtr()->GetId()));
        fields.Add(Number(object->GetNumWaves()));
        if (parent) {
            fields.Add(Number(parent->GetId()));
            fields.Add(Number(object->GetIndexInParent()));
        }
        WriteRecord(out, fields);
    }
}

void CSWvWaveFile::SaveDisplayObjects(std::ostream &out)
{
    // The display rows are walked as a chain from the first entry of m_display through GetNext.
    // Each row writes an "a" record with its options and its object id, or -1 if it has none. That
    // record is followed by an "x" record for each expanded object and a "y" record for each child
    // option list.
    CSWaveCanvasInfo *top = m_display.empty() ? nullptr : m_display.front();
    for (; top; top = top->GetNext()) {
        CStringArray row;
        row.Add("a");
        top->GetOptionList(row);
        row.Add(top->GetObject() ? Number(top->GetObject()->GetId()) : CString("-1"));
        WriteRecord(out, row);
        const CSWvWaveObjects &expanded = top->GetExpandedList();
        for (int i = 0; i < expanded.GetSize(); ++i) {
            CStringArray fields;
            fields.Add("x");
            fields.Add(Number(expanded.GetAt(i)->GetId()));
            WriteRecord(out, fields);
        }
        for (const CStringArray &record : GetChildOptions(top)) {
            CStringArray fields;
            fields.Add("y");
            fields.Append(record);
            WriteRecord(out, fields);
        }
    }
}

void CSWvWaveFile::SaveWaveforms(std::ostream &out)
{
    // Maps each value set to the index of the first point written with it. A later point that
    // shares the set names that index in its n record instead of repeating its w records.
    std::unordered_map<const CSWvWaveElementData *, int> firstWritten;
    firstWritten.reserve(static_cast<size_t>(m_elementData->GetCount()) + 1);
    // Starts at time 0, so the first n record carries the point's absolute time.
    int64_t previous = 0;
    int lastDelta = 0;
    // The loop stops as soon as the stream fails.
    for (int i = 0; i < m_points.GetSize() && out; ++i) {
        const CSWvWaveElement *point = m_points.GetAt(i);
        CStringArray step;
        step.Add("n");
        step.Add(TimeStep(point->GetTime() - previous));
        step.Add(Number(point->GetDelta()));
        const CSWvWaveElementData *data = point->GetValues();
        // emplace inserts only a set not seen before. When the set was seen, first is false and
        // earlier->second holds the index of the point that wrote it.
        const auto [earlier, first] = firstWritten.emplace(data, i);
        if (!first)
            step.Add(Number(earlier->second));
        WriteRecord(out, step);
        // The w records of a set follow only its first n record.
        for (int v = 0; first && v < data->GetSize(); ++v) {
            const CSWvValueChange *change = data->GetAt(v);
            CSWvWaveObject *object = change->GetObject();
            // Composite and deleted objects get no w record.
            if (object->IsComposite() || object->IsDeleted())
                continue;
            CStringArray fields;
            fields.Add("w");
            fields.Add(Number(object->GetId()));
            fields.Add(ValueText(change));
            WriteRecord(out, fields);
        }
        previous = point->GetTime();
        lastDelta = point->GetDelta();
    }
    // A current time after the last change: a final step without values.
    if (out && (GetMaxTime() != previous || GetCurrentDelta() != lastDelta)) {
        CStringArray step;
        step.Add("n");
        // Example: the last change is at 100 and the maximum time is 250, so the step is "150".
        step.Add(TimeStep(GetMaxTime() - previous));
        step.Add(Number(GetCurrentDelta()));
        WriteRecord(out, step);
    }
}

// Returns 1 on success. On any failure it prints to stderr and returns 0. m_fileName changes only
// on success.
int CSWvWaveFile::SaveAs(const char *path)
{
    // The file is written under a temporary name beside it and renamed over the old one:
    // a failed save leaves the old file as it was.
    std::string temporary = std::string(path) + ".XXXXXX";
    // mkstemp replaces the XXXXXX and creates the file with mode 0600, so fchmod then applies the
    // mode of the old file or the umask. The descriptor is closed because ozipstream opens the
    // file by name.
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        std::cerr << "Error: Could not open file '" << path << "' for writing" << std::endl;
        return 0;
    }
    fchmod(descriptor, NewFileMode(path));
    close(descriptor);
    ozipstream out;
    // gzip compression level 9.
    out.open(temporary.c_str(), 9);
    if (!out) {
        unlink(temporary.c_str());
        std::cerr << "Error: Could not open file '" << path << "' for writing" << std::endl;
        return 0;
    }
    {
        // The database lock is held across every section, so the types, objects, rows, markers and
        // points written all match one state.
        CSMutexLocker lock(m_lock);
        // The plain "v N" header is what Initialize reads back with sscanf.
        out << "v " << kWriteVersion << '\n';
        m_version = kWriteVersion;
        if (out)
            SaveTypes(out);
        if (out)
            SaveObjects(out);
        if (out)
            SaveDisplayObjects(out);
        if (out) {
            CStringArray scale;
            scale.Add("m");
            scale.Add(Real(ScaleToWrite(m_scale)));
            scale.Add(Number(m_savedX));
            scale.Add(Number(m_savedY));
            WriteRecord(out, scale);
        }
        // Marker records are written in the order of m_markers.
        for (size_t i = 0; out && i < m_markers.size(); ++i) {
            const CSWaveMarker *marker = m_markers[i];
            CStringArray fields;
            fields.Add("z");
            fields.Add(marker->m_isMarker ? "marker" : "view");
            fields.Add(Number(marker->m_time1));
            fields.Add(Number(marker->m_time2));
            fields.Add(marker->m_name);
            WriteRecord(out, fields);
        }
        if (out)
            SaveWaveforms(out);
    }
    // Closing flushes the compressed data, and a failure there shows in the stream state checked
    // next.
    if (out)
        out.close();
    // The temporary file is in the same directory as the target, so rename replaces the old file
    // in one step. On failure, the temporary file is removed.
    if (!out || std::rename(temporary.c_str(), path) != 0) {
        unlink(temporary.c_str());
        std::cerr << "Error: Unable to write to file '" << path << "'. Possibly out of disk space?"
                  << std::endl;
        return 0;
    }
    m_fileName = path;
    return 1;
}

// m_fileName is set even when loading fails. The header must be "v N" with 1 <= N <=
// kWriteVersion. A header that is too long or cannot be parsed prints MsgNoVersion, then
// MsgBadVersion with -1. Once the header is accepted, the result is 1 whatever ParseFile returns.
int CSWvWaveFile::Initialize(const char *path)
{
    m_fileName = path;
    if (access(path, R_OK) != 0) {
        MsgNoFile.PrintSource(path);
        return 0;
    }
    izipstream in;
    in.open(path);
    if (!in) {
        MsgNoFile.PrintSource(path);
        return 0;
    }
    std::string header;
    bool tooLong = false;
    if (!ReadFileLine(in.rdbuf(), header, tooLong)) {
        MsgNoVersion.PrintSource(path, "<EOF>");
        return 0;
    }
    int version = -1;
    if (tooLong || std::sscanf(header.c_str(), "v %d", &version) != 1) {
        MsgNoVersion.PrintSource(path, header.c_str());
        version = -1;
    }
    if (version < 1 || version > kWriteVersion) {
        MsgBadVersion.PrintSource(path, version, kWriteVersion);
        return 0;
    }
    m_version = version;
    ParseFile(in, 1);
    return 1;
}
