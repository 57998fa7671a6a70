// Wave probes of connected mode: the wave command finds signals and variables by name,
// gives each probed object (and each scalar part of a probed composite) a wave id,
// announces it on the command pipe with its type and current value, and from then on a
// monitor process per probed scalar sends every change of value on the wave pipe (binary
// for bytes, integers and physicals). separator adds a separator row, wavedel stops the
// changes of probed objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "Common/CSOpenHash.h"
#include "Platform/CString.h"
#include "VhdlVM/CSRTMonitor.h"
#include "VhdlVM/CSRTSearchFilter.h"

struct CommandLineReader;
class CSElabInfo;
class CSName;
class CSRTComposite;
class CSRTSignalLW;
class CSType;
class CSTypeHashItem;
class CSWaveHashItem;

extern const CSError MsgMalformedWave;       // CSCMD0013
extern const CSError MsgBadWaveId;           // CSCMD0014
extern const CSError MsgPartialVariable;     // CSCMD0018
extern const CSError MsgLoopVariable;        // CSCMD0019

// A probed variable or constant: the wrapper signal whose readers the variable's
// assignments schedule (null for constants, generics and parameters), the record that
// holds its value, and its value when last sent: a private copy of a composite, or the 8
// bytes of a scalar.
class CSWaveVarProbe {
public:
    CSWaveVarProbe(CSRTSignalLW *wrapper, CSElabInfo *record, const CSName *symbol);
    ~CSWaveVarProbe();
    CSWaveVarProbe(const CSWaveVarProbe &) = delete;
    CSWaveVarProbe &operator=(const CSWaveVarProbe &) = delete;

    void GetHashValues(unsigned int &start, unsigned int &step) const;
    int IsEqual(const CSWaveVarProbe *other) const;

    CSRTSignalLW *GetWrapper() const { return m_wrapper; }
    CSElabInfo *GetRecord() const { return m_record; }
    const CSName *GetSymbol() const { return m_symbol; }
    // The previous value: a composite copy (owned) or the scalar area.
    CSRTComposite *GetPreviousComposite() const { return m_previous; }
    void SetPreviousComposite(CSRTComposite *copy);
    unsigned char *GetPreviousScalar() { return m_scalar; }

private:
    CSRTSignalLW *m_wrapper;
    CSElabInfo *m_record;
    const CSName *m_symbol; // the variable or constant
    CSRTComposite *m_previous = nullptr;
    alignas(8) unsigned char m_scalar[8] = {};
};

// A monitor process of one probed scalar (a signal, an element signal, or a variable's
// wrapper): the kernel runs it after an event of the signal or an assignment of the
// variable, and it writes the new value on the wave pipe.
class CSWaveMonitor : public CSRTMonitor {
public:
    explicit CSWaveMonitor(CSWaveHashItem *item);
    void Run() override;
    CSRTProcessBase *DupElab(CSElabInfo *) override { return nullptr; }

private:
    CSWaveHashItem *m_item; // the repository's
};

// One probed object or part: what it is, its wave id, where it sits in its parent, and
// its kind letter, probed bit and type id.
class CSWaveHashItem {
public:
    static constexpr uint32_t kProbed = 1u << 23;
    static constexpr uint32_t kTypeMask = kProbed - 1;

    CSWaveHashItem(CSElabInfo *record, CSRTSignalLW *object, int typeId,
                   std::unique_ptr<CSWaveVarProbe> probe = nullptr);
    ~CSWaveHashItem();
    CSWaveHashItem(const CSWaveHashItem &) = delete;
    CSWaveHashItem &operator=(const CSWaveHashItem &) = delete;

    void GetHashValues(unsigned int &start, unsigned int &step) const;
    int IsEqual(const CSWaveHashItem *other) const;

    CSElabInfo *GetRecord() const { return m_record; }
    CSRTSignalLW *GetObject() const { return m_object; }
    CSWaveVarProbe *GetVarProbe() const { return m_probe.get(); }
    CSWaveHashItem *GetParent() const { return m_parent; }
    int GetWaveId() const { return m_waveId; }
    void SetWaveId(int id) { m_waveId = id; }
    int GetIndex() const { return m_index; }
    char GetKind() const { return static_cast<char>(m_flags >> 24); }
    int GetTypeId() const { return static_cast<int>(m_flags & kTypeMask); }
    bool IsProbed() const { return (m_flags & kProbed) != 0; }
    void SetProbed(bool probed) { m_flags = probed ? (m_flags | kProbed) : (m_flags & ~kProbed); }
    // An element ('i') or field ('f') of parent at index.
    void SetPlace(CSWaveHashItem *parent, int index, char kind);
    bool HasMonitor() const { return m_monitor != nullptr; }
    void SetMonitor(CSWaveMonitor *monitor) { m_monitor = monitor; }

private:
    CSElabInfo *m_record;
    CSRTSignalLW *m_object;
    CSWaveHashItem *m_parent = nullptr;
    std::unique_ptr<CSWaveVarProbe> m_probe;
    CSWaveMonitor *m_monitor = nullptr; // the kernel's process
    int m_waveId = -1;
    int m_index = 0;
    uint32_t m_flags; // kind letter (bits 24-31), probed (23), type id (0-22)
};

// Every probed item, found by identity and by wave id. Its run-helper slot does nothing:
// values go out through the monitor processes.
class CSWaveRepository : public CSRTMonitorRunHelper {
public:
    CSWaveRepository();
    ~CSWaveRepository() override;
    CSWaveRepository(const CSWaveRepository &) = delete;
    CSWaveRepository &operator=(const CSWaveRepository &) = delete;

    void WriteValues(CSRTWaveMonitor *) override {}

    // The stored item equal to item (item is deleted), or item itself, stored with the
    // next wave id; fresh tells which.
    CSWaveHashItem *Store(CSWaveHashItem *item, bool &fresh);
    // Reserves ids up to and including last (the parts of a variable follow its id).
    void ReserveThrough(int last);
    CSWaveHashItem *FindId(int waveId) const;
    int GetNextId() const { return m_nextId; }

private:
    CSOpenHash<CSWaveHashItem> m_hash;
    std::vector<CSWaveHashItem *> m_items; // owned, by wave id (null for the ids of parts)
    int m_nextId = 0;
};

extern CSWaveRepository WaveRepository;

// The search visitor of one wave command: each match is registered, described and added
// to the wave window.
class CSWaveAdder : public CSRTSearchFilter {
public:
    CSWaveAdder(const CString &topPath, const std::vector<std::string> &options, int &position)
        : CSRTSearchFilter(1), m_topPath(topPath), m_options(options), m_position(position)
    {
    }

    void AddSignal(CSRTSignal *signal, CString &path, CSElabInfo *record) override;
    void AddVar(CSName *name, CSElabInfo *record, const char *suffix) override;

private:
    // The add-wave record of the object with the display options and the position.
    void WriteAddWave(int waveId);
    // A path name without the top instance's path in front.
    std::string Relative(const CString &path) const;

    CString m_topPath;
    const std::vector<std::string> &m_options;
    int &m_position; // -1 without -pos
};

// A hierarchical name cut into its scope part and its last name (":top:u1:sig" into
// ":top:u1:" and "sig"; "sig(3)" into "" and "sig(3)"; "top/*" into "" and "top/*").
struct CSWavePath {
    std::string scope;
    std::string last;
};
CSWavePath CSSplitWavePath(const std::string &name);

// Installs the repository as the run helper of the kernel's wave monitor, once the design
// is elaborated in connected mode.
void AttachWaveRepository();

// wave [-region handle] [-pos n] [-option value]... [--] name...
void CmdWave(CommandLineReader *reader);
// separator [argument]...: an add-wave record of the arguments and -1.
void CmdSeparator(CommandLineReader *reader);
// wavedel wave-id...: the objects' changes are no longer sent.
void CmdWaveDel(CommandLineReader *reader);
