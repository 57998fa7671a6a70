// The folding rules of std_ulogic operator expressions.
#include "VhdlVM/CSStdLogicFold.h"

#include <cstdlib>

#include "Common/CSError.h"

namespace {

[[noreturn]] void BadOperator()
{
    CSINTERR("bad op");
    std::abort(); // an exit function that returns must not let the run go on
}

enum class LiteralClass { Other, Zero, One };
LiteralClass ClassOf(int literal)
{
    if (literal == CSStdU_0 || literal == CSStdU_L)
        return LiteralClass::Zero;
    if (literal == CSStdU_1 || literal == CSStdU_H)
        return LiteralClass::One;
    return LiteralClass::Other;
}

} // namespace

int CSStdLogicDual(int number)
{
    switch (number) {
    case CSSL_And:
        return CSSL_Nor;
    case CSSL_Nand:
        return CSSL_Or;
    case CSSL_Or:
        return CSSL_Nand;
    case CSSL_Nor:
        return CSSL_And;
    case CSSL_Xor:
    case CSSL_Xnor:
        return number;
    default:
        BadOperator();
    }
}

int CSStdLogicComplement(int number)
{
    if (number < CSSL_And || number > CSSL_Xnor)
        BadOperator();
    // The numbers pair each operator with its complement: and 0 nand 1, or 2 nor 3, ...
    return number ^ 1;
}

CSStdLogicFold CSStdLogicConstantFold(int number, int literal, bool sIsOperatorCall)
{
    using Kind = CSStdLogicFoldKind;
    const LiteralClass value = ClassOf(literal);
    if (value == LiteralClass::Other)
        return {};
    const bool one = value == LiteralClass::One;
    // The operand kept as it is: the operators' tables give To_UX01 of it.
    const CSStdLogicFold same{sIsOperatorCall ? Kind::Operand : Kind::OperandToUX01};
    const CSStdLogicFold negated{Kind::NotOperand};
    switch (number) {
    case CSSL_And:
        return one ? same : CSStdLogicFold{Kind::Literal, CSStdU_0};
    case CSSL_Nand:
        return one ? negated : CSStdLogicFold{Kind::Literal, CSStdU_1};
    case CSSL_Or:
        return one ? CSStdLogicFold{Kind::Literal, CSStdU_1} : same;
    case CSSL_Nor:
        return one ? CSStdLogicFold{Kind::Literal, CSStdU_0} : negated;
    case CSSL_Xor:
        return one ? negated : same;
    case CSSL_Xnor:
        return one ? same : negated;
    default:
        BadOperator();
    }
}
