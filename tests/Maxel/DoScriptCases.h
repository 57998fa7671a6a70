// The script cases of the batch -do script reader: each script and what the reader makes
// of it (its messages, the error count and the list monitor's settings afterwards, as
// CSDoScriptTest prints them). The tests run them; the fuzzing starts from them.
#pragma once

#include <string>
#include <vector>

namespace doscripttest {

struct ScriptCase {
    std::string script;
    std::string result;
};

inline const char *const kDefaults = "style 0 deltas 1 collapse 0 window 0..end";

inline const std::vector<ScriptCase> &ScriptCases()
{
    static const std::vector<ScriptCase> cases = {
        {"# only comments\n\n   \n\t#SetListStyle collapse\n",
         std::string("errors 0; ") + kDefaults},
        // "add" is case-sensitive, its second word is not.
        {"ADD list clk\n",
         std::string("Error: CSCM0002: s.do: (line 1): Unknown command 'ADD'\nerrors 1; ") +
             kDefaults},
        {"\n  add wave clk\n",
         std::string("Error: CSCM0002: s.do: (line 2): Unknown command 'add wave'\nerrors 1; ") +
             kDefaults},
        {"add list   \n", std::string("errors 0; ") + kDefaults},
        // "list" in any case; without an elaborated top there is nothing to search.
        {"add LIST clk  data\n", std::string("errors 0; ") + kDefaults},
        {"SetListStyle nodelta bogus collapse\n",
         "Error: CSCM0004: s.do: (line 1): Bad value 'bogus' for 'SetListStyle'\n"
         "errors 1; style 0 deltas 0 collapse 1 window 0..end"},
        {"SetListStyle collapse\nSetListStyle nocollapse delta\n",
         "errors 0; style 0 deltas 1 collapse 0 window 0..end"},
        {"SetListHeaderStyle wrapped\r\nSetListHeaderStyle vertical wrapped\n",
         "Error: CSCM0003: s.do: (line 2): wrong # of args: Should be \"SetListHeaderStyle "
         "value\"\nerrors 1; style 2 deltas 1 collapse 0 window 0..end"},
        {"SetListHeaderStyle vertical\nSetListHeaderStyle\nSetListHeaderStyle Horizontal\n",
         "Error: CSCM0003: s.do: (line 2): wrong # of args: Should be \"SetListHeaderStyle "
         "value\"\n"
         "Error: CSCM0004: s.do: (line 3): Bad value 'Horizontal' for 'SetListHeaderStyle'\n"
         "errors 2; style 1 deltas 1 collapse 0 window 0..end"},
        // Times in resolution units (ps); an end before the start is ignored.
        {"SetListInterval 100ns 50ns\n",
         "errors 0; style 0 deltas 1 collapse 0 window 100000..end"},
        {"SetListInterval 1ns 2ns 3ns\n",
         "Error: CSCM0005: s.do: (line 1): SetListInterval: Too many arguments:\n"
         "\tUsage: SetListInterval start-time [ end-time ]\n"
         "errors 1; style 0 deltas 1 collapse 0 window 1000..2000"},
        // A time that does not read is a bad value; the command changes nothing.
        {"SetListInterval 5xyz\nSetListInterval 10ns -\nSetListInterval 2e1e ns\n",
         "Error: CSCM0004: s.do: (line 1): Bad value '5xyz' for 'SetListInterval'\n"
         "Error: CSCM0004: s.do: (line 2): Bad value '-' for 'SetListInterval'\n"
         "Error: CSCM0004: s.do: (line 3): Bad value '2e1e' for 'SetListInterval'\n"
         "errors 3; style 0 deltas 1 collapse 0 window 0..end"},
        // A unit alone is one of it; a bare number counts resolution units.
        {"SetListInterval ns 1.5e3\n", "errors 0; style 0 deltas 1 collapse 0 window 1000..1500"},
        {"SetListInterval\n",
         "Error: CSCM0005: s.do: (line 1): SetListInterval: Too few arguments:\n"
         "\tUsage: SetListInterval start-time [ end-time ]\n"
         "errors 1; style 0 deltas 1 collapse 0 window 0..end"},
        {"run 10ns\n",
         std::string("Error: CSCM0002: s.do: (line 1): Unknown command 'run'\nerrors 1; ") +
             kDefaults},
        // A line past 9998 characters is cut; each piece counts as a line.
        {"#" + std::string(9997, 'x') + "abc\nSetListHeaderStyle\n",
         "Error: CSCM0002: s.do: (line 2): Unknown command 'abc'\n"
         "Error: CSCM0003: s.do: (line 3): wrong # of args: Should be \"SetListHeaderStyle "
         "value\"\nerrors 2; style 0 deltas 1 collapse 0 window 0..end"},
    };
    return cases;
}

} // namespace doscripttest
