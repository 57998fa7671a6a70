// Archives written into byte strings and read back from them, for the archive tests.
#pragma once

#include <string>

#include "Platform/CArchive.h"
#include "Platform/CFile.h"
#include "TestSupport.h"

namespace korvantest {

// Runs write on a storing archive of type Archive over a fresh file; returns the bytes.
template <class Archive = CArchive, class Body>
std::string StoreToBytes(Body&& write, int bufferSize = 4096)
{
    TempDir dir;
    std::string path = dir.File("archive");
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    Archive ar(&file, CArchive::store, bufferSize);
    write(ar);
    ar.Close();
    file.Close();
    return ReadFile(path);
}

// Runs read on a loading archive of type Archive over a file holding bytes.
template <class Archive = CArchive, class Body>
void LoadFromBytes(const std::string& bytes, Body&& read, int bufferSize = 4096)
{
    TempDir dir;
    std::string path = dir.File("archive");
    WriteFile(path, bytes);
    CFile file(path.c_str(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
    Archive ar(&file, CArchive::load, bufferSize);
    read(ar);
}

} // namespace korvantest
