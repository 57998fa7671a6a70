// sdfdump: reads one SDF file as the simulator would and prints what it holds (a test and
// debugging aid, not installed).
//   sdfdump [-min|-typ|-max] [-r resolution] file.sdf
// The resolution is 1, 10 or 100 of fs, ps or ns (default 1ps). Messages go to standard
// output before the dump; the status is 1 when the file was not read or an error was
// counted.
#include <cstring>
#include <iostream>
#include <string>

#include "Common/CSError.h"
#include "Sdf/CSSdfData.h"
#include "SdfDump.h"
#include "VhdlVM/CSTTable.h"

namespace {

bool SetResolution(const std::string &text)
{
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    const std::string number = text.substr(0, digits);
    const unsigned multiplier = number.empty() ? 1 : static_cast<unsigned>(std::stoul(number));
    if (multiplier != 1 && multiplier != 10 && multiplier != 100)
        return false;
    for (unsigned unit = 0; unit < 3; ++unit) {
        if (text.substr(digits) == CSTTable[unit].name) {
            CSSetResolution(unit, multiplier);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    CSSdfEType type = CSSdf_Typ;
    CSSetResolution(1, 1);
    const char *file = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-min")
            type = CSSdf_Min;
        else if (argument == "-typ")
            type = CSSdf_Typ;
        else if (argument == "-max")
            type = CSSdf_Max;
        else if (argument == "-r" && i + 1 < argc && SetResolution(argv[i + 1]))
            ++i;
        else if (!file && argument[0] != '-')
            file = argv[i];
        else {
            std::cerr << "usage: sdfdump [-min|-typ|-max] [-r resolution] file.sdf\n";
            return 2;
        }
    }
    if (!file) {
        std::cerr << "usage: sdfdump [-min|-typ|-max] [-r resolution] file.sdf\n";
        return 2;
    }
    CSError::InstallStream(&std::cout);
    CSError::SetMaxErrorCount(0);
    const CSSdfData *data = CSSdfData::GetData(file, type);
    if (data)
        SdfDump(*data, std::cout);
    return data && CSError::GetErrCount() == 0 ? 0 : 1;
}
