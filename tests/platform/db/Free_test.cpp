// A data source freed in any way (Free, std::unique_ptr, as a value going out of scope) leaves its
// data set and its links: the data set drops it and goes on notifying the sources that remain, and the
// links are left without a source. A data set freed before its source leaves the source inactive.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DbFixture.h"

namespace xkv::dbtest {
namespace {

struct Way {
  const char* name;
  // Makes a source on the data set, links the link to it and frees it again.
  std::function<void(TDataSet*, TDataLink&)> useAndFree;
};

const Way kWays[] = {
    {"Free",
     [](TDataSet* ds, TDataLink& link) {
       TDataSource* source = New<TDataSource>(nullptr);
       source->SetDataSet(ds);
       link.SetDataSource(source);
       source->Free();
     }},
    {"unique_ptr",
     [](TDataSet* ds, TDataLink& link) {
       std::unique_ptr<TDataSource> source(New<TDataSource>(nullptr));
       source->SetDataSet(ds);
       link.SetDataSource(source.get());
     }},
    {"value",
     [](TDataSet* ds, TDataLink& link) {
       TDataSource source(nullptr);
       source.SetDataSet(ds);
       link.SetDataSource(&source);
     }},
};

TEST(DataSourceFreeTest, TheDataSetDropsAFreedSourceAndTheLinksLoseIt) {
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    DbFixture f;
    TDataSource* kept = New<TDataSource>(f.owner);
    kept->SetDataSet(f.master);
    TDataLink link;
    way.useAndFree(f.master, link);
    ASSERT_EQ(f.master->DataSources().size(), 1u);
    EXPECT_EQ(f.master->DataSources()[0], kept);
    EXPECT_EQ(link.DataSource(), nullptr);
    f.master->Open();
    f.master->Next();
    EXPECT_EQ(kept->State(), dsBrowse);
  }
}

TEST(DataSourceFreeTest, ADataSetFreedFirstLeavesItsSourceInactive) {
  std::unique_ptr<TDataSource> source(New<TDataSource>(nullptr));
  {
    DbFixture f;
    source->SetDataSet(f.master);
    f.master->Open();
    EXPECT_EQ(source->State(), dsBrowse);
  }
  EXPECT_EQ(source->DataSet(), nullptr);
  EXPECT_EQ(source->State(), dsInactive);
}

}  // namespace
}  // namespace xkv::dbtest
