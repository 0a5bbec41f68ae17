// The code-page converter of a window: from the client settings it knows which conversions apply
// between the program's texts (code page 936), the user interface and the database; it converts single
// values and variant arrays between GB and BIG5, the texts and fonts of a window's component tree once,
// and shows message dialogs in a font of the right character set. The characters themselves are
// converted by the suite's translator library Lingvale, loaded by absolute path.
#pragma once

#include <memory>

#include "framework/base/DesignType.h"
#include "platform/classes/StringList.h"
#include "platform/ui/Dialogs.h"

namespace vorn {

using xkv::AnsiString;
using xkv::Byte;
using xkv::TComponent;
using xkv::Variant;

// The file of the translator library and the messages of a failed load.
inline constexpr char kTranslatorLibrary[] = "Lingvale.so";
inline constexpr char kLoadLibraryError[] = "Load Library %s Error!";
inline constexpr char kProcAddressError[] = "Get Library Procedure Address Error!";

// A conversion export of the library: the text in, the converted text written to a caller's buffer
// (a first call with no buffer asks for the length); -1 on failure.
using TLingvaleConvert = int (*)(const char* src, int srcLen, char* dst, int dstSize);

// The translator library, looked for in the installation's folder, then beside the module.
AnsiString FindTranslatorLibrary();

class TTranslator : public xkv::TObject {
  XKV_CLASS(TTranslator, xkv::TObject)
public:
  // Loads FindTranslatorLibrary(); raises "Load Library Lingvale.so Error!" when there is none or it
  // does not load, "Get Library Procedure Address Error!" when a conversion export is missing.
  TTranslator();
  explicit TTranslator(const AnsiString& LibraryFile);
  // Over conversions supplied directly, no library.
  TTranslator(TLingvaleConvert GBtoBIG5, TLingvaleConvert BIG5toGB);
  ~TTranslator() override;

  // S unchanged when the export is missing; EConvertError when the library fails.
  AnsiString ToGB(const AnsiString& S) const;
  AnsiString ToBig5(const AnsiString& S) const;

private:
  void Load(const AnsiString& LibraryFile);
  void* handle_ = nullptr;
  TLingvaleConvert gbToBig5_ = nullptr;
  TLingvaleConvert big5ToGb_ = nullptr;
  void* getBig5Data_ = nullptr;
  void* getGBData_ = nullptr;
  void* saveOrder_ = nullptr;
};

// Separates the component name and the property names of an exclusion entry.
inline constexpr char kExclusionSeparator = '\x03';

class TCodeConverter : public TComponent {
  XKV_CLASS(TCodeConverter, TComponent)
public:
  // Reads the client settings; with a conversion to do (UIMode not 0) loads the translator, which
  // raises when the library is missing.
  explicit TCodeConverter(TComponent* owner);
  ~TCodeConverter() override;

  TTranslator* Translator() const { return translator_.get(); }
  // Replaces the translator (nil: none).
  void SetTranslator(std::unique_ptr<TTranslator> translator);
  AnsiString SystemCodePage = "936";
  AnsiString UICodePage = "936";
  AnsiString DBCodePage = "936";
  Byte UIMode = 0;
  Byte DBMode = 0;
  TDesignType DesignType() const { return designType_; }
  void SetDesignType(TDesignType value) { designType_ = value; }
  xkv::TStringList* Exclusions() const { return exclusions_.get(); }

  // A copy of V with its texts converted: ConvType 1 BIG5 to GB, 2 GB to BIG5, else none.
  Variant ConvertVariant(Byte ConvType, const Variant& V) const;
  Variant ConvertVariantArray(Byte ConvType, const Variant& V) const;
  Variant ProgramToDisplay(const Variant& V) const { return ConvertVariant(UIMode, V); }
  Variant DBToDisplay(const Variant& V) const { return ConvertVariant(DBMode, V); }
  // The reverse direction of the mode; the value unconverted when the conversion fails.
  Variant DisplayToProgram(const Variant& V) const;
  Variant DisplayToDB(const Variant& V) const;
  AnsiString TextToGB(const AnsiString& S) const;
  AnsiString TextToBig5(const AnsiString& S) const;

  // Modes 0, 1, 4: SimSun GB2312; 2, 3: SimSun BIG5; others leave the font.
  static void SetCodePageFont(Byte Mode, xkv::TFont* Font);
  // A message dialog in the window's caption and font; 0 without showing for an empty text.
  int ShowMessageDlg(const AnsiString& Text, xkv::TMsgDlgType DlgType, xkv::TMsgDlgButtons Buttons);

  // Converts the window and every component it owns (with a non-empty Filter, the exclusions apply).
  void ConvertForm(xkv::TCustomForm* Form, const AnsiString& Filter, bool DeepItems);
  void ConvertWithExclusions(xkv::TCustomForm* Form, const Variant& ExclusionArray, bool DeepItems);
  // Entries from a one-dimensional array: texts are whole components; a nested array is a component
  // name followed by the properties to leave alone.
  void AddExclusions(const Variant& V, bool Nested);

  void ConvertFormCaption(xkv::TCustomForm* Form, Byte Mode);
  void ConvertCaption(TComponent* Component, Byte Mode);
  void ConvertHint(TComponent* Component, Byte Mode);
  void ConvertFont(TComponent* Component, Byte Mode);
  void ConvertTitleFont(TComponent* Component, Byte Mode);
  void ConvertItems(TComponent* Component, Byte Mode);
  void ConvertLines(TComponent* Component, Byte Mode);
  void ConvertText(TComponent* Component, Byte Mode);
  void ConvertStyle(TComponent* Component, Byte Mode);
  void ConvertPanels(TComponent* Component, Byte Mode);

private:
  void ConvertComponent(TComponent* Component, const AnsiString& Filter, bool DeepItems);
  void ConvertTextProperty(TComponent* Component, const char* Name, Byte Mode);
  void ConvertStrings(TComponent* Component, const char* Name, Byte Mode);
  void ConvertKind(TComponent* Component, Byte Mode, bool DeepItems);

  std::unique_ptr<TTranslator> translator_;
  TDesignType designType_ = dtClient;
  std::unique_ptr<xkv::TStringList> exclusions_;
  AnsiString pending_;
};

// A property of the component whose type has the name (letter case ignored).
bool HasPropertyOfType(const xkv::TObject* Obj, const AnsiString& Name, const AnsiString& TypeName);

}  // namespace vorn
