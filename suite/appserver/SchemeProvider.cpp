// Saved query schemes.
#include "suite/appserver/SchemeProvider.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace suite::appserver {
namespace {

// Serves one user's saved query conditions as packets and changes them through insert, delete and
// rename. Every entry point that takes arguments goes through Owner first, which ties the call to
// the connected user and yields the program in upper case. Load fixes the program whose rows
// GetRecords copies into memory and then hands out packet by packet. The changing methods run
// inside Answer, so a refused check comes back as text and an empty text means success. All
// statements use the session's writer connection.
constexpr size_t kNameBytes = 20;
constexpr size_t kMaxSchemeBytes = 64 * 1024;

// The column order is a contract: GetRecords reads these columns by index 0 to 5 and describes
// them in the same order in its types, sizes and names arrays.
const char* const kSchemeSelect =
    "SELECT NCONDITION, CREATOR, PROGRAMME, VCONDITION, ActivePage, CREATE_DATE FROM ADMCS "
    "WHERE CREATOR = ? AND PROGRAMME = ? ORDER BY NCONDITION";

// Element i of an argument array as text ('' when missing).
AnsiString RawItem(const Variant& args, int i) {
  // An index past the end reads as '', so an older or shorter call stays valid: with bounds 0 to
  // 5, item 6 (the replace flag of Insert) is '' and means no replacing.
  if (!args.IsArray() || args.DimCount() != 1 || args.LowBound(1) + i > args.HighBound(1)) return {};
  return args[args.LowBound(1) + i].ToStr();
}

AnsiString Item(const Variant& args, int i) { return xkv::Trim(RawItem(args, i)); }

// Refusals answered as error texts.
struct Refusal {
  AnsiString Text;
};

// The length counts bytes, not characters, so a name in multi-byte characters reaches the limit
// with fewer than 20 of them.
AnsiString ValidName(const AnsiString& name) {
  if (name.empty()) throw Refusal{"查询方案名不可空白"};
  if (name.size() > kNameBytes) throw Refusal{"查询方案名长度不可大于20"};
  return name;
}

// Turns the outcome of a change into its answer: '' when f returns, the text of a Refusal or of a
// database error otherwise. An exception of another type goes on to the caller.
template <class F>
AnsiString Answer(F f) {
  try {
    f();
    return {};
  } catch (const Refusal& r) {
    return r.Text;
  } catch (const xkv::EDatabaseError& e) {
    return e.Message();
  }
}

}  // namespace

// The user must equal the session's ID exactly, after trimming only. The program is set only once
// the user matches, and its upper case is what the lookups and the stored rows rely on.
AnsiString TSchemeProvider::Owner(const Variant& args, int userIndex, int programIndex, AnsiString& program) const {
  session_.RequireAccepted();
  AnsiString user = Item(args, userIndex);
  if (user != session_.UserId()) throw Refusal{"不可使用其他用户的查询方案"};
  program = xkv::UpperCase(Item(args, programIndex));
  if (program.empty()) throw Refusal{"缺少作业编号"};
  return user;
}

bool TSchemeProvider::Exists(const AnsiString& program, const AnsiString& name) {
  TSqlStatement st = session_.Writer().Prepare("SELECT 1 FROM ADMCS WHERE CREATOR = ? AND PROGRAMME = ? AND NCONDITION = ?");
  st.BindText(1, session_.UserId());
  st.BindText(2, program);
  st.BindText(3, name);
  return st.Step();
}

bool TSchemeProvider::ProgramExists(const AnsiString& program) {
  TSqlStatement st = session_.Writer().Prepare("SELECT 1 FROM ADMMB WHERE MB001 = ?");
  st.BindText(1, program);
  return st.Step();
}

// There is no answer text here, so a refusal becomes an EOleException. program_ is assigned after
// the checks, so a refused call leaves the former program in place.
void TSchemeProvider::Load(const Variant& args) {
  AnsiString program;
  try {
    Owner(args, 0, 1, program);
  } catch (const Refusal& r) {
    throw xkv::EOleException(r.Text, 3, "COPNV01S.Class1");
  }
  program_ = program;
}

// Reads all rows at once and sends them in portions, with sent_ as the position kept between
// calls. With 5 rows and a count of 2, three calls send 2, 2 and 1 rows, and only the last reports
// that nothing remains. A negative count sends all the rest; a count of 0 sends no row, which
// still allows asking for the field definitions alone.
Variant TSchemeProvider::GetRecords(int count, int& recsOut, int options, const AnsiString&, Variant&, Variant&) {
  recsOut = 0;
  const xkv::TFieldType types[] = {xkv::ftString, xkv::ftString, xkv::ftString, xkv::ftMemo, xkv::ftInteger, xkv::ftString};
  const int sizes[] = {20, 10, 10, 0, 0, 8};
  const char* names[] = {"NCONDITION", "CREATOR", "PROGRAMME", "VCONDITION", "ActivePage", "CREATE_DATE"};
  if (session_.Accepted() && ((options & xkv::grReset) || rows_.empty())) {
    rows_.clear();
    sent_ = 0;
    TSqlStatement st = session_.Writer().Prepare(kSchemeSelect);
    st.BindText(1, session_.UserId());
    // Until Load has named a program, the program of the connection is used.
    st.BindText(2, program_.empty() ? session_.ProgramId() : program_);
    while (st.Step())
      rows_.push_back(xkv::VarArrayOf({st.Text(0), st.Text(1), st.Text(2), st.Text(3),
                                       static_cast<int>(st.Integer(4)), st.Text(5)}));
  }
  std::vector<Variant> rows;
  while (sent_ < rows_.size() && (count < 0 || recsOut < count)) {
    rows.push_back(rows_[sent_++]);
    ++recsOut;
  }
  Variant fields;
  if (options & xkv::grMetaData) {
    std::vector<Variant> defs;
    for (int i = 0; i < 6; ++i) defs.push_back(xkv::PacketFieldDef(names[i], types[i], sizes[i]));
    fields = xkv::VarArrayOf(defs);
  }
  return xkv::DataPacket(fields, xkv::VarArrayOf(std::move(rows)), sent_ < rows_.size());
}

Variant TSchemeProvider::ApplyUpdates(const Variant&, int, int&, Variant&, const AnsiString&) {
  throw xkv::EDatabaseError("Saved schemes change through InsertConTable, DeleteConTable and ChangeConName");
}

AnsiString TSchemeProvider::Insert(const Variant& args) {
  return Answer([&] {
    AnsiString program;
    Owner(args, 1, 3, program);
    AnsiString name = ValidName(Item(args, 0));
    if (!ProgramExists(program)) throw Refusal{"作业 " + program + " 不存在"};
    // Taken untrimmed, unlike the other arguments, so the stored conditions keep their leading and
    // trailing blanks.
    AnsiString text = RawItem(args, 4);
    if (text.size() > kMaxSchemeBytes)
      throw Refusal{"查询方案长度不可大于" + xkv::IntToStr(static_cast<int>(kMaxSchemeBytes))};
    // A missing or non-numeric page becomes -1 and so fails the range check below.
    int page = xkv::StrToIntDef(Item(args, 5), -1);
    if (page < 0 || page > 2) throw Refusal{"查询方案的页次无效"};
    AnsiString replace = Item(args, 6);
    // Accepts the texts a Boolean may arrive as: "True" in any case, -1 (True in OLE) or 1.
    // Anything else means no replacing.
    bool replacing = xkv::SameText(replace, "True") || replace == "-1" || replace == "1";
    if (Exists(program, name) && !replacing) throw Refusal{"查询方案名已存在"};
    TSqlStatement st = session_.Writer().Prepare(
        "INSERT OR REPLACE INTO ADMCS (NCONDITION, CREATOR, PROGRAMME, VCONDITION, ActivePage, CREATE_DATE) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    st.BindText(1, name);
    st.BindText(2, session_.UserId());
    st.BindText(3, program);
    st.BindText(4, text);
    st.Bind(5, Variant(page));
    st.BindText(6, Item(args, 2).substr(0, 8));
    st.Step();
  });
}

AnsiString TSchemeProvider::Delete(const Variant& args) {
  return Answer([&] {
    AnsiString program;
    Owner(args, 1, 2, program);
    AnsiString name = ValidName(Item(args, 0));
    TSqlStatement st = session_.Writer().Prepare("DELETE FROM ADMCS WHERE CREATOR = ? AND PROGRAMME = ? AND NCONDITION = ?");
    st.BindText(1, session_.UserId());
    st.BindText(2, program);
    st.BindText(3, name);
    st.Step();
    // Changes() tells of the latest statement on the writer connection, so it must be read before
    // another one runs there.
    if (session_.Writer().Changes() == 0) throw Refusal{"查询方案不存在"};
  });
}

// Both arguments must name the connected user and the same program, because the UPDATE changes the
// name alone. The old name must exist and the new one must be free, so renaming a scheme to its
// present name is refused.
AnsiString TSchemeProvider::Rename(const Variant& from, const Variant& to) {
  return Answer([&] {
    AnsiString program, newProgram;
    Owner(from, 1, 2, program);
    Owner(to, 1, 2, newProgram);
    if (program != newProgram) throw Refusal{"不可将查询方案移到其他作业"};
    AnsiString oldName = ValidName(Item(from, 0));
    AnsiString newName = ValidName(Item(to, 0));
    if (!Exists(program, oldName)) throw Refusal{"查询方案不存在"};
    if (Exists(program, newName)) throw Refusal{"查询方案名已存在"};
    TSqlStatement st = session_.Writer().Prepare(
        "UPDATE ADMCS SET NCONDITION = ? WHERE CREATOR = ? AND PROGRAMME = ? AND NCONDITION = ?");
    st.BindText(1, newName);
    st.BindText(2, session_.UserId());
    st.BindText(3, program);
    st.BindText(4, oldName);
    st.Step();
  });
}

}  // namespace suite::appserver
