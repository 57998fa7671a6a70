// The SDF annotation tests' kit.
#include "SdfAnnotateKit.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "AnalysedElabKit.h"
#include "SdfTestKit.h"
#include "Sdf/CSSdfGenericSlot.h"
#include "Sdf/CSSdfRequests.h"
#include "TestSupport.h"
#include "VhdlBase/CSEntity.h"
#include "VhdlTypes/CSFormalParams.h"
#include "VhdlTypes/CSName.h"
#include "VhdlTypes/CSType.h"
#include "VhdlVM/CSElabInfo.h"
#include "VhdlVM/CSFrameSlot.h"
#include "VhdlVM/CSRTArray.h"

namespace sdftest {

namespace {

// Formats every element as a 64-bit integer, space-separated in parentheses. For example, elements
// 1000000 and 2000000 give "(1000000 2000000)", and an empty array gives "()".
std::string Times(const CSRTArray *array)
{
    std::string text = "(";
    for (int i = 0; i < array->GetSize(); ++i)
        text += (i ? " " : "") +
                std::to_string(*static_cast<const int64_t *>(array->GetElementAt(i)));
    return text + ")";
}

} // namespace

std::string VitalFixture(const std::string &name)
{
    return korvantest::ReadFile(std::string(KORVAN_FIXTURES) + "/Sdf/vital/" + name);
}

// Walks down from the top record one label at a time, comparing each label case-sensitively with
// each child's label. A label with no matching child ends the walk with null; an empty path never
// enters the loop and returns the top.
CSElabInfo *InstanceAt(const std::string &path)
{
    CSElabInfo *current = elabtest::TopRecord();
    for (size_t start = 0; current && start < path.size();) {
        // When no '.' is left, find gives npos and min clamps it to the size. The last label then
        // runs to the end and start moves past the size, which ends the loop; "a..b" yields an
        // empty label that no child matches.
        const size_t end = std::min(path.find('.', start), path.size());
        const std::string label = path.substr(start, end - start);
        start = end + 1;
        CSElabInfo *next = nullptr;
        // The first child with the label wins; children with no label are skipped.
        for (int i = 0; i < current->GetNumComponents() && !next; ++i) {
            CSElabInfo *child = current->GetComponentInfo(i);
            if (child && child->GetLabel() && label == child->GetLabel())
                next = child;
        }
        current = next;
    }
    return current;
}

std::string GenericValue(CSElabInfo *instance, const std::string &generic)
{
    const CSFormalParams *generics = instance->GetArch()->GetGenerics();
    const CSName *name = generics ? generics->GetNameIgnoreCase(generic.c_str()) : nullptr;
    // An undeclared generic yields a message string instead of failing, so a show list can name
    // it. The lookup ignores case.
    if (!name)
        return "no generic " + generic;
    const CSSdfGenericSlot slot(instance, name);
    const CSRTArray *array = slot.GetArray();
    // No array means a scalar generic, shown as one number in resolution units.
    if (!array)
        return std::to_string(slot.GetTime());
    // Transition arrays in element order; the delay arrays with their VHDL indices.
    const CSType *base = name->GetType()->GetBaseType();
    // Only the first 19 characters are compared, so any base type name starting with
    // vitaldelayarraytype, such as vitaldelayarraytype01, gets the indexed form; other arrays
    // print as a plain list.
    if (!base->GetNameStr() || std::strncmp(base->GetNameStr(), "vitaldelayarraytype", 19) != 0)
        return Times(array);
    std::string text;
    const CSRTRange &range = array->GetRange()[0];
    for (int i = 0; i < array->GetSize(); ++i) {
        const void *element = array->GetElementAt(i);
        // The index is left plus direction times position. With z8's range 7 downto 0, position 2
        // is labelled [5]. A physical element prints as one number; any other element holds a
        // nested array in a frame slot, printed by Times.
        text += (i ? " [" : "[") + std::to_string(range.GetLeft() + range.GetDir() * i) + "]" +
                (array->GetElementType() == CSRTData_Physical
                     ? std::to_string(*static_cast<const int64_t *>(element))
                     : Times(CSFrameSlot::GetObject<CSRTArray>(static_cast<const DWORD *>(element))));
    }
    return text;
}

std::string Annotate(const std::string &design, const std::string &top,
                     const std::vector<Request> &requests, const std::vector<std::string> &show,
                     const std::function<std::string()> &inspect)
{
    elabtest::TopUnit unit{top};
    // Read before the top is elaborated with them, as the simulator's command line is.
    // Values are in femtoseconds, whatever an earlier test of the process set; the child
    // that elaborates inherits the resolution.
    SetResolution("1fs");
    // The specs are static so the returned pointer stays valid after the lambda returns. Each
    // request text goes to r<i>.sdf in the working directory, and that name is what the messages
    // quote, as in "r0.sdf:".
    unit.sdf = [&] {
        static CSSdfSpecArray specs;
        for (size_t i = 0; i < requests.size(); ++i) {
            const std::string file = "r" + std::to_string(i) + ".sdf";
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the spec names the file.
            std::ofstream(file) << requests[i].text;
            specs.Add(new CSSdfSpec(requests[i].path.c_str(), file.c_str(), requests[i].type));
        }
        // Attach runs once, after every request has been added.
        specs.Attach();
        return &specs;
    };
    const elabtest::AnalysedRun run =
        elabtest::ElaborateAnalysedTop(VitalFixture("vital_types.vhd") + design, unit, [&] {
            std::string text;
            for (const std::string &item : show) {
                const size_t dot = item.rfind('.');
                // Splits at the last '.', so "w.inner.tpd_a_y" gives path "w.inner" and generic
                // "tpd_a_y". With no dot the path is "" (the top), and npos + 1 wraps to 0, so the
                // whole item is taken as the generic.
                const std::string path = dot == std::string::npos ? "" : item.substr(0, dot);
                CSElabInfo *instance = InstanceAt(path);
                text += item + "=" +
                        (instance ? GenericValue(instance, item.substr(dot + 1)) : "no instance") +
                        "\n";
            }
            // The caller's inspection output follows the shown values.
            return text + (inspect ? inspect() : "");
        });
    // A non-empty analysis text means the design did not analyse; that text is returned instead of
    // the run output.
    return run.analysis.empty() ? run.text : "analysis failed: " + run.analysis;
}

} // namespace sdftest
