// The binding messages of the instances of tests/fixtures/elab/instances/binding.vhd: each
// message's code, the line of the instance it is reported at, and its text. The elaboration
// tests expect them in this order and no other message; the simulator's tests expect them
// from maxel's elaboration of the same design.
#pragma once

#include <string>
#include <vector>

namespace bindingtest {

struct BindingMessage {
    const char *severity; // "Warning" or "Error"
    const char *code;
    int line;
    const char *text;
};

inline const std::vector<BindingMessage> &BindingMessages()
{
    static const std::vector<BindingMessage> messages = {
        {"Warning", "CSVHE0009", 76,
         "Could not find entity/arch named 'missing'. Ignoring component "
         "instantiation"},
        {"Error", "CSVHE0010", 77, "No port by the name 'extra' in entity 'leaf'"},
        {"Warning", "CSVHE0012", 78,
         "Component port 'a' of mode 'IN' does not match entity port's mode of "
         "'INOUT'. Using mode 'INOUT'"},
        {"Error", "CSVHE0011", 78,
         "Component port 'b' of mode 'BUFFER' is incompatible with entity "
         "port's mode of 'IN'"},
        {"Error", "CSVHE0013", 79,
         "Composite port 'v' needs 8 element(s), but actual contains 4 "
         "element(s)"},
        {"Error", "CSVHE0013", 80,
         "Composite port 'v' needs 8 element(s), but actual contains 2 "
         "element(s)"},
        {"Warning", "CSVHE0022", 81,
         "No ARCHITECTURE found for ENTITY 'bare'. Using ENTITY itself"},
        {"Warning", "CSVHE0014", 82,
         "Input port 'i' of 'open_ports' is left OPEN and it does not have a "
         "default value"},
        {"Error", "CSVHE0015", 82,
         "Unconstrained port 'u' of 'open_ports' with no default value cannot "
         "be left OPEN"},
        {"Error", "CSVHE0017", 83,
         "Component port 'a' type mismatch between the component and its "
         "design unit"},
    };
    return messages;
}

// "<severity>: <code>: design.vhd: (line <line>): <text>", as the report shows it.
inline std::string Located(const BindingMessage &message)
{
    return std::string(message.severity) + ": " + message.code + ": design.vhd: (line " +
           std::to_string(message.line) + "): " + message.text;
}

} // namespace bindingtest
