// The rules and texts of sending a document for sign-off: the flow settings of a program per
// document type and which action they send for sign-off, the sign-off state of a document, the
// field mapping and the workflow job request, the approval rows of the workflow's answer, the
// opinion-page request and the message-centre link. Every value placed into XML or HTML is escaped.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Variant.h"

namespace vorn {

using xkv::AnsiString;
using xkv::Variant;

// The document type of a flow row that holds for every type.
inline constexpr const char* kAllDocTypes = "****";

// ---- flow settings (one row per document type of the program)

// The server query and column list of the link mode (ADMMQ with ADMMR) and of the flow mode (YQSMC).
AnsiString LinkSettingsSql(const AnsiString& ProgramID);
AnsiString FlowSettingsSql(const AnsiString& ProgramID);
extern const char* const kLinkSettingColumns;
extern const char* const kFlowSettingColumns;

// Clears the lists and fills them from the rows of a settings query: column 0 goes to DocTypes,
// columns 1 to 9 joined by #3 to Rows.
void FillFlowSettings(const Variant& Answer, xkv::TStringList& DocTypes, xkv::TStringList& Rows);

// The index of the flow row of DocType (letter case ignored): the type's own row, else the "****"
// row; with AllTypesWins the "****" row whenever there is one. -1 when neither is there. The lists
// are searched as they are, in any order.
int FindFlowRow(const xkv::TStringList& DocTypes, const AnsiString& DocType, bool AllTypesWins);

using TFlowSettings = std::array<AnsiString, 9>;
// The nine settings of a row of FlowRows; missing ones are ''.
TFlowSettings SplitFlowRow(const AnsiString& Row);

// Whether the status action Kind (0 un-void, 1 void, 2 unconfirm, 3 confirm) needs sign-off by the
// settings, for a document of status Status in the sign-off state State.
bool ActionNeedsSignOff(int Kind, const TFlowSettings& Settings, const AnsiString& Status, const AnsiString& State);

// ---- the sign-off state of a document

enum class TSignOffState {
  Open,      // "0", "2", "3": may be sent
  UnderWay,  // "1", "4", "5", "6" and "S" (sent): locked
  Other,     // nothing to send and nothing to view
};
TSignOffState SignOffStateOf(const AnsiString& State);
// "0", "S" and "N": no approval information yet.
bool HasNoApprovalInfo(const AnsiString& State);

// The workflow's action code of a status kind: "0" confirm, "1" unconfirm, "2" void, "3" un-void,
// "-1" for any other.
AnsiString SignOffActionCode(int Kind);

// ---- field mapping of a sign-off request

// The field of a mapped row: Head for the head table, else the body table.
using TMappedFieldLookup = std::function<xkv::TField*(bool Head, const AnsiString& Name)>;

struct TSignOffMapping {
  AnsiString Values;  // per found field: column "," kind letter "," value ";"
  // The first field whose value holds the list's entry separator ";", which the list cannot carry
  // (Values then leaves it out); '' when every value could be listed.
  AnsiString Unlisted;
  AnsiString Tags;    // per mapped row "M;"/"D;" field [, kind letter, column], joined by "||"
  Variant Fields;     // [0..1, 0..k-1]: row 0 field names, row 1 values; Unassigned without rows
};

// Maps the validator's rows [.., .., .., field, table, column] onto the document's fields. The field
// AutoKeyField (nil unless a document with a new automatic number is being added) takes NewDocNo.
TSignOffMapping MapSignOffFields(const Variant& Rows, const AnsiString& HeadTable, const AnsiString& BodyTable,
                                 const TMappedFieldLookup& FieldOf, const xkv::TField* AutoKeyField,
                                 const AnsiString& NewDocNo);

// ---- the workflow job request

struct TSignOffRequest {
  AnsiString WorkflowForm;
  AnsiString KeyWhere;
  TSignOffMapping Mapping;
  AnsiString ActionCode;
  AnsiString PrintProgramID;
  AnsiString State;
  AnsiString KeyText;
  Variant Ident;          // [server ProgID, transaction program ID]
  Variant Info;           // [urgency, contact person]
  AnsiString PrintFormat;
  AnsiString TableKeys;   // head table;key||body table;key
  bool WithImages = false;
  std::string Images;     // the image files back to back
  AnsiString ImageSizes;  // their sizes, ";" between
};

// The 14 elements of the request, or 16 with images.
Variant BuildJobRequest(const TSignOffRequest& Request);

// The query that finds the queued request of the document in the job queue.
AnsiString JobQueueSql(const AnsiString& CompanyID, const AnsiString& ProgramID, const AnsiString& KeyText);

// ---- approval rows of the workflow's answer

// Value := the text between the first <Name> and the first </Name>; that whole element is removed
// from Text. '' and Text unchanged when the element is not there.
void CutXmlElement(const AnsiString& Name, AnsiString& Text, AnsiString& Value);

struct TApproveInfo {
  AnsiString ErrNum;
  AnsiString ErrDis;
  // Rows [PassNo, BranchNo, FlowRole, RecTime, ApproveTime, ApproveRet, RecPersonId, RecPersonName,
  // ApprovePersonId, ApprovePersonName] followed by one empty element; Unassigned on an error.
  Variant Rows;
};
// Reads the RetVal answer of the approval service; the values are unescaped.
TApproveInfo ReadApproveInfo(const AnsiString& XmlText);

// ---- opinion page (flow mode)

// The key values of a document as the workflow sheets keep them: values 1 to 4, and value 5 with
// any later ones joined by "||".
std::array<AnsiString, 5> OpinionKeyValues(const std::vector<AnsiString>& KeyTexts);
AnsiString OpinionSheetSql(const AnsiString& ProgramID, const std::array<AnsiString, 5>& Keys);
AnsiString WorkflowSiteSql(const AnsiString& CompanyID);
extern const char* const kWorkflowSiteColumns;

struct TOpinionLogOn {
  AnsiString SenderIP;
  AnsiString ReceiverIP;
  AnsiString SiteName;
  AnsiString UserID;
};
AnsiString OpinionRequest(const TOpinionLogOn& LogOn, const AnsiString& FormID, const AnsiString& SheetNo);
// The answer behind an XML declaration of GB2312, as the opinion service's texts are read.
AnsiString OpinionAnswerDocument(const AnsiString& Answer);
// Only http and https addresses are opened in the browser.
bool IsWebAddress(const AnsiString& URL);

// ---- message-centre link

struct TLinkField {
  AnsiString Label;
  AnsiString Text;
};
// "VEXA:" name "$$" and the HTML link to the document's query; each field wraps the text before it in
// one more paragraph.
AnsiString MessageLinkText(const AnsiString& ProgramName, const AnsiString& CompanyID, const AnsiString& ProgramID,
                           const AnsiString& KeyWhere, const std::vector<TLinkField>& Fields);

}  // namespace vorn
