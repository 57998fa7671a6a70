// Branding values, version values and the banner.
#include "Common/CSOemConfig.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "Common/CSPathUtil.h"
#include "Platform/CMap.h"

namespace {

constexpr uint32_t kScrambleSeed = 0x4B56524Eu; // any fixed value; files depend on it

// Keys are stored lowercased, so the table is filled once and then only read by lookups.
struct OemTable {
    CMapStringToString values;
    bool filled = false;
};

OemTable& TheTable()
{
    static OemTable table;
    return table;
}

// Stored before the override file is read, so any key that the file also sets replaces its default
// here.
void StoreDefaults(CMapStringToString& values)
{
    const CString site = "https://www.korvan-eda.example.invalid";
    values.SetAt("oemname", "Korvan EDA");
    values.SetAt("product", "VHDL Velmar");
    values.SetAt("pelorin", "Pelorin");
    values.SetAt("oemurl", site);
    values.SetAt("bugrepurl", site + "/CustomerSupport/bugrep.htm");
}

// One "key = value" line; comments, lines without '=' and empty keys or values are
// skipped. Later lines win.
void ParseLine(CString line, CMapStringToString& values)
{
    line.TrimLeft();
    if (line.IsEmpty() || line[0] == '#')
        return;
    int equals = line.Find('=');
    if (equals < 0)
        return;
    CString key = line.Left(equals);
    CString value = line.Mid(equals + 1);
    key.TrimLeft();
    key.TrimRight();
    value.TrimLeft();
    value.TrimRight();
    if (key.IsEmpty() || value.IsEmpty())
        return;
    key.MakeLower();
    values.SetAt(key, value);
}

// A missing installation root or file leaves the defaults alone. The whole file is descrambled in
// memory, then cut into lines at each CR or LF, so "\r\n" yields an extra empty line, which
// ParseLine skips.
void ReadOverrideFile(CMapStringToString& values)
{
    CString path = CSGetKorvanEnv();
    if (path.IsEmpty())
        return;
    path += "/bin/config.enc";
    const std::unique_ptr<std::istream> in = CSOpenInputStream(path);
    if (!in)
        return;
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(*in)),
                                    std::istreambuf_iterator<char>());
    CSScrambleOemConfig(data.data(), data.size());

    CString line;
    for (unsigned char byte : data) {
        if (byte == '\r' || byte == '\n') {
            ParseLine(line, values);
            line.Empty();
        } else {
            line += static_cast<char>(byte);
        }
    }
    // The text after the last line break is parsed too, so a file without a final newline still
    // gives its last line.
    ParseLine(line, values);
}

} // namespace

// Each byte is XORed with bits 16 to 23 of a state that advances once per byte from the fixed
// seed. The key stream depends only on position, so applying the function twice restores the data.
void CSScrambleOemConfig(unsigned char* data, size_t length)
{
    uint32_t state = kScrambleSeed;
    for (size_t i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        data[i] ^= static_cast<unsigned char>(state >> 16);
    }
}

CString CSGetOemConfigValue(const char* key)
{
    OemTable& table = TheTable();
    if (!table.filled) {
        table.filled = true;
        table.values.InitHashTable(10);
        StoreDefaults(table.values);
        ReadOverrideFile(table.values);
    }
    // ParseLine lowercases keys too, so "OEMNAME" finds "oemname"; an unknown key "x" gives "?x?".
    CString lowered(key);
    lowered.MakeLower();
    CString value;
    if (table.values.Lookup(lowered, value))
        return value;
    return "?" + CString(key) + "?";
}

const char* CSGetVersion()
{
    return "3.1";
}

int CSGetBuildNumber()
{
    return 13;
}

const char* CSGetSubBuild()
{
    return "";
}

const char* CSGetRegistryVersionNum(CString& out)
{
    // With version "3.1" this yields "3.10.000"; the returned pointer is out's text and lives as
    // long as out is unchanged.
    out.Format("%s0.000", CSGetVersion());
    return out;
}

const char* CSFormatVersionString(const char* module, CString& out)
{
    out.Format("%s: %s Version %s%s Build#%d.\nCopyright (c) %s. All rights reserved.", module,
               CSGetOemConfigValue("product").c_str(), CSGetVersion(), CSGetSubBuild(),
               CSGetBuildNumber(), CSGetOemConfigValue("oemname").c_str());
    return out;
}
