// TPowerRights, the user's 64 rights for one program, and the rules read from them: the parser of the
// rights text the application server hands over (POWER_DATA), the rights the user has on one document
// by its creator and group, and the header-page rules of the single-table form.
#pragma once

#include <bitset>
#include <optional>

#include "platform/rtl/Types.h"

namespace vorn {

using TPowerRights = std::bitset<64>;

// Bit numbers. Page bits: prPageEdit + k (k 0 to 14) lets header page k be edited (page 0 also the
// header panel); prPageDeny + n (n 1 to 14) keeps header page n from becoming the active page.
enum TPowerBit : int {
  prPageEdit = 0,
  prPageDeny = 15,
  prFieldOne = 30,
  prRecordLevel = 31,  // modify, delete, confirm, unconfirm and void are decided per document
  prGroupAEdit = 32,
  prGroupBEdit = 33,
  prGroupARead = 34,
  prGroupBRead = 35,
  prAdd = 36,
  prQuery = 37,
  prOwnDocs = 38,      // 38 to 41 modify, delete, confirm, unconfirm of own documents; 45 their void
  prPrint = 42,
  prSendForSignOff = 43,
  prFieldThreeEleven = 44,
  prOwnVoid = 45,
  prGroupDocs = 46,    // + 1 modify, + 2 delete, + 3 confirm, + 4 unconfirm, + 6 void
  prOtherDocs = 53,    // the same offsets
};

constexpr int kMaxHeaderPages = 14;

// The rights of a new form, before any parse: bits 0 to 14 and 22 to 59.
TPowerRights CreationPowerRights();
// The rights of a parse that finds no text: bits 15 to 29 (no command, no page but the first).
TPowerRights UnparsedPowerRights();
// The rights of a POWER_DATA text: fields separated by ","; field 1 and field 2 "Y" (any case) give
// bits 30 and 31; field 3 by position (2 to 6 bits 38 to 42, 7 "Y" 32 or "R" 34, 8 "Y" 33 or "R" 35,
// 9 to 12 bits 36, 43, 44, 45); fields 4 and 5 positions 1 to 7 bits 46 to 52 and 53 to 59. Bits 0
// to 14 and the query bit 37 are always set. Missing fields read as empty.
TPowerRights ParsePowerText(const xkv::AnsiString& PowerData);

// Whose document the user looks at.
enum TDocumentOwner { doOwn, doGroup, doOther };
// Own when Creator is empty or the user; a group document when Group in single or double quotes
// occurs in GroupList (the user's groups, as 'G01','G02'); else one of another group.
TDocumentOwner ClassifyDocument(const xkv::AnsiString& Creator, const xkv::AnsiString& Group,
                                const xkv::AnsiString& UserID, const xkv::AnsiString& GroupList);

// What the user may do to a document.
struct TDocumentRights {
  bool Modify = false;
  bool Delete = false;
  bool Confirm = false;
  bool Unconfirm = false;
  bool Void = false;
};
TDocumentRights DocumentRights(const TPowerRights& Rights, TDocumentOwner Owner);

// Whether header page PageIndex may become the active page: not while editing when it is the browse
// page and the user keeps the focus on the first page, nor when its deny bit is set (pages 1 to 14).
bool MayShowHeaderPage(const TPowerRights& Rights, int PageIndex, bool IsBrowsePage, bool Editing,
                       bool FocusPageOne);
// Whether header page PageIndex of PageCount pages is enabled: the data pages 0 to 14 (all but the
// last) while editing by their edit bit, the last page (browse) while not editing; std::nullopt for
// data pages beyond 14, which keep their state.
std::optional<bool> HeaderPageEnabled(const TPowerRights& Rights, int PageIndex, int PageCount, bool Editing);
// The header panel is enabled while editing when page 0 may be edited.
bool HeadPanelEnabled(const TPowerRights& Rights, bool Editing);

}  // namespace vorn
