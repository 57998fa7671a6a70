# Stand-in main script of the IDE: a window that shows the transcript, with the console's
# tags in colour, a command line that evaluates Tcl, and a status bar.

source [file join [file dirname [info script]] korvan.tcl]

wm title . "[::Korvan::GetConfigValue pelorin] [set ::Korvan::Version]"

frame .transcript
text .transcript.text -width 100 -height 30 -wrap char -state disabled \
    -font {{DejaVu Sans Mono} 10} -yscrollcommand {.transcript.scroll set}
scrollbar .transcript.scroll -command {.transcript.text yview}
pack .transcript.scroll -side right -fill y
pack .transcript.text -side left -fill both -expand 1

foreach {tag colour} {
    TextErrorColor   #c00000
    TextWarningColor #b05000
    TextNoteColor    #0000c0
    TextBreakPtColor #a000a0
    TextFatalColor   #ff0000
    TextAssertColor  #008080
    TextPromptColor  #008000
    stderr           #800000
    stdin            #606060
} {
    .transcript.text tag configure $tag -foreground $colour
}

entry .command -font {{DejaVu Sans Mono} 10}
label .status -textvariable ::Korvan::StatusText -anchor w -relief sunken

pack .status -side bottom -fill x
pack .command -side bottom -fill x
pack .transcript -side top -fill both -expand 1

# Typed commands run at global level; their results and errors go into the transcript.
proc ::Korvan::RunCommand {} {
    set command [.command get]
    .command delete 0 end
    puts "% $command"
    if {[catch {uplevel #0 $command} result]} {
        puts "Error: $result"
    } elseif {$result ne ""} {
        puts $result
    }
}
bind .command <Return> ::Korvan::RunCommand

proc ::Korvan::PollTranscript {} {
    ::Korvan::ReadTranscriptFile
    after 100 ::Korvan::PollTranscript
}

set ::Korvan::ConsoleWidget .transcript.text
set transcript [::Korvan::InitTranscriptFile]
::Korvan::SetConsoleAvailable
puts "[::Korvan::GetConfigValue product] [set ::Korvan::Version] Build#[set ::Korvan::Build]"
puts "Transcript: $transcript"
mainframe PushStatus Ready
::Korvan::PollTranscript
focus .command

# A waveform file named on the command line after -wave opens in the stand-in wave window.
set ::Korvan::shellWords [::Korvan::GetOriginalArgs]
set waveAt [lsearch -exact $::Korvan::shellWords -wave]
if {$waveAt >= 0 && $waveAt + 1 < [llength $::Korvan::shellWords]} {
    set wavePath [lindex $::Korvan::shellWords [expr {$waveAt + 1}]]
    if {[::Korvan::WaveWindow::Open $wavePath] eq ""} {
        puts "Error: cannot open the waveform file $wavePath"
    }
}

# A coverage database named on the command line after -coverage opens in the stand-in
# coverage window.
set coverageAt [lsearch -exact $::Korvan::shellWords -coverage]
if {$coverageAt >= 0 && $coverageAt + 1 < [llength $::Korvan::shellWords]} {
    set coveragePath [lindex $::Korvan::shellWords [expr {$coverageAt + 1}]]
    if {[catch {::Korvan::CoverageWindow::Open $coveragePath} message]} {
        puts "Error: $message"
    }
}
