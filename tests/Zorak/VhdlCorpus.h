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

// Declares in region what the corpus uses but does not declare to the classifier: its type
// marks (also those it declares itself, since its declarations build nothing yet), physical
// units, called subprograms, character literals and the objects of attribute names; names the
// region declares already (the region of STANDARD) are left as they are.
void DeclareCorpusNames(CSSymTable *region);

} // namespace zorakkit
