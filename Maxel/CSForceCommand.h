// The sim command's dispatcher and its force, release and noforce words: the words of a
// force command read into value steps with their times, the value texts checked and
// converted by the forced signal's type, and the commands themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "Platform/CString.h"
#include "VhdlVM/CSRTForceDriverHelper.h"
#include "VhdlVM/CSRTSearchFilter.h"

class CSForceWave;
class CSType;
struct CommandLineReader;

extern const CSError MsgMalformedForce;   // CSCMD0016
extern const CSError MsgForceNotResolved; // CSCMD0017

// One value step as typed: its delay from the command's time (resolution units) and its
// value text.
struct CSForceValue {
    int64_t delay;
    std::string value;
};

// Keeps the first signal a search finds, with its path and record; later matches are
// ignored. Variables do not match.
class CSForceAdder : public CSRTSearchFilter {
public:
    CSForceAdder() : CSRTSearchFilter(0) {}
    void AddSignal(CSRTSignal *signal, CString &path, CSElabInfo *record) override;

    CSRTSignal *m_signal = nullptr;
    CString m_path;
    CSElabInfo *m_record = nullptr;
};

// What the words of a force command give before the signal is looked up.
struct CSForceWords {
    int type = CSForce_Freeze;
    std::string name;       // the signal's name; empty when none was given
    size_t firstValue = 0;  // index of the first value word (the count when none)
    bool repeat = false;    // -repeat given, with its time text
    std::string repeatText;
    bool cancel = false;    // -cancel given, with its time text
    std::string cancelText;
};

// The words after "sim force": options anywhere before the first value (the last of each
// wins; -repeat and -cancel take a time, a unit word after a number joined to it), then
// the name. Empty, or the reason the command is malformed.
std::string CSReadForceOptions(const std::vector<std::string> &words, CSForceWords &out);

// 1 when the last level of the name is "*" (alone, or after a separator).
bool CSIsWildcardName(const std::string &name);

// The value steps from words[from] on: value, time, value, time..., a "," word or a
// trailing "," between them; the first value's time may be left out (now). Times must
// rise. last is the time of the last step. Empty, or the reason.
std::string CSReadForceSteps(const std::vector<std::string> &words, size_t from, int64_t now,
                             std::vector<CSForceValue> &steps, int64_t &last);

// A time text: "@" absolute, else relative to now; held at TIME'HIGH.
int64_t CSForceTimeOf(const std::string &text, int64_t now);

// The description's repeat time (relative; -1 without -repeat) and cancel time (absolute;
// -1 for none, the last step's time for a deposit without either). Empty, or the reason.
std::string CSForceRepeatCancel(const CSForceWords &words, int64_t now, int64_t last,
                                int64_t &repeat, int64_t &cancel);

// The value of a scalar of the type (an enumeration literal, an integer, a real, a
// physical literal) in wave; false when the text is none of the type.
bool CSConvertForceScalar(const CSType *type, const std::string &text, CSForceWave &wave);

// The element literal positions of a one-dimensional character-type array of count
// elements: from a based integer (base "#" digits, one bit an element, right-aligned) or
// a string of count characters. Empty, or the reason.
std::string CSConvertForceArray(const CSType *element, int count, const std::string &text,
                                std::vector<int> &positions);

// The bit string of a based integer "base#digits" cut or filled with "0" to count bits.
// Empty, or the reason.
std::string CSBasedToBits(const std::string &text, int count, std::string &bits);

// "sim <word> ...": force, release, noforce, drivers, bp; nothing once the simulation
// cannot advance any more.
void CmdSim(CommandLineReader *reader);
// "sim force [options] name value [time] {[,] value time}".
void CmdForce(CommandLineReader *reader);
// "sim release|noforce name...".
void CmdRelease(CommandLineReader *reader);
