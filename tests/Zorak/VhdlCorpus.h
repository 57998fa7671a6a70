// A large, syntactically valid VHDL-93 text for parser tests and benchmarks, and the names it
// relies on.
#pragma once

#include <string>

class CSSymTable;

namespace zorakkit {

// Design units of every kind (packages and bodies, entities, architectures, configurations)
// with declarations, sequential and concurrent statements of every kind, repeated with
// numbered names until the text has at least minimumLines lines.
std::string MakeVhdlCorpus(int minimumLines);

// Declares in region, the region of STANDARD, the library names the corpus uses without a use
// clause: its type marks (as the types they are, with their implicit operations), physical
// units, the called subprograms and operators with their profiles, character literals and the
// objects of attribute names and call actuals; names STANDARD declares are left as they are.
void DeclareCorpusNames(CSSymTable *region);

} // namespace zorakkit
