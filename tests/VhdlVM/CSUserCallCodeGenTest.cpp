// The code that hands actuals to subprograms written in VHDL: a composite constant formal
// receives a value that no change made during the call reaches, at the price of a copy only
// where the value could change meanwhile.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "AnalysedElabKit.h"
#include "ArchElabKit.h"

namespace {

using namespace elabtest;

// One process per call form; each makes its call and then waits for good.
const char kCalls[] = R"(
entity top is
end entity;
architecture a of top is
    signal s : bit_vector(0 to 3) := "1001";
    function same(a : bit_vector) return bit_vector is
    begin
        return a;
    end function;
    procedure waits(held : bit_vector) is
    begin
        wait for 1 ns;
    end procedure;
    procedure relays(held : bit_vector) is
    begin
        waits(held);
    end procedure;
    procedure quick(held : bit_vector) is
    begin
    end procedure;
begin
    waits_on_signal : process
    begin
        waits(s);
        wait;
    end process;
    relays_signal : process
    begin
        relays(s);
        wait;
    end process;
    quick_on_signal : process
    begin
        quick(s);
        wait;
    end process;
    waits_on_variable : process
        variable v : bit_vector(0 to 3) := "0110";
    begin
        waits(v);
        wait;
    end process;
    quick_on_result : process
    begin
        quick(same(s));
        wait;
    end process;
    waits_on_literal : process
    begin
        waits("0110");
        wait;
    end process;
end architecture;
)";

int CountOf(const std::string &text, const std::string &pattern)
{
    const std::regex re(pattern);
    return static_cast<int>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

// Each process's code as "== <i>" sections.
std::string CallCodes(int processes)
{
    const AnalysedRun run = ElaborateAnalysed(kCalls, {}, [processes] {
        const ElaboratedArch arch = ElaborateArchitecture();
        if (!arch.record)
            return std::string("no architecture of top\n");
        std::string text;
        for (int i = 0; i < processes; ++i)
            text += "== " + std::to_string(i) + "\n" + ProcessCode(arch.record, i);
        return text;
    });
    EXPECT_EQ(run.analysis, "");
    return run.text;
}

std::string SectionOf(const std::string &text, int i)
{
    const std::string head = "== " + std::to_string(i) + "\n";
    const size_t start = text.find(head);
    if (start == std::string::npos)
        return "missing";
    const size_t from = start + head.size();
    const size_t end = text.find("\n== ", from - 1);
    return text.substr(from, end == std::string::npos ? std::string::npos : end + 1 - from);
}

// The object instruction takes a value over or copies it; a plain move shares it. A
// signal's value is copied only for a procedure that may wait, in its body or through a
// procedure it calls; a function's result goes through the object instruction, which copies
// it only when another holder shares it; a variable and a constant are passed by reference.
TEST(CSUserCallCodeGen, ACompositeConstantFormalIsCopiedOnlyWhereItsValueCanChange)
{
    struct Case {
        const char *form;
        int takenOver;
    };
    const Case cases[] = {
        {"a signal to a procedure that waits", 1},
        {"a signal to a procedure that waits through another", 1},
        {"a signal to a procedure that does not wait", 0},
        {"a variable to a procedure that waits", 0},
        {"a function's result", 1},
        {"a literal to a procedure that waits", 0},
    };
    const int count = static_cast<int>(std::size(cases));
    const std::string text = CallCodes(count);
    for (int i = 0; i < count; ++i) {
        const std::string code = SectionOf(text, i);
        EXPECT_NE(code.find("CallProc"), std::string::npos) << cases[i].form << "\n" << code;
        EXPECT_EQ(CountOf(code, "(^|\n)CreateUCArray[. ]"), cases[i].takenOver)
            << cases[i].form << "\n"
            << code;
    }
}

} // namespace
