// Component instances of an analysed design elaborated one level deep, as the
// specialisation of the top architecture will do it: the top's declarations into a record,
// then each instance bound, its architecture elaborated into a record of its own and its
// ports connected; and the links between the signals that the connections made.
#pragma once

#include <string>

namespace elabtest {

// In the elaborating child: elaborates the architecture of work named topUnit ("tb(a)", or
// a configuration of it) and its instances one level deep. Returns the binding of each
// instance, "<label>: <architecture> GENERIC MAP (...) PORT MAP (...)", then the links of
// every signal made, one a line, then the objects of the records with their values:
//   "<signal> shows <signal>"       the first shows the second's effective value
//   "<signal> =<kind>=> <signal>"   a connection that computes the second's effective
//                                   value (kind typeconv or funccall)
//   "<signal> -<kind>-> <signal>"   a connection that makes the first a source of the
//                                   second (kind port, typeconv or funccall)
// Signals are named by their instance's label (the top's entity name) and their name with
// element suffixes: "u1.d(3)". A connection onto a package signal ends in " global of "
// and the name of the record that registered it.
std::string ElaborateInstances(const char *topUnit);
// The links of every signal made so far, as above.
std::string SignalLinks();

} // namespace elabtest
