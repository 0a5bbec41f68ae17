// Every way of destroying an object on the heap (Free, FreeAndNil, delete, std::unique_ptr) runs
// BeforeDestruction once, before the destructors, also when TObject is not the first base class.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/Object.h"

namespace xkv {
namespace {

using Log = std::vector<std::string>;

class Probe : public TObject {
public:
  explicit Probe(Log* log) : log_(log) {}
  ~Probe() override { log_->push_back("destroyed"); }
  void BeforeDestruction() override { log_->push_back("before"); }

private:
  Log* log_;
};

struct Mixin {
  virtual ~Mixin() = default;
  long pad[4] = {};
};

// The compiler takes the destroying delete for a plain one and warns of the offset; it frees the
// whole object from its most derived address.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
class MixedProbe : public Mixin, public Probe {
public:
  using Probe::Probe;
};
#pragma GCC diagnostic pop

struct Way {
  const char* name;
  std::function<void(Probe*)> destroy;
};

const Way kWays[] = {
    {"Free", [](Probe* p) { p->Free(); }},
    {"FreeAndNil", [](Probe* p) { FreeAndNil(p); }},
    {"delete", [](Probe* p) { delete p; }},
    {"delete as TObject", [](Probe* p) { delete static_cast<TObject*>(p); }},
    {"unique_ptr", [](Probe* p) { std::unique_ptr<Probe> owned(p); }},
    {"unique_ptr of TObject", [](Probe* p) { std::unique_ptr<TObject> owned(p); }},
};

TEST(ObjectTest, EveryWayOfFreeingRunsBeforeDestructionFirst) {
  for (const Way& way : kWays) {
    Log log;
    way.destroy(new Probe(&log));
    EXPECT_EQ(log, (Log{"before", "destroyed"})) << way.name;
    Log mixed;
    way.destroy(new MixedProbe(&mixed));
    EXPECT_EQ(mixed, (Log{"before", "destroyed"})) << way.name << " (TObject second base)";
  }
}

TEST(ObjectTest, AValueRunsOnlyItsDestructors) {
  Log log;
  { Probe value(&log); }
  EXPECT_EQ(log, Log{"destroyed"});
}

}  // namespace
}  // namespace xkv
