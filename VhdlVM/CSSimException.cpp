// CSSimException: the texts of the failure kinds.
#include "VhdlVM/CSSimException.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "VhdlVM/CSRTFile.h"
#include "VhdlVM/CSRunCode.h"

namespace {

// Indexed by CSSimException::Kind.
constexpr std::array<const char *, 14> kKindTexts = {
    "Subtype range check failed",
    "Array index/direction error",
    "Array operand sizes do not match",
    "Attempt to divide by zero",
    "Negative exponent for integer",
    "A negative delay specified in a reject/delay expression",
    "An ASSERT/REPORT statement has indicated a failure",
    "Illegal WAIT statement in a subprog",
    "Simulation was aborted by user",
    "Derefercing through a bad access value",
    "Accessing a bad file value",
    "file io operation failed",
    "function returning without executing a RETURN statement",
    "simulation terminated by the user",
};
// One text per Kind in enum order, so a kind added after UserTerminate without its text fails to
// compile here.
static_assert(kKindTexts.size() == CSSimException::UserTerminate + 1, "one text per kind");

} // namespace

// The stack is taken from CSCurrentStack when the exception is built, so it must be built while
// the failing run's globals are still set.
CSSimException::CSSimException(int kind) : m_kind(kind), m_stack(CSCurrentStack)
{
    // What the design wrote before it failed is in its files.
    CSRTFile::FlushAll();
}

const char *CSSimException::what() const noexcept
{
    // A kind outside the table, such as -1 or 14, gets the empty text rather than a read past the
    // array.
    if (m_kind < 0 || m_kind >= static_cast<int>(kKindTexts.size()))
        return "";
    return kKindTexts[static_cast<size_t>(m_kind)];
}

BOOL CSSimException::GetErrorMessage(char *buffer, UINT maxLength, UINT *helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (!buffer || maxLength == 0)
        return 0;
    const char *text = what();
    // Keeps room for the terminator: with maxLength 5 and a 26-character text, 4 characters are
    // copied and buffer[4] is '\0'.
    const size_t length = std::min<size_t>(std::strlen(text), maxLength - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    // An unknown kind's empty text still leaves an empty, terminated buffer but returns 0.
    return *text ? 1 : 0;
}
