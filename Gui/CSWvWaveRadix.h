// The radices in which the wave window shows values.
#pragma once

enum CSWvWaveRadix : int {
    CSWvRadixAuto = 0,
    CSWvRadixSymbolic = 1,
    CSWvRadixBinary = 2,
    CSWvRadixHex = 3,
    CSWvRadixOctal = 4,
    CSWvRadixDecimal = 5,
    CSWvRadixUnsigned = 6,
};

// "Auto", "Symbolic", ...; "Auto" for any other value.
const char *GetRadixName(CSWvWaveRadix radix);
// The first radix name of which the text, lowered, is a non-empty prefix ("h" is Hex,
// "hexadecimal" too); Auto for anything else.
CSWvWaveRadix ParseRadix(const char *text);
