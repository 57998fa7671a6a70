// SDF annotation of an elaborated design in a child process: the VITAL type package of
// tests/fixtures/Sdf/vital and a design are analysed, the top unit elaborated, SDF texts
// read and annotated onto it (and the negative-constraint pass run when annotation counted
// no error); the text is the reports, then the values asked for.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Sdf/CSSdfHashedObject.h"

class CSElabInfo;
class CSName;

namespace sdftest {

// One -sdf request: the instance path (as the command line gives it) and the SDF text,
// read for the value set.
struct Request {
    std::string path;
    std::string text;
    CSSdfEType type = CSSdf_Typ;
};

// What to show of the annotated design: "u1.tpd_a_y" is the value of the generic of the
// instance with that label path below the top ('.' between labels, the generic last).
std::string Annotate(const std::string &design, const std::string &top,
                     const std::vector<Request> &requests, const std::vector<std::string> &show,
                     const std::function<std::string()> &inspect = {});

// In an inspection: the instance with the label path ("blk:u3.x" levels separated by
// '.'), null when there is none; the top for "".
CSElabInfo *InstanceAt(const std::string &path);
// The value of an instance's generic in resolution units: "7", "(1 2)", "[3](1 2) [2](..)".
std::string GenericValue(CSElabInfo *instance, const std::string &generic);

// The text of a fixture file of tests/fixtures/Sdf/vital.
std::string VitalFixture(const std::string &name);

} // namespace sdftest
