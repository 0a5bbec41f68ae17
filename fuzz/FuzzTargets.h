// The fuzz targets: each feeds arbitrary bytes to one parser of the system. For every input a target
// must return (0, as libFuzzer expects) without crashing, leaking or running away; bad input may only
// raise the errors its parser documents, which the target catches.
//
// scripts/fuzz builds each target with libFuzzer and the sanitizers and runs it on its corpus
// (fuzz/corpus/<Name>/); the replay test of the normal build feeds every corpus input and every input
// that ever crashed (fuzz/regressions/<Name>/) to the same functions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

using TFuzzTarget = int (*)(const std::uint8_t* data, std::size_t size);

int FuzzWireFormat(const std::uint8_t* data, std::size_t size);
int FuzzWireStream(const std::uint8_t* data, std::size_t size);
int FuzzPacketRows(const std::uint8_t* data, std::size_t size);
int FuzzIniFile(const std::uint8_t* data, std::size_t size);
int FuzzRegistryFile(const std::uint8_t* data, std::size_t size);
int FuzzCodeTable(const std::uint8_t* data, std::size_t size);
int FuzzLanguagePackage(const std::uint8_t* data, std::size_t size);
int FuzzScreenFormat(const std::uint8_t* data, std::size_t size);
int FuzzColorXml(const std::uint8_t* data, std::size_t size);
int FuzzGridLayout(const std::uint8_t* data, std::size_t size);
int FuzzQueryScheme(const std::uint8_t* data, std::size_t size);
int FuzzSqlText(const std::uint8_t* data, std::size_t size);
int FuzzDateNumber(const std::uint8_t* data, std::size_t size);
int FuzzImportXml(const std::uint8_t* data, std::size_t size);
int FuzzClientReply(const std::uint8_t* data, std::size_t size);

struct TFuzzTargetEntry {
  const char* Name;   // its source file's name, its program's (fuzz_<Name>) and its corpus folder's
  TFuzzTarget Run;
};

inline constexpr TFuzzTargetEntry kFuzzTargets[] = {
    {"WireFormat", FuzzWireFormat},
    {"WireStream", FuzzWireStream},
    {"PacketRows", FuzzPacketRows},
    {"IniFile", FuzzIniFile},
    {"RegistryFile", FuzzRegistryFile},
    {"CodeTable", FuzzCodeTable},
    {"LanguagePackage", FuzzLanguagePackage},
    {"ScreenFormat", FuzzScreenFormat},
    {"ColorXml", FuzzColorXml},
    {"GridLayout", FuzzGridLayout},
    {"QueryScheme", FuzzQueryScheme},
    {"SqlText", FuzzSqlText},
    {"DateNumber", FuzzDateNumber},
    {"ImportXml", FuzzImportXml},
    {"ClientReply", FuzzClientReply},
};

}  // namespace fuzz
