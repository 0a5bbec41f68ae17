// The rights set: the rights text parsed into bits, the rights on a document by its creator and group,
// and the header-page rules.
#include "framework/formroot/PowerRights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace vorn;
using xkv::AnsiString;

namespace {

std::vector<int> Bits(const TPowerRights& rights) {
  std::vector<int> bits;
  for (int bit = 0; bit < 64; ++bit)
    if (rights.test(bit)) bits.push_back(bit);
  return bits;
}

// Bits 0 to 14 and 37, which every parse sets, followed by the others.
std::vector<int> ParsedWith(std::vector<int> others) {
  std::vector<int> bits;
  for (int bit = 0; bit <= 14; ++bit) bits.push_back(bit);
  others.push_back(37);
  for (int bit : others) bits.push_back(bit);
  std::sort(bits.begin(), bits.end());
  return bits;
}

std::vector<int> Range(int first, int last) {
  std::vector<int> bits;
  for (int bit = first; bit <= last; ++bit) bits.push_back(bit);
  return bits;
}

TEST(PowerRights, TheRightsTextGivesItsBits) {
  struct Case {
    const char* Text;
    std::vector<int> Others;
  };
  std::vector<int> everything = {30, 31};
  for (int bit : {32, 33, 36, 38, 39, 40, 41, 42, 43, 44, 45}) everything.push_back(bit);
  for (int bit : Range(46, 59)) everything.push_back(bit);
  const Case cases[] = {
      {"X,Y,Y,YYYYYYYYYYYY,YYYYYYY,YYYYYYY", everything},
      {"X,y,y,nynnnnnnnnnn,yyyyyyy,yyyyyyy", {30, 31}},  // only fields 1 and 2 take a small y
      {"X,N,N,NY", {38}},
      {"X,N,N,NNNNNNRR", {34, 35}},
      {"X,N,N,NNNNNNYY", {32, 33}},
      {"X,N,N,NNNNNNNNY", {36}},
      {"X,N,N,NNNNNNNNNYYY", {43, 44, 45}},
      {"X,N,N,,NYNNNNY,Y", {47, 52, 53}},
      {"X,YES,Y", {31}},  // a field is Y only as a whole
      {"X", {}},
      {",,,,,,,,", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Bits(ParsePowerText(c.Text)), ParsedWith(c.Others)) << c.Text;
}

TEST(PowerRights, CreationAndUnparsedSetsCoverTheirRanges) {
  std::vector<int> creation = Range(0, 14);
  for (int bit : Range(22, 59)) creation.push_back(bit);
  EXPECT_EQ(Bits(CreationPowerRights()), creation);
  EXPECT_EQ(Bits(UnparsedPowerRights()), Range(15, 29));
}

TEST(PowerRights, DocumentsAreOwnGroupOrOtherByCreatorAndGroup) {
  struct Case {
    const char* Creator;
    const char* Group;
    TDocumentOwner Owner;
  };
  const Case cases[] = {
      {"U01", "G09", doOwn}, {"", "G09", doOwn},     {"U02", "G01", doGroup}, {"U02", "G02", doGroup},
      {"U02", "G0", doOther}, {"u01", "G09", doOther}, {"U02", "G09", doOther},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyDocument(c.Creator, c.Group, "U01", "'G01',\"G02\""), c.Owner) << c.Creator << " " << c.Group;
}

TEST(PowerRights, EachOwnerHasItsOwnBits) {
  // Own: modify and void; group: delete and confirm; other: unconfirm.
  const TPowerRights rights = ParsePowerText("X,N,Y,NYNNNNNNNNNY,NNYYNNN,NNNNYNN");
  auto row = [](const TDocumentRights& r) {
    return std::vector<bool>{r.Modify, r.Delete, r.Confirm, r.Unconfirm, r.Void};
  };
  EXPECT_EQ(row(DocumentRights(rights, doOwn)), (std::vector<bool>{true, false, false, false, true}));
  EXPECT_EQ(row(DocumentRights(rights, doGroup)), (std::vector<bool>{false, true, true, false, false}));
  EXPECT_EQ(row(DocumentRights(rights, doOther)), (std::vector<bool>{false, false, false, true, false}));
  // Every right: a document of another user of one of the user's groups may be modified (bit 47).
  EXPECT_TRUE(DocumentRights(ParsePowerText("X,Y,Y,YYYYYYYYYYYY,YYYYYYY,YYYYYYY"), doGroup).Modify);
}

TEST(PowerRights, HeaderPagesFollowTheirBitsAndTheEditState) {
  TPowerRights rights;
  rights.set(prPageDeny + 2);
  EXPECT_FALSE(MayShowHeaderPage(rights, 2, false, false, true));
  EXPECT_TRUE(MayShowHeaderPage(rights, 1, false, false, true));
  EXPECT_TRUE(MayShowHeaderPage(UnparsedPowerRights(), 0, false, true, true)) << "page 0 is never refused";
  EXPECT_FALSE(MayShowHeaderPage(UnparsedPowerRights(), 14, false, false, false));
  EXPECT_TRUE(MayShowHeaderPage(UnparsedPowerRights(), 15, false, false, false));
  // The browse page while editing only when the user does not keep the focus on page one.
  EXPECT_FALSE(MayShowHeaderPage(TPowerRights(), 2, true, true, true));
  EXPECT_TRUE(MayShowHeaderPage(TPowerRights(), 2, true, true, false));
  EXPECT_TRUE(MayShowHeaderPage(TPowerRights(), 2, true, false, true));

  // Three pages: pages 0 and 1 by their bits while editing, the browse page while browsing.
  TPowerRights edit;
  edit.set(0);
  edit.set(1);
  for (bool editing : {true, false}) {
    EXPECT_EQ(HeaderPageEnabled(edit, 0, 3, editing), editing);
    EXPECT_EQ(HeaderPageEnabled(edit, 1, 3, editing), editing);
    EXPECT_EQ(HeaderPageEnabled(edit, 2, 3, editing), !editing);
  }
  edit.reset(1);
  EXPECT_EQ(HeaderPageEnabled(edit, 1, 3, true), false);
  EXPECT_EQ(HeaderPageEnabled(edit, 15, 20, true), std::nullopt) << "pages beyond 14 keep their state";
  EXPECT_TRUE(HeadPanelEnabled(edit, true));
  EXPECT_FALSE(HeadPanelEnabled(edit, false));
  EXPECT_FALSE(HeadPanelEnabled(TPowerRights(), true));
}

}  // namespace
