// The unit list: initialisations in order, finalisations in reverse; a unit that fails to load is
// logged, the units before it are finalised again and nothing raises; a failing finalisation does
// not stop the others. GetController answers nil after a failed load.
#include "program/Units.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/host/DLLBaseCtrller.h"
#include "framework/services/Installation.h"
#include "platform/rtl/Exceptions.h"

namespace vorn {
namespace {

std::vector<std::string> calls;

void InitA() { calls.push_back("init A"); }
void EndA() { calls.push_back("end A"); }
void InitB() { calls.push_back("init B"); }
void EndB() {
  calls.push_back("end B");
  throw xkv::EInvalidOperation("B cannot end");
}
void InitFailing() {
  calls.push_back("init C");
  throw xkv::ERegistryException("Invalid data type for 'UseKBIG5'");
}
void EndNever() { calls.push_back("end C"); }

class UnitListTest : public Installation {
protected:
  void SetUp() override {
    Installation::SetUp();
    calls.clear();
  }
  // Everything written to the load's alert logs of the installation.
  std::string AlertLog() const {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(Client() + "Log")) {
      std::ifstream in(entry.path());
      std::stringstream s;
      s << in.rdbuf();
      text += s.str();
    }
    return text;
  }
};

TEST_F(UnitListTest, RunsInOrderAndFinalisesInReverse) {
  const UnitStep steps[] = {{&InitA, &EndA}, {nullptr, &EndA}, {&InitB, nullptr}};
  TUnitList units(steps);
  EXPECT_TRUE(units.Initialize());
  EXPECT_FALSE(units.Failed());
  units.Finalize();
  units.Finalize();  // once only
  EXPECT_EQ(calls, (std::vector<std::string>{"init A", "init B", "end A", "end A"}));
}

TEST_F(UnitListTest, AFailingUnitIsLoggedAndTheUnitsBeforeItAreFinalised) {
  const UnitStep steps[] = {{&InitA, &EndA}, {&InitFailing, &EndNever}, {&InitB, &EndB}};
  TUnitList units(steps);
  EXPECT_FALSE(units.Initialize());
  EXPECT_TRUE(units.Failed());
  units.Finalize();
  EXPECT_EQ(calls, (std::vector<std::string>{"init A", "init C", "end A"}));
  EXPECT_NE(AlertLog().find("Library load: ERegistryException: Invalid data type for 'UseKBIG5'"), std::string::npos);
}

TEST_F(UnitListTest, AFailingFinalisationIsLoggedAndTheOthersStillRun) {
  const UnitStep steps[] = {{&InitA, &EndA}, {&InitB, &EndB}};
  TUnitList units(steps);
  ASSERT_TRUE(units.Initialize());
  units.Finalize();
  EXPECT_EQ(calls, (std::vector<std::string>{"init A", "init B", "end B", "end A"}));
  EXPECT_NE(AlertLog().find("Library unload: EInvalidOperation: B cannot end"), std::string::npos);
}

TEST(GetControllerAfterAFailedLoad, AnswersNoController) {
  LibraryLoadFailed = true;
  EXPECT_EQ(GetController(), nullptr);
  LibraryLoadFailed = false;
}

}  // namespace
}  // namespace vorn
