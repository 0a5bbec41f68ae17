// The demo installation's language packages parse in their declared encodings and give their texts.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/base/LangController.h"

using namespace vorn;

namespace {

// Walks the demo's language folder and parses each package it finds, then looks one message up per
// language code in the subfolder named after that code.
const std::string kFolder = XKV_SOURCE_DIR "/suite/demo/lang/MultiLanguage/";

}  // namespace

TEST(DemoLangPackages, EveryPackageParses) {
  int count = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(kFolder)) {
    if (e.path().extension() != ".Lng") continue;
    ++count;
    xkv::TXmlDocument doc = LangDocFromFile(e.path().string());
    EXPECT_EQ(doc.ParseError().ErrorCode, 0) << e.path() << ": " << doc.ParseError().Reason;
  }
  // Without this bound a folder holding no .Lng files would pass, since the loop would then check
  // nothing.
  EXPECT_GE(count, 3);
}

TEST(DemoLangPackages, TheFormRootsEditionTextInEachLanguage) {
  struct Case {
    const char* code;
    const char* text;
  };
  const Case cases[] = {{"CHS", "-普及版"}, {"CHT", "-普及版"}, {"ENG", "-Standard Edition"}};
  for (const Case& c : cases)
    EXPECT_EQ(ReadPackageMessage(kFolder + c.code + "/TfrmRadical.Lng", "sPublicVer", "none"), c.text) << c.code;
}
