// The replaceable texts of the find-in-grid dialog.
#include "framework/dialogs/XkUserIntl.h"

namespace vorn {
namespace {

// The module's resource strings.
constexpr const char* kDataSourceNotActive = "DataSource does not reference an active DataSet";
constexpr const char* kSearchedTextBlank = "The search string cannot be blank.";
constexpr const char* kSearchedTextNotFound = "Search string \"%s\" not found";

// The captions and their defaults, in one table for construction, copying and publishing.
struct CaptionEntry {
  // The published name, spelling included: changing this string changes the name under which the
  // caption is published.
  const char* Name;
  // A pointer to member, so one loop can reach the same caption in whichever object it works on.
  AnsiString TXkUserDialogInfo::*Member;
  const char* Default;
};
// A caption missing from this table would get no default, would not be copied by Assign and would
// not be published, so a new caption field of TXkUserDialogInfo needs its entry here.
constexpr CaptionEntry kCaptions[] = {
    {"BtnClose", &TXkUserDialogInfo::BtnClose, "Cl&ose"},
    {"BtnNext", &TXkUserDialogInfo::BtnNext, "&Next"},
    {"ChkCaseSentitive", &TXkUserDialogInfo::ChkCaseSentitive, "&Case sentitive"},
    {"ChkWholeWords", &TXkUserDialogInfo::ChkWholeWords, "&Whole words only"},
    {"GrpDirection", &TXkUserDialogInfo::GrpDirection, "Direction"},
    {"GrpFields", &TXkUserDialogInfo::GrpFields, "&Search Field"},
    {"GrpOptions", &TXkUserDialogInfo::GrpOptions, "Options"},
    {"GrpOrigin", &TXkUserDialogInfo::GrpOrigin, "Origin"},
    {"LblSearchText", &TXkUserDialogInfo::LblSearchText, "&Text to find"},
    {"RbBackward", &TXkUserDialogInfo::RbBackward, "&Backward"},
    {"RbForward", &TXkUserDialogInfo::RbForward, "Forwar&d"},
    {"RbFromBeginning", &TXkUserDialogInfo::RbFromBeginning, "From b&eginning"},
    {"RbFromCursor", &TXkUserDialogInfo::RbFromCursor, "&From cursor"},
};

void PublishCaptions(xkv::TMetaClass& meta) {
  for (const CaptionEntry& e : kCaptions) meta.Field(e.Name, e.Member);
}

}  // namespace

XKV_DEFINE_CLASS(TXkUserMessages, xkv::TPersistent,
                 meta.Field("SearchedTextBlank", &TXkUserMessages::SearchedTextBlank)
                     .Field("SearchedTextNotFound", &TXkUserMessages::SearchedTextNotFound))

XKV_DEFINE_CLASS(TXkUserDialogInfo, xkv::TPersistent, PublishCaptions(meta))

XKV_DEFINE_CLASS(TXkUserIntl, xkv::TComponent,
                 meta.Property("DialogFont", &TXkUserIntl::DialogFont, &TXkUserIntl::SetDialogFont)
                     .Property("UserMessages", &TXkUserIntl::UserMessages, &TXkUserIntl::SetUserMessages)
                     .Property("UserDialogInfo", &TXkUserIntl::UserDialogInfo, &TXkUserIntl::SetUserDialogInfo))

TXkUserMessages::TXkUserMessages()
    : DataSourceNotActive(kDataSourceNotActive),
      SearchedTextBlank(kSearchedTextBlank),
      SearchedTextNotFound(kSearchedTextNotFound) {}

// A source of another class makes the cast yield null, as does a null source; both are handed to
// the inherited Assign and none of the texts here change.
void TXkUserMessages::Assign(xkv::TPersistent* Source) {
  auto* other = dynamic_cast<TXkUserMessages*>(Source);
  if (!other) return inherited::Assign(Source);
  // Copied although the class table leaves it out, so the copy matches its source in all three
  // texts.
  DataSourceNotActive = other->DataSourceNotActive;
  SearchedTextBlank = other->SearchedTextBlank;
  SearchedTextNotFound = other->SearchedTextNotFound;
}

TXkUserDialogInfo::TXkUserDialogInfo() {
  for (const CaptionEntry& e : kCaptions) this->*e.Member = e.Default;
}

void TXkUserDialogInfo::Assign(xkv::TPersistent* Source) {
  auto* other = dynamic_cast<TXkUserDialogInfo*>(Source);
  if (!other) return inherited::Assign(Source);
  // Both sides use the same table entry, so a caption cannot land in a different field.
  for (const CaptionEntry& e : kCaptions) this->*e.Member = other->*e.Member;
}

// The font, messages and captions are created once and kept until the destructor. The setters copy
// into them, so the pointers the getters return stay the same for the component's whole life.
TXkUserIntl::TXkUserIntl(xkv::TComponent* AOwner)
    : xkv::TComponent(AOwner),
      dialogFont_(xkv::New<xkv::TFont>()),
      userMessages_(xkv::New<TXkUserMessages>()),
      userDialogInfo_(xkv::New<TXkUserDialogInfo>()) {
  dialogFont_->SetName("MS Sans Serif");
  dialogFont_->SetSize(9);
}

TXkUserIntl::~TXkUserIntl() {
  // The three objects were created without an owner, so they have to be released here.
  dialogFont_->Free();
  userMessages_->Free();
  userDialogInfo_->Free();
}

}  // namespace vorn
