// The SDF dump of the tests and of sdfdump.
#include "SdfDump.h"

#include <charconv>
#include <string>
#include <typeinfo>

#include "Sdf/CSSdfCell.h"
#include "Sdf/CSSdfData.h"
#include "Sdf/CSSdfExpr.h"
#include "Sdf/CSSdfInstPath.h"
#include "Sdf/CSSdfPortPath.h"
#include "Sdf/CSSdfTimingEntries.h"

namespace {

// Indexed by check->GetType(), so the order must follow the check type values.
const char *const kCheckNames[] = {"SETUP",    "HOLD",  "SETUPHOLD", "RECOVERY",
                                   "REMOVAL",  "RECREM", "SKEW",     "BIDIRECTSKEW",
                                   "WIDTH",    "PERIOD", "NOCHANGE"};

// Only NaN compares unequal to itself, so an absent value prints "-". Other values use the
// shortest round-trip form, so 1.5f prints "1.5".
std::string Number(float value)
{
    if (value != value)
        return "-";
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Prints each value with Number, so a list of 1, absent, 3 prints "(1 - 3)"; an empty list prints
// "()".
std::string Values(const CSSdfRvalueList *list)
{
    std::string text = "(";
    for (int i = 0; i < list->GetSize(); ++i)
        text += (i ? " " : "") + Number(list->GetAt(i));
    return text + ")";
}

// The port's generic-name text, its instance prefix, edge and condition.
void DumpPort(std::ostream &out, const char *role, const CSSdfPortPath *port)
{
    out << ' ' << role << '=';
    // A missing port prints "none" so that every role still appears in the line.
    if (!port) {
        out << "none";
        return;
    }
    // The instance prefix is printed with '.' between levels, before the port itself.
    if (const CSSdfInstPath *prefix = port->GetInstPath()) {
        std::string path;
        prefix->Print(path, '.');
        out << path << '.';
    }
    port->PrintVhdl(out);
    // The edge goes in square brackets and the condition in braces, after the port name.
    if (port->GetEdge() != CSSdfEdge_None)
        out << '[' << port->MapEdgeToVhdl() << ']';
    if (const CSSdfExpr *condition = port->GetCondition()) {
        out << "{";
        condition->PrintVhdl(out);
        out << "}";
    }
}

void DumpTimingSpec(std::ostream &out, const CSSdfTimingSpec *spec)
{
    out << "    ";
    // Timing checks are tested first. Every other spec is then treated as a delay port, which the
    // static_cast below depends on.
    if (const auto *check = dynamic_cast<const CSSdfTimingCheck *>(spec)) {
        out << kCheckNames[check->GetType()];
        DumpPort(out, "port1", check->GetPortPath1());
        if (check->GetPortPath2())
            DumpPort(out, "port2", check->GetPortPath2());
        out << " value=" << Number(check->GetValue1());
        // Only two-value checks print value2.
        if (dynamic_cast<const CSSdfTimingCheck2 *>(check))
            out << " value2=" << Number(check->GetValue2());
        out << '\n';
        return;
    }
    const auto *delay = static_cast<const CSSdfDelayPort *>(spec);
    const char *mode = delay->IsIncrement() ? "INCREMENT" : "ABSOLUTE";
    // Tests IOPATH, then INTERCONNECT, then exactly CSSdfDevice (typeid does not match derived
    // types). Anything else prints as PORT.
    if (const auto *path = dynamic_cast<const CSSdfIoPath *>(delay)) {
        out << mode << " IOPATH";
        DumpPort(out, "in", path->GetRefEdge());
        DumpPort(out, "out", path->GetPortPath());
        // CONDELSE takes precedence, so a condition is printed only for an ordinary path.
        if (path->IsCondElse()) {
            out << " CONDELSE";
        } else if (const CSSdfExpr *condition = path->GetCondition()) {
            out << " cond=";
            condition->PrintVhdl(out);
        }
        if (path->GetRetainList())
            out << " retain=" << Values(path->GetRetainList());
    } else if (const auto *wire = dynamic_cast<const CSSdfInterconnect *>(delay)) {
        out << mode << " INTERCONNECT";
        DumpPort(out, "from", wire->GetRefPath());
        DumpPort(out, "to", wire->GetPortPath());
    } else if (typeid(*delay) == typeid(CSSdfDevice)) {
        out << mode << " DEVICE";
        DumpPort(out, "port", delay->GetPortPath());
    } else {
        out << mode << " PORT";
        DumpPort(out, "port", delay->GetPortPath());
    }
    out << " values=" << Values(delay->GetDelays()) << '\n';
}

} // namespace

void SdfDump(const CSSdfData &data, std::ostream &out)
{
    out << "SDFVERSION \"" << data.m_sdfVersion.c_str() << "\" index " << data.m_versionIndex
        << '\n';
    // Holds references to the data's strings, so nothing is copied for the loop.
    const struct {
        const char *name;
        const CString &text;
    } texts[] = {{"DESIGN", data.m_design},   {"DATE", data.m_date},
                 {"VENDOR", data.m_vendor},   {"PROGRAM", data.m_program},
                 {"VERSION", data.m_version}, {"PROCESS", data.m_process}};
    for (const auto &entry : texts) {
        // Empty header texts are left out of the dump.
        if (!entry.text.IsEmpty())
            out << entry.name << " \"" << entry.text.c_str() << "\"\n";
    }
    out << "DIVIDER " << data.GetDividerChar() << '\n';
    out << "VOLTAGE " << Number(data.m_voltage) << '\n';
    out << "TEMPERATURE " << Number(data.m_temperature) << '\n';
    // The time scale is printed in femtoseconds.
    out << "TIMESCALE " << Number(data.GetTimeScale()) << " fs\n";
    for (const CSSdfCell *cell : data.GetCells()) {
        out << "CELL \"" << cell->GetCellType() << "\"\n";
        // -1 starts the walk. GetNextInstance advances the position and returns null after the
        // last instance.
        int position = -1;
        while (const CSSdfInstPath *path = cell->GetNextInstance(position)) {
            std::string text;
            path->Print(text, '.');
            // A cell with an empty instance path prints "(none)".
            out << "  INSTANCE " << (path->IsEmpty() ? "(none)" : text) << '\n';
        }
        if (const CSSdfTimingSpecs *specs = cell->GetTimingSpecs()) {
            for (const CSSdfTimingSpec *spec : *specs)
                DumpTimingSpec(out, spec);
        }
    }
}
