// A large valid VHDL-93 text for parser tests and benchmarks.
#pragma once

#include <string>

namespace zorakkit {

// Design units of every kind (packages and bodies, entities, architectures, configurations)
// with declarations, sequential and concurrent statements of every kind, repeated with
// numbered names until the text has at least minimumLines lines, after a package of the
// logic types and operations they use. It is complete in itself: it uses no library but
// WORK and STD.
std::string MakeVhdlCorpus(int minimumLines);

} // namespace zorakkit
