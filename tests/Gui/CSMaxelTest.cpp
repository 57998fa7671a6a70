// The simulator process interface against a stand-in simulator on real pipes: start, runs
// and their stop texts, stop, kill, state and listener sequences, replies cut into pieces or
// cut short, source files and breakpoints.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Gui/CSMaxel.h"
#include "Gui/CSMaxelCmd.h"
#include "GuiTestKit.h"
#include "TestSupport.h"
#include "WaveTestKit.h"

using namespace korvantest;

namespace {

// The descriptors this process has open.
std::vector<int> OpenDescriptors()
{
    // Collects the numbers of this process's open descriptors by listing /proc/self/fd, so two
    // snapshots can be compared to find descriptors left open.
    std::vector<int> open;
    DIR *dir = opendir("/proc/self/fd");
    // The directory stream holds a descriptor of its own while the listing runs. It is left out so
    // that it does not appear as open in a snapshot.
    const int own = dirfd(dir);
    while (dirent *entry = readdir(dir)) {
        // Skips the "." and ".." entries. Every other entry name is a decimal descriptor number,
        // read with atoi.
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != own)
            open.push_back(std::atoi(entry->d_name));
    }
    closedir(dir);
    // Sorted so that two snapshots compare equal with == whatever order readdir returned, as in
    // the check after MaxelKill.
    std::sort(open.begin(), open.end());
    return open;
}

// A simulator interface whose main thread is the test's, its listener recording every call
// into ::events, and the Maxel commands in ::Korvan::.
class Simulator {
public:
    // The test's own Tcl thread is passed for both thread arguments. Listener calls queued for the
    // main thread therefore run only while the test services events (ServiceUntil) or while a
    // command waits.
    Simulator() : m_maxel(m_tcl.Get(), Tcl_GetCurrentThread(), Tcl_GetCurrentThread())
    {
        // listen appends each call's words as one list element, so ::events reads like
        // {BreakPtChange {}} {BreakPtChange {}}.
        m_tcl.Eval("namespace eval ::Korvan {}; set ::events {}\n"
                   "proc listen {args} {lappend ::events $args}");
        // Each command is created under ::Korvan:: with no client data, which is where the tests'
        // scripts call it.
        const std::pair<const char *, Tcl_ObjCmdProc *> commands[] = {
            {"MaxelGetState", CSMaxelGetStateCmd},
            {"MaxelSendCommand", CSMaxelSendCommandCmd},
            {"MaxelStop", CSMaxelStopCmd},
            {"MaxelKill", CSMaxelKillCmd},
            {"MaxelSetListner", CSMaxelSetListnerCmd},
            {"MaxelGetSourceFiles", CSMaxelGetSourceFilesCmd},
            {"MaxelRequestBreakpt", CSMaxelRequestBreakptCmd},
            {"MaxelGetBreakpts", CSMaxelGetBreakptsCmd},
        };
        for (const auto &[name, procedure] : commands)
            Tcl_CreateObjCommand(m_tcl.Get(), (std::string("::Korvan::") + name).c_str(),
                                 procedure, nullptr, nullptr);
        // The listener is set through the Tcl command itself, so every later state change reaches
        // listen and is recorded.
        m_tcl.Eval("::Korvan::MaxelSetListner listen");
    }

    CSMaxel &Maxel() { return m_maxel; }
    std::string Eval(const std::string &script) { return m_tcl.Eval(script); }
    // The listener calls so far, and forgets them.
    std::string TakeEvents()
    {
        // The list is read and then cleared, so each call returns only the calls made since the
        // previous take.
        std::string events = m_tcl.Eval("set ::events");
        m_tcl.Eval("set ::events {}");
        return events;
    }
    int Start(const std::vector<std::string> &options)
    {
        // argv[0] is the KORVAN_FAKEMAXEL program and the options follow it. Each c_str stays
        // valid because the strings live until Start returns.
        std::vector<const char *> argv = {KORVAN_FAKEMAXEL};
        for (const std::string &option : options)
            argv.push_back(option.c_str());
        // Passes on CSMaxel::Start's result: 1 for a started simulator, 0 when the peer dies
        // during start-up.
        return m_maxel.Start(static_cast<int>(argv.size()), argv.data());
    }
    // The listener calls up to one of event, which another thread may still have queued
    // (the exit report's SimNone), and forgets them.
    std::string TakeEventsUntil(const std::string &event)
    {
        // "lindex $::events end 0" is the name of the last recorded call. Events are serviced
        // until that name equals the one awaited, for example SimNone.
        ServiceUntil([&] { return m_tcl.Eval("lindex $::events end 0") == event; });
        return TakeEvents();
    }
    // The main thread's queued events until done holds.
    template <class Done> void ServiceUntil(Done done)
    {
        // With TCL_DONT_WAIT, Tcl_DoOneEvent returns 0 when nothing is queued, and the || then
        // sleeps 1 ms. The loop polls without spinning and never blocks past the moment done turns
        // true.
        while (!done())
            Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT) || usleep(1000);
    }

private:
    // Declared before m_maxel, so the interpreter is built before CSMaxel receives m_tcl.Get() and
    // is destroyed after it.
    TclInterp m_tcl;
    CSMaxel m_maxel;
};

// The names of the simulator's state events and stops among the listener calls, in order.
std::string StateEvents(const std::string &events)
{
    // A separate interpreter parses the recorded text as a Tcl list, so the test's interpreter and
    // ::events are left untouched.
    TclInterp tcl;
    Tcl_SetVar(tcl.Get(), "events", events.c_str(), 0);
    // Keeps names that start with Sim, plus BreakPtHit, and drops the rest. For example,
    // SimRunning, TimeUpdate, SimStopped gives "SimRunning SimStopped".
    return tcl.Eval("set out {}; foreach e $events { set name [lindex $e 0]\n"
                    " if {[string match Sim* $name] || $name eq {BreakPtHit}} { lappend out $name }"
                    " }; set out");
}

bool ProcessGone(pid_t pid)
{
    // Signal 0 only checks whether the process exists. A zombie still exists, so ESRCH means the
    // child was also reaped. A pid of 0 or less counts as not gone, because kill would address a
    // process group.
    return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

TEST(CSMaxel, ARunReturnsOnlyAfterTheStopWithItsStopText)
{
    WaveWatchdog watchdog(60);
    struct Case {
        const char *what;
        std::vector<std::string> options;
        const char *stopText;
        const char *states; // of the run
    };
    // Each case gives the program's options, the text the run must return, and the state event
    // names the run must produce.
    const Case cases[] = {
        {"plain stop", {}, "", "SimRunning SimStopped"},
        {"stack report", {"-stop", "BreakPt (stopped at) 100 ns"}, "BreakPt (stopped at) 100 ns",
         "SimRunning BreakPtHit SimStopped"},
        {"a stop text that is no script", {"-stop", "[exit 3] ${x} {\"", "-split"},
         "[exit 3] ${x} {\"", "SimRunning BreakPtHit SimStopped"},
        {"records byte by byte", {"-split"}, "", "SimRunning SimStopped"},
        {"records after blanks", {"-blanks", "-split"}, "", "SimRunning SimStopped"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        Simulator sim;
        // The start already reports SimStopped. That event is taken here so the run's events are
        // checked on their own.
        ASSERT_EQ(sim.Start(test.options), 1);
        EXPECT_EQ(sim.Eval("::Korvan::MaxelGetState"), "Stopped");
        EXPECT_EQ(StateEvents(sim.TakeEvents()), "SimStopped");
        // The command returns only after the stop, and its result is the stop text: empty for a
        // plain stop, the report text otherwise.
        EXPECT_EQ(sim.Eval("::Korvan::MaxelSendCommand run 100 ns"), test.stopText);
        EXPECT_EQ(sim.Eval("::Korvan::MaxelGetState"), "Stopped");
        const std::string events = sim.TakeEvents();
        EXPECT_EQ(StateEvents(events), test.states);
        EXPECT_NE(events.find("TimeUpdate"), std::string::npos) << events;
        // A run of 100 ns gives a maximum time of 100000000 wave-file units, that is 1e8 fs.
        EXPECT_EQ(sim.Maxel().GetWaveFile()->GetMaxTime(), 100000000);
        // The frames of a stack report stay until the next status letter.
        const std::string db = sim.Maxel().GetWaveFileCommand();
        // Any case whose states differ from a plain stop's is a stack report case, and it expects
        // one frame.
        const bool report = test.states != std::string("SimRunning SimStopped");
        EXPECT_EQ(sim.Eval(db + " GetStack"), report ? "{/top/u1 {} 9}" : "");
        if (report) {
            // The frame's placeholder region takes its record when it comes; a record that
            // would make it its own ancestor is refused.
            WaveMessages messages;
            // The echoed words come back on the pipe and are read as a region record, while the
            // command itself still answers 1.
            EXPECT_EQ(sim.Eval("::Korvan::MaxelSendCommand echo R 16 12 /x 0 1 0 1"), "1");
            EXPECT_EQ(sim.Eval("::Korvan::MaxelSendCommand echo R 12 16 /loop 0 1 0 1"), "1");
            EXPECT_NE(messages.Take().find("CSWV0021: <pipe>: Bad region parent '16'"),
                      std::string::npos);
            EXPECT_EQ(sim.Eval("::Korvan::MaxelSendCommand echo R 12 0 /top/u1 0 9 1 1"), "1");
            EXPECT_EQ(sim.Eval("set u [[" + db + " GetTopRegion] GetRegionAt 0]; list [$u GetName] "
                               "[[$u GetRegionAt 0] GetFullName] [$u GetLineNo]"),
                      "/top/u1 /top/u1/x 9");
        }
        // A second command after the run is answered as usual.
        EXPECT_EQ(sim.Eval("::Korvan::MaxelSendCommand echo ys 0 top.vhd"), "1");
        // MaxelKill sets the state to None at once. The SimNone listener call may still be queued
        // from another thread, hence TakeEventsUntil.
        sim.Eval("::Korvan::MaxelKill");
        EXPECT_EQ(sim.Eval("::Korvan::MaxelGetState"), "None");
        EXPECT_EQ(StateEvents(sim.TakeEventsUntil("SimNone")), "SimNone");
    }
}

TEST(CSMaxel, StopSendsPauseOnlyWhileRunningAndKillEndsEveryPeer)
{
    WaveWatchdog watchdog(60);
    TempDir dir;
    const std::string log = dir.File("commands");
    {
        Simulator sim;
        // Tcl's notifier opens its pipes on the first wait for events.
        Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT);
        // The snapshot is taken after the notifier's pipes exist, so the comparison at the end
        // counts only descriptors the simulator left behind.
        const std::vector<int> before = OpenDescriptors();
        // Before a start there is nothing to stop, so the command fails with an error text instead
        // of 1.
        EXPECT_EQ(sim.Eval("::Korvan::MaxelStop"), "ERROR: Error: Simulator is not running");
        ASSERT_EQ(sim.Start({"-log", log, "-hold"}), 1);
        // While stopped, MaxelStop answers 1 but writes nothing to the simulator, as the unchanged
        // log confirms.
        EXPECT_EQ(sim.Eval("::Korvan::MaxelStop"), "1");
        EXPECT_EQ(ReadFile(log), "pipes 3 4\nelab\nregion get_children 0 0 -1\nsources\n") << "nothing sent by the stop";
        // A run from the main thread services the queued listener calls while it waits; a
        // stop from another thread ends it.
        std::thread stopper([&] {
            // Waits for the run to begin, so that the stop meets a running simulator and sends
            // pause.
            while (sim.Maxel().GetState() != CSMaxel::SimRunning)
                usleep(1000);
            // Stop is called from this second thread while the main thread is inside
            // MaxelSendCommand, and it returns 1.
            EXPECT_EQ(sim.Maxel().Stop(), 1);
        });
        // run -all returns an empty stop text once the pause ends it.
        EXPECT_EQ(sim.Eval("::Korvan::MaxelSendCommand run -all"), "");
        stopper.join();
        // The stop releases the waiting run at once; the stopped state follows.
        sim.ServiceUntil([&] {
            // The final SimStopped may arrive after the run returns, so events are serviced until
            // all three state calls are recorded.
            return StateEvents(sim.Eval("set ::events")) == "SimStopped SimRunning SimStopped";
        });
        // The log now ends with run -all and a single pause, which was sent only for the running
        // case.
        EXPECT_EQ(ReadFile(log), "pipes 3 4\nelab\nregion get_children 0 0 -1\nsources\nrun -all\npause\n");
        EXPECT_EQ(StateEvents(sim.TakeEvents()), "SimStopped SimRunning SimStopped");
        // A word holding a line feed is refused with 0, keeping one command per line on the pipe.
        EXPECT_EQ(sim.Eval("::Korvan::MaxelSendCommand echo {a\nb}"),
                  "0") << "a word with a line feed would be a second command";
        // The pid is read before the kill. ProcessGone afterwards shows the child was both ended
        // and reaped.
        const pid_t pid = sim.Maxel().GetProcess();
        sim.Eval("::Korvan::MaxelKill");
        EXPECT_TRUE(ProcessGone(pid));
        // Every descriptor opened by the start is closed again by the kill.
        EXPECT_EQ(OpenDescriptors(), before) << "pipes left open";
    }

    // A peer that ignores quit and the end of its input is terminated.
    Simulator sim;
    // -ignore-quit makes the program keep running after quit and after its input ends.
    ASSERT_EQ(sim.Start({"-log", log, "-ignore-quit"}), 1);
    const pid_t pid = sim.Maxel().GetProcess();
    // Kill still sends quit first, as the log shows. The process is gone by the time Kill returns,
    // since ProcessGone is checked right after.
    sim.Maxel().Kill();
    EXPECT_TRUE(ProcessGone(pid));
    EXPECT_NE(ReadFile(log).find("quit\n"), std::string::npos);
    EXPECT_EQ(sim.Eval("::Korvan::MaxelGetState"), "None");
    // No events were taken in this part, so the start's SimStopped precedes SimNone.
    EXPECT_EQ(StateEvents(sim.TakeEventsUntil("SimNone")), "SimStopped SimNone");
}

TEST(CSMaxel, APeerDyingMidReplyEndsTheCommandAndTheState)
{
    WaveWatchdog watchdog(60);
    struct Case {
        const char *dieOn;
        int started;
    };
    // -die-on names the command at which the program exits. Dying on pipes or elab makes Start
    // return 0; dying on echo leaves a started simulator.
    for (const Case test : {Case{"elab", 0}, Case{"pipes", 0}, Case{"echo", 1}}) {
        SCOPED_TRACE(test.dieOn);
        Simulator sim;
        ASSERT_EQ(sim.Start({"-die-on", test.dieOn}), test.started);
        if (test.started) {
            // The reply cut short makes the command return 0. The state then moves to None, which
            // ServiceUntil waits for.
            EXPECT_EQ(sim.Eval("::Korvan::MaxelSendCommand echo x"), "0");
            sim.ServiceUntil([&] { return sim.Maxel().GetState() == CSMaxel::SimNone; });
            // Once the state is None, commands are refused with the "not stopped" error.
            EXPECT_EQ(sim.Eval("::Korvan::MaxelSendCommand echo x"),
                      "ERROR: Error: Simulator is not stopped");
        }
        EXPECT_EQ(sim.Eval("::Korvan::MaxelGetState"), "None");
        // Kill is called on a simulator already in the None state, and it ends each case.
        sim.Maxel().Kill();
    }
}

TEST(CSMaxel, AWorkerThreadRunsWhileTheMainThreadMakesTheListenerCalls)
{
    WaveWatchdog watchdog(60);
    Simulator sim;
    // result and done are written by the worker and read by the main thread while it services
    // events, so both are atomic.
    std::atomic<int> result{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        const char *argv[] = {KORVAN_FAKEMAXEL, "-stop", "at 100 ns"};
        // Start and SendCommand run on the worker. Their listener calls are made on the main
        // thread, which stays in ServiceUntil until done.
        if (sim.Maxel().Start(3, argv)) {
            const char *run[] = {"run", "100", "ns"};
            result = sim.Maxel().SendCommand(3, run, nullptr);
        }
        done = true;
    });
    // The main thread services events instead of joining at once, because it is the thread that
    // makes the worker's listener calls.
    sim.ServiceUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(result, 1);
    // The synchronous calls were made in order on this thread.
    EXPECT_EQ(StateEvents(sim.TakeEvents()), "SimStopped SimRunning BreakPtHit SimStopped");
}

TEST(CSMaxel, SourceFilesAndBreakpoints)
{
    WaveWatchdog watchdog(60);
    TempDir dir;
    const std::string log = dir.File("commands");
    Simulator sim;
    // Each -source gives an id and a path. Ids 0 and 2 leave a gap at 1, and the second path holds
    // a ".." to resolve.
    ASSERT_EQ(sim.Start({"-log", log, "-source", "0:top.vhd", "-source", "2:sub/../lib/cells.vhd"}), 1);
    // The gap at id 1 is listed as {-1 {}}, and sub/../lib/cells.vhd comes back as lib/cells.vhd.
    EXPECT_EQ(sim.Eval("::Korvan::MaxelGetSourceFiles"), "{0 top.vhd} {-1 {}} {2 lib/cells.vhd}");
    // An id past any design's files is ignored (fuzz finding: the table grew to it).
    EXPECT_EQ(sim.Eval("::Korvan::MaxelSendCommand echo ys 2147483647 far.vhd"), "1");
    // Still 3 entries: id 2147483647 (INT_MAX) added nothing.
    EXPECT_EQ(sim.Eval("llength [::Korvan::MaxelGetSourceFiles]"), "3");

    WaveMessages messages;
    // Clears the start's events, so only the BreakPtChange calls from the requests are compared
    // below.
    sim.TakeEvents();
    // Breakpoints are numbered from 1 in request order, and their options are kept as given.
    EXPECT_EQ(sim.Eval("::Korvan::MaxelRequestBreakpt -count 3 top.vhd 12"), "1");
    // ./x/../LIB/Cells.vhd is accepted and listed as lib/cells.vhd. The name is matched after
    // resolving the path and without regard to case.
    EXPECT_EQ(sim.Eval("::Korvan::MaxelRequestBreakpt ./x/../LIB/Cells.vhd 7"), "1");
    const std::string pwd = static_cast<const char *>(sim.Maxel().GetPwd());
    // Files are listed as absolute paths under the simulator's working directory. The field after
    // the line becomes 1 once a report carries -disabled 1.
    EXPECT_EQ(sim.Eval("::Korvan::MaxelGetBreakpts"),
              "{1 " + pwd + "/top.vhd 12 0 {-count 3}} {2 " + pwd + "/lib/cells.vhd 7 0 {}}");
    // Each accepted request makes exactly one BreakPtChange call.
    EXPECT_EQ(sim.TakeEvents(), "{BreakPtChange {}} {BreakPtChange {}}");
    // A file that is not in the source table is refused with an empty result and message CSWV0030.
    EXPECT_EQ(sim.Eval("::Korvan::MaxelRequestBreakpt other.vhd 4"), "");
    EXPECT_NE(messages.Take().find("CSWV0030"), std::string::npos);
    // The simulator receives file ids, not names: top.vhd is 0 and lib/cells.vhd is 2, taken from
    // the -source table.
    EXPECT_NE(ReadFile(log).find("sim bp set -count 3 0 12\nsim bp set 2 7\n"), std::string::npos);

    // A breakpoint reported again keeps its place; a deletion of an unknown id still tells.
    EXPECT_EQ(sim.Eval("::Korvan::MaxelSendCommand echo yb 1 2 20 -disabled 1 -command {echo hi}"), "1");
    // yd 9 names no known breakpoint, yet it still makes one of the three BreakPtChange calls
    // taken below.
    EXPECT_EQ(sim.Eval("::Korvan::MaxelSendCommand echo yd 9"), "1");
    EXPECT_EQ(sim.Eval("::Korvan::MaxelGetBreakpts"),
              "{1 " + pwd + "/lib/cells.vhd 20 1 {-disabled 1 -command {echo hi}}} {2 " + pwd +
                  "/lib/cells.vhd 7 0 {}}");
    EXPECT_EQ(sim.Eval("::Korvan::MaxelSendCommand echo yd 1"), "1");
    EXPECT_EQ(sim.Eval("llength [::Korvan::MaxelGetBreakpts]"), "1");
    EXPECT_EQ(sim.TakeEvents(), "{BreakPtChange {}} {BreakPtChange {}} {BreakPtChange {}}");

    // Refusals of the command's words.
    const std::pair<const char *, const char *> refusals[] = {
        {"::Korvan::MaxelRequestBreakpt top.vhd",
         "ERROR: wrong # args: should be \"::Korvan::MaxelRequestBreakpt  {option value} "
         "filename lineno\""},
        {"::Korvan::MaxelRequestBreakpt top.vhd 1 2", "ERROR: Error: Too many arguments 2"},
        {"::Korvan::MaxelRequestBreakpt top.vhd -count", "ERROR: Error: No value associated with option -count"},
        {"::Korvan::MaxelRequestBreakpt top.vhd x", "ERROR: expected integer but got \"x\""},
    };
    // Each refusal returns the command's error text, and the script is printed with any mismatch.
    for (const auto &[script, expected] : refusals)
        EXPECT_EQ(sim.Eval(script), expected) << script;
}

// The installed simulator on an analysed counter, driven from a worker thread of tclsh as the
// IDE does: wave, runs, a breakpoint, and nothing left after the kill.
TEST(CSMaxelSession, AWorkerThreadDrivesTheInstalledSimulator)
{
    TempDir dir;
    WriteFile(dir.File("counter.vhd"), "entity counter is\n"
                                       "end counter;\n"
                                       "architecture rtl of counter is\n"
                                       "    signal clk : bit := '0';\n"
                                       "    signal count : integer := 0;\n"
                                       "begin\n"
                                       "    clk <= not clk after 5 ns;\n"
                                       "    process (clk)\n"
                                       "    begin\n"
                                       "        if clk = '1' then\n"
                                       "            count <= count + 1;\n"
                                       "        end if;\n"
                                       "    end process;\n"
                                       "end rtl;\n");
    // Analyses counter.vhd with the working directory set to dir, where the tclsh script later
    // starts the simulator on counter.
    const ProgramResult analysed = RunProgram({KORVAN_ZORAK, "-s", dir.File("counter.vhd")}, [&] {
        // A failing chdir exits with status 126, so analysed.status shows the failure.
        if (chdir(dir.Path().c_str()) != 0)
            _exit(126);
    });
    ASSERT_EQ(analysed.status, 0) << analysed.output;
    // A synchronous thread::send would block the main thread, which makes the worker's
    // listener calls: the main thread waits in the event loop.
    const std::string script =
        TclshPrologue() + "cd {" + dir.Path() + "}\n" +
        "load $libkorvan Velmar\n"
        "source $standin\n"
        "proc descriptors {} { llength [glob -nocomplain /proc/[pid]/fd/*] }\n"
        // The child processes, zombies included, from /proc: no fork under the sanitizers.
        "proc children {} {\n"
        "    set out {}\n"
        "    foreach f [glob -nocomplain {/proc/[0-9]*/stat}] {\n"
        "        if {[catch {set fd [open $f]; set line [read $fd]; close $fd}]} { continue }\n"
        "        set rest [string range $line [expr {[string last ) $line] + 2}] end]\n"
        "        if {[lindex $rest 1] == [pid]} { lappend out [file tail [file dirname $f]] }\n"
        "    }\n"
        "    return $out\n"
        "}\n"
        "proc inworker {script} {\n"
        "    thread::send -async $::worker $script ::result; vwait ::result; return $::result\n"
        "}\n"
        "set worker [thread::create]\n"
        "thread::send $worker [list set parent [thread::id]]\n"
        "thread::send $worker [list set kit [file join [file dirname $standin] sim.tcl]]\n"
        "thread::send $worker {load {} Korvan; source $kit; set ::Korvan::Worker::Parent $parent}\n"
        "thread::send $worker {::Korvan::MaxelSetListner ::Korvan::RecordSimEvent}\n"
        // Tcl's notifier thread makes its pipe when a thread first waits for events: one
        // wait here, so that the pipe is counted before the start and not taken for a leak.
        "after 1 {set ::settled 1}; vwait ::settled\n"
        "set before [descriptors]\n"
        "report [inworker {::Korvan::MaxelStart {" KORVAN_MAXEL "} counter}]\n"
        "report [::Korvan::MaxelGetState]\n"
        "report [inworker {::Korvan::MaxelSendCommand wave clk count}]\n"
        "report [inworker {::Korvan::MaxelSendCommand run 100 ns}]\n"
        "set db [::Korvan::MaxelGetWaveFileHandle]\n"
        "report [list [$db GetCurrentTime] [$db GetNumDisplayWaves]]\n"
        "report [inworker {::Korvan::MaxelGetSourceFiles}]\n"
        "set top [$db GetTopRegion]\n"
        "set r [$top GetRegionAt [expr {[$top GetNumSubRegions] - 1}]]\n"
        "$r GetAllSignals\n"
        "set out [list [$top GetNumSubRegions] [$r GetName]]\n"
        "for {set i 0} {$i < [$r GetNumSignals]} {incr i} {\n"
        "    set s [$r GetSignalAt $i]; lappend out [$s GetName]=[$s GetStringValue]\n"
        "}\n"
        "report $out\n"
        "set ::Korvan::SimEvents {}\n"
        "report [inworker {::Korvan::MaxelRequestBreakpt -command {echo hit} ./counter.vhd 11}]\n"
        "report [inworker {::Korvan::MaxelGetBreakpts}]\n"
        "report [inworker {::Korvan::MaxelSendCommand run 100 ns}]\n"
        "report [$db GetCurrentTime]\n"
        "update\n"
        "set names {}\n"
        "foreach e $::Korvan::SimEvents {\n"
        "    if {[lindex $e 0] ne {TimeUpdate}} { lappend names [lindex $e 0] }\n"
        "}\n"
        "report $names\n"
        "report [lsort -unique $::CSSimInterface::Events]\n"
        "inworker {::Korvan::MaxelKill}\n"
        "report [list [::Korvan::MaxelGetState] [children] [expr {[descriptors] - $before}]]\n"
        "thread::release $worker\n";
    // Each report call in the script adds one line, and the lines are compared in order with
    // expected.
    const TclshScriptRun run = RunTclshScript(dir, "session", script);
    ASSERT_EQ(run.status, 0) << run.output << run.reports;
    const std::vector<std::string> expected = {
        "1",
        "Stopped",
        "1",
        "",
        "{100 ns+1} 2",
        "{0 counter.vhd}",
        "2 :counter: clk='0' count=10",
        "1",
        "{0 " + dir.Path() + "/counter.vhd 11 0 {-command {echo hit}}}",
        "echo hit",
        "105 ns+0",
        "BreakPtChange SimRunning BreakPtHit SimStopped",
        "SimStarted",
        "None {} 0",
    };
    // The script's output is printed with any mismatch.
    EXPECT_EQ(SplitLines(run.reports), expected) << run.output;
}

// The hierarchy through the database's and the regions' and objects' commands: lazy
// fetching in batches, value dumps of each kind and their texts, staleness and refresh.
TEST(CSSimInterface, RegionsObjectsValuesAndStaleness)
{
    WaveWatchdog watchdog(60);
    TempDir dir;
    const std::string log = dir.File("commands");
    Simulator sim;
    ASSERT_EQ(sim.Start({"-log", log, "-hierarchy", "-source", "0:top.vhd"}), 1);
    // An object handle is the region handle 4 shifted into the upper 32 bits plus an identity. For
    // example, object(1) = 17179869184 + 1 = 17179869185, the handle named in the duplicate
    // message below.
    const auto object = [&](int identity) { return std::to_string((uint64_t{4} << 32) + identity); };
    const std::string db = sim.Maxel().GetWaveFileCommand();
    ASSERT_FALSE(db.empty());
    // top, r and db are Tcl variables that every check below relies on.
    sim.Eval("set db " + db + "; set top [$db GetTopRegion]; set r [$top GetRegionAt 0]");
    const std::string pwd = static_cast<const char *>(sim.Maxel().GetPwd());
    // The checks run in order on one interpreter, and later ones use variables that earlier ones
    // set, such as $ia.
    const std::pair<const char *, std::string> checks[] = {
        {"list [$top GetNumSubRegions] [$top GetMaxSubRegions] [$top HaveMoreSignals] [$top GetName]",
         "1 1 1 {}"},
        {"list [$r GetName] [$r GetHandle] [expr {[$r GetParent] eq $top}] [$r GetMaxSubRegions] "
         "[$r GetNumSubRegions] [$r HaveObjects] [$r GetFileName] [$r GetLineNo]",
         "/top 4 1 1200 0 1 " + pwd + "/top.vhd 1"},
        // 1200 sub-regions fetched 500 at a time: 500, then the remaining 700 at once.
        {"$db GetMoreRegions 4 500; $r GetNumSubRegions", "500"},
        {"$db GetMoreRegions 4 500; $r GetNumSubRegions", "1200"},
        {"[$r GetRegionAt 1199] GetFullName", "/top/u1199"},
        {"$r GetRegionAt 1200", "ERROR: Bad Region index"},
        {"$r GetMoreSignals; list [$r GetNumSignals] [$r HaveMoreSignals]", "9 0"},
        {"set out {}; for {set i 0} {$i < 9} {incr i} { set s [$r GetSignalAt $i]\n"
         "lappend out [$s GetName]=[$s GetStringValue] }; set out",
         "sl='1' t=1.5ps t0=0ns str=hello slv=01UX ia=(1,2,-3) rec=(7,0ns) {big=<too many elements>} "
         "port=5"},
        {"set big [$r GetSignalAt 7]; list [$big IsLargeComposite] [$big GetNumChildren] "
         "[$big IsArray] [$big IsSignal]",
         "1 0 1 1"},
        {"set p [$r GetSignalAt 8]; list [$p IsPort] [$p GetObjectClass] [$p GetType]",
         "1 Input INTEGER"},
        {"set ia [$r GetSignalAt 5]; set e [$ia GetChildAt 2]; list [$ia GetNumChildren] [$e GetName] "
         "[$e GetStringValue] [$e GetFullName] [$e IsChildObject] [expr {[$e GetParent] eq $ia}]",
         "3 (3) -3 ia(3) 1 1"},
        {"set rec [$r GetSignalAt 6]; list [$rec IsRecord] [$rec GetNumChildren] "
         "[[$rec GetChildAt 1] GetStringValue] [[$rec GetChildAt 0] GetName]",
         "1 2 0ns a"},
        {"$ia GetChildAt 3", "ERROR: Bad signal index"},
        {"$r GetAllVariables; set out {}; for {set i 0} {$i < [$r GetNumVariables]} {incr i} {\n"
         "set v [$r GetVariableAt $i]; lappend out [$v GetName]=[$v GetStringValue]"
         "[$v IsVariable][$v IsConstant] }; set out",
         "cnt=1010 k=301 r=0.510"},
        // The elaboration ended at the reference mark: only variables are stale.
        {"$db MarkAsStale; list [$r AreSignalsStale] [$r AreVariablesStale]", "0 1"},
        {"$r Refresh; list [[$r GetVariableAt 0] GetStringValue] [$r AreVariablesStale] "
         "[[$r GetSignalAt 1] GetStringValue]",
         "11 0 1.5ps"},
        {"$db MarkAsStale 1; list [$r AreSignalsStale] [$r AreVariablesStale]", "1 1"},
        {"$r Refresh; list [[$r GetVariableAt 0] GetStringValue] [[$r GetSignalAt 1] GetStringValue]",
         "12 2.5ps"},
        {"$db GetStack", ""},
        {"$db GetMoreRegions", "ERROR: wrong # args: should be \"" + db +
                                   " GetMoreRegions handle ?num-regions?\""},
    };
    for (const auto &[script, expected] : checks)
        EXPECT_EQ(sim.Eval(script), expected) << script;

    std::string sent = ReadFile(log);
    // The nine signals have identities 0, 4, …, 32, in steps of 4, and one update line names all
    // of them.
    const std::string signalUpdate = "update " + object(0) + " " + object(4) + " " + object(8) + " " +
                                     object(12) + " " + object(16) + " " + object(20) + " " +
                                     object(24) + " " + object(28) + " " + object(32) + "\n";
    // Sub-regions are fetched in batches: 500 from index 0, then -1 for the rest from index 500.
    EXPECT_NE(sent.find("region get_children 4 0 500\nregion get_children 4 500 -1\n"),
              std::string::npos) << sent;
    EXPECT_NE(sent.find("region get_objects S 4 0 500\n"), std::string::npos) << sent;
    // The first Refresh updates only the variables 1 and 5. After MarkAsStale 1, the signals'
    // update comes before the same variable update.
    EXPECT_NE(sent.find("region get_objects V 4 0 -1\nupdate " + object(1) + " " + object(5) +
                        "\n" + signalUpdate + "update " + object(1) + " " + object(5) + "\n"),
              std::string::npos)
        << "constants are never updated; variables alone at staleness 8\n" << sent;

    // Refusals of records keep what is known.
    WaveMessages messages;
    // Region 4 already exists, so a second record for it is refused.
    EXPECT_EQ(sim.Eval("::Korvan::MaxelSendCommand echo R 4 0 /again 0 1 0 1"), "1");
    // No region 99 is known, so the orphan is refused.
    EXPECT_EQ(sim.Eval("::Korvan::MaxelSendCommand echo R 8 99 /orphan 0 1 0 1"), "1");
    // object(1) is already known, so the record is refused as a duplicate.
    EXPECT_EQ(sim.Eval("::Korvan::MaxelSendCommand echo V " + object(1) + " v 1 again 3"), "1");
    // The class x is not known, so the record is refused.
    EXPECT_EQ(sim.Eval("::Korvan::MaxelSendCommand echo V " + object(9) + " x 1 odd 3"), "1");
    EXPECT_EQ(sim.Eval("::Korvan::MaxelSendCommand echo V " + object(13) + " v 77 far 3"), "1");
    const std::string reported = messages.Take();
    // (An unknown type id is refused by the record reader before the hierarchy sees it.)
    for (const char *code : {"CSWV0022: <pipe>: Region '4' specified multiple times",
                             "CSWV0021: <pipe>: Bad region parent '99'",
                             "CSWV0028: <pipe>: Duplicate object handle '17179869185' for 'again'",
                             "CSWV0029: <pipe>: Bad object class 'x' for object 'odd'"})
        EXPECT_NE(reported.find(code), std::string::npos) << code << "\n" << reported;
    // The refused records added nothing: top still has one sub-region and r still has three
    // variables.
    EXPECT_EQ(sim.Eval("list [$top GetNumSubRegions] [$r GetNumVariables]"), "1 3");
}
