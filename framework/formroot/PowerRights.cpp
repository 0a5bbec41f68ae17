// The rights set: parsing the rights text, the rights on one document, the header-page rules.
#include "framework/formroot/PowerRights.h"

#include "framework/services/libStrs.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

namespace {

using xkv::AnsiString;

// A letter at a 1-based position of field 3 and the bit it sets.
struct PositionBit {
  size_t Position;
  char Letter;
  int Bit;
};
// Positions 7 and 8 hold one letter each, so a text grants either the edit bit or the read bit of
// a group, not both. Position 1 has no entry and is ignored.
constexpr PositionBit kFieldThree[] = {
    {2, 'Y', prOwnDocs},     {3, 'Y', prOwnDocs + 1},  {4, 'Y', prOwnDocs + 2},       {5, 'Y', prOwnDocs + 3},
    {6, 'Y', prPrint},       {7, 'Y', prGroupAEdit},   {7, 'R', prGroupARead},        {8, 'Y', prGroupBEdit},
    {8, 'R', prGroupBRead},  {9, 'Y', prAdd},          {10, 'Y', prSendForSignOff},   {11, 'Y', prFieldThreeEleven},
    {12, 'Y', prOwnVoid},
};
constexpr size_t kDocumentPositions = 7;  // positions 1 to 7 of fields 4 and 5

// The bits of a document class: modify, delete, confirm, unconfirm, void.
struct DocumentBits {
  int Modify, Delete, Confirm, Unconfirm, Void;
};
// Indexed directly by TDocumentOwner, so the rows must stay in the order of that enum.
constexpr DocumentBits kDocumentBits[] = {
    {prOwnDocs, prOwnDocs + 1, prOwnDocs + 2, prOwnDocs + 3, prOwnVoid},                     // doOwn
    {prGroupDocs + 1, prGroupDocs + 2, prGroupDocs + 3, prGroupDocs + 4, prGroupDocs + 6},   // doGroup
    {prOtherDocs + 1, prOtherDocs + 2, prOtherDocs + 3, prOtherDocs + 4, prOtherDocs + 6},   // doOther
};

// Both ends are included. A bit above 63 would make std::bitset::set throw std::out_of_range.
void SetRange(TPowerRights& rights, int first, int last) {
  for (int bit = first; bit <= last; ++bit) rights.set(bit);
}

// The position must be at least 1. A field that is too short counts as not having the letter, so
// short texts simply grant less. Unlike IsYes, the comparison is case-sensitive.
bool IsLetterAt(const AnsiString& field, size_t position, char letter) {
  return position <= field.size() && field[position - 1] == letter;
}

bool IsYes(const AnsiString& field) { return field == "Y" || field == "y"; }

}  // namespace

TPowerRights CreationPowerRights() {
  TPowerRights rights;
  SetRange(rights, 0, 14);
  // Bits 22 to 29 are the deny bits of header pages 7 to 14, so before a parse pages 1 to 6 may be
  // shown and the later ones may not.
  SetRange(rights, 22, 59);
  return rights;
}

TPowerRights UnparsedPowerRights() {
  TPowerRights rights;
  SetRange(rights, 15, 29);
  return rights;
}

TPowerRights ParsePowerText(const AnsiString& PowerData) {
  // Fields are numbered from 0 while GetToken counts from 1, hence n + 1: field(1) is the second
  // token of the text, and the first is not read.
  auto field = [&](int n) { return GetToken(PowerData, ",", n + 1); };
  TPowerRights rights;
  SetRange(rights, prPageEdit, prPageEdit + kMaxHeaderPages);
  rights.set(prFieldOne, IsYes(field(1)));
  rights.set(prRecordLevel, IsYes(field(2)));
  rights.set(prQuery);
  const AnsiString three = field(3);
  for (const PositionBit& p : kFieldThree)
    if (IsLetterAt(three, p.Position, p.Letter)) rights.set(p.Bit);
  // Position p sets bit first + p - 1. For example "NY" in field 4 sets 46 + 2 - 1 = 47, the
  // modify bit of group documents.
  for (auto [n, first] : {std::pair{4, int(prGroupDocs)}, std::pair{5, int(prOtherDocs)}}) {
    const AnsiString text = field(n);
    for (size_t position = 1; position <= kDocumentPositions; ++position)
      if (IsLetterAt(text, position, 'Y')) rights.set(first + static_cast<int>(position) - 1);
  }
  return rights;
}

TDocumentOwner ClassifyDocument(const AnsiString& Creator, const AnsiString& Group, const AnsiString& UserID,
                                const AnsiString& GroupList) {
  if (Creator.empty() || Creator == UserID) return doOwn;
  // The quotes are part of the search, so group G0 is not found inside 'G01'.
  for (const char* quote : {"'", "\""})
    if (GroupList.find(quote + Group + quote) != AnsiString::npos) return doGroup;
  return doOther;
}

TDocumentRights DocumentRights(const TPowerRights& Rights, TDocumentOwner Owner) {
  const DocumentBits& bits = kDocumentBits[Owner];
  return {Rights.test(bits.Modify), Rights.test(bits.Delete), Rights.test(bits.Confirm), Rights.test(bits.Unconfirm),
          Rights.test(bits.Void)};
}

bool MayShowHeaderPage(const TPowerRights& Rights, int PageIndex, bool IsBrowsePage, bool Editing,
                       bool FocusPageOne) {
  if (Editing && IsBrowsePage && FocusPageOne) return false;
  // Page 3 is tested by bit 15 + 3 = 18. Page 0 has no deny test, and the range check keeps higher
  // page numbers from reading the bits of other rights.
  return !(PageIndex >= 1 && PageIndex <= kMaxHeaderPages && Rights.test(prPageDeny + PageIndex));
}

std::optional<bool> HeaderPageEnabled(const TPowerRights& Rights, int PageIndex, int PageCount, bool Editing) {
  // The last page is tested first because it is the browse page whatever its number; with a single
  // page, page 0 is therefore enabled while not editing.
  if (PageIndex == PageCount - 1) return !Editing;
  if (PageIndex < 0 || PageIndex > kMaxHeaderPages || PageIndex >= PageCount) return std::nullopt;
  return Editing && Rights.test(prPageEdit + PageIndex);
}

bool HeadPanelEnabled(const TPowerRights& Rights, bool Editing) { return Editing && Rights.test(prPageEdit); }

}  // namespace vorn
