# Stand-in for the procedures of the IDE's scripts that the simulator interface calls: the
# simulation views' event handler, the worker thread's way to its parent, and a listener.
# Each records what it was told, so that a session can be checked without the IDE.

namespace eval ::CSSimInterface {
    # Every event handed to HandleEvent, with its arguments.
    variable Events {}
}

proc ::CSSimInterface::HandleEvent {event args} {
    variable Events
    lappend Events [list $event {*}$args]
    return
}

namespace eval ::Korvan::Worker {
    # The thread id of the main interpreter's thread; the worker's starter sets it.
    variable Parent ""
}

# Evaluates the words as a command in the main interpreter without waiting for it.
proc ::Korvan::Worker::doEvalInParent {args} {
    variable Parent
    thread::send -async $Parent $args
}

namespace eval ::Korvan {
    # Every listener call: the event and its argument.
    variable SimEvents {}
}

# A listener prefix for MaxelSetListner that records its calls.
proc ::Korvan::RecordSimEvent {event arg} {
    variable SimEvents
    lappend SimEvents [list $event $arg]
    return
}
