// What the elaboration of a top unit made of its component instances, for inspections of
// ElaborateAnalysedTop: the architecture and generic values each instance was specialised
// with, and the links between the signals that the port connections made.
#pragma once

#include <string>

namespace elabtest {

// After the top unit was elaborated, its epilogue run (constant actuals): for each instance
// of the top record, in order,
// "<label>: <architecture> <generic>=<value>..." with the values its copy was specialised
// with; then the links of every signal made (SignalLinks); then the objects of the top
// record and of its instances with their values.
std::string ElaboratedInstances();

// The links of every signal made so far, one a line:
//   "<signal> shows <signal>"       the first shows the second's effective value
//   "<signal> =<kind>=> <signal>"   a connection that computes the second's effective
//                                   value (kind typeconv or funccall)
//   "<signal> -<kind>-> <signal>"   a connection that makes the first a source of the
//                                   second (kind port, typeconv or funccall)
// Signals are named by their instance's label (the top's entity name) and their name with
// element suffixes: "u1.d(3)". A connection onto a package signal ends in " global of "
// and the name of the record that registered it.
std::string SignalLinks();

// "<port> = <value> -port-> <signal>" for each plain port connection made so far that makes
// a scalar signal a source of another, with the source's current value as a number (an
// enumeration value by its position). Signals are named as in SignalLinks.
std::string PortSourceValues();

} // namespace elabtest
