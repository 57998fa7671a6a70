# Stand-in for the procedures and objects of the IDE's scripts that KorvanDll calls: the
# console printers and the status bar of the main frame. They keep working without a window:
# then the console text goes nowhere and the status text only into ::Korvan::StatusText.

namespace eval ::Korvan {
    # The text widget that shows the transcript; "" until a window sets it.
    variable ConsoleWidget ""
    # The status bar's text, and the texts pushed below it.
    variable StatusText ""
    variable StatusStack {}
}

# A transcript line or the partial line after the last line feed, with its tag. A line that
# completes or extends a partial line shown before (shownLength > 0) replaces it.
proc ::Korvan::ConsolePrint2 {text tag shownLength} {
    variable ConsoleWidget
    if {$ConsoleWidget eq ""} {
        return
    }
    set w $ConsoleWidget
    $w configure -state normal
    if {$shownLength > 0} {
        $w delete partial end-1c
    }
    $w mark set partial end-1c
    $w mark gravity partial left
    $w insert end $text $tag
    $w configure -state disabled
    $w see end
}

# A line of the console's own queue.
proc ::Korvan::ConsolePrint {text tag} {
    ConsolePrint2 $text $tag 0
}

# The main frame's status bar: PushStatus text, PopStatus, ReplaceStatus text.
proc mainframe {method args} {
    upvar #0 ::Korvan::StatusText current ::Korvan::StatusStack stack
    switch -- $method {
        PushStatus {
            lappend stack $current
            set current [lindex $args 0]
        }
        PopStatus {
            set current [lindex $stack end]
            set stack [lrange $stack 0 end-1]
        }
        ReplaceStatus {
            set current [lindex $args 0]
        }
        default {
            return -code error "bad method \"$method\": must be PushStatus, PopStatus or ReplaceStatus"
        }
    }
    return
}

source [file join [file dirname [info script]] workspace.tcl]
source [file join [file dirname [info script]] wave.tcl]
source [file join [file dirname [info script]] wavewindow.tcl]
source [file join [file dirname [info script]] coveragewindow.tcl]
source [file join [file dirname [info script]] sim.tcl]
