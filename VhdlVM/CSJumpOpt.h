// CSJumpOptimize: the jump optimiser that CSCodeStream::Generate runs over a stream before
// any word is emitted.
#pragma once

class CSCodeStream;

// One forward pass over the stream's instruction objects, changing it in place:
// - a jump to a jump goes to the end of the chain (every jump on the chain too);
// - a jump to the end of a process or to a WAIT becomes that end or WAIT;
// - a jump to the loop step becomes the step with its exit jump fused in (842);
// - a comparison, move or negation into a temporary followed by a conditional jump on the
//   temporary becomes one compare-and-branch (the fused-branch table of CSOpcodes.def),
//   also when labels of a short-circuit chain lie between them;
// - a short-circuit step whose value decides the test after the chain jumps straight to
//   where that test goes;
// - a signal assignment or a waveform start right before a process end becomes the form
//   that also ends the run;
// - a statement marker of the line marked last is emptied, unless a label lies between
//   them (a jump there would otherwise skip the line's marker).
// Objects it replaces or removes are deleted; labels stay where they are.
void CSJumpOptimize(CSCodeStream &stream);
