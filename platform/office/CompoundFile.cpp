// Compound documents through libgsf: the file is written beside its target under a temporary name
// and renamed on close; an error set on the output makes the close remove the temporary file.
#include "platform/office/CompoundFile.h"

#include <gsf/gsf.h>

#include <mutex>

#include "platform/rtl/Exceptions.h"

namespace xkv {
namespace {

void InitGsf() {
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
}

AnsiString ErrorText(GError* error) {
  AnsiString text = error && error->message ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

AnsiString OutputError(GsfOutput* output) {
  const GError* error = gsf_output_error(output);
  return error && error->message ? error->message : "write failed";
}

}  // namespace

struct TCompoundFile::Impl {
  GsfOutput* sink = nullptr;
  GsfOutfile* container = nullptr;
  GsfOutput* stream = nullptr;  // the stream being written
  AnsiString streamName;
  bool closed = false;

  // Closes the stream being written, marked failed when `error` is set.
  void DropStream(const char* error) {
    if (!stream) return;
    if (error) gsf_output_set_error(stream, 0, "%s", error);
    gsf_output_close(stream);
    g_object_unref(stream);
    stream = nullptr;
  }

  // Marks the output failed and closes it, which removes the temporary file.
  void Discard() {
    if (closed) return;
    closed = true;
    DropStream("discarded");
    if (!gsf_output_error(sink)) gsf_output_set_error(sink, 0, "discarded");
    g_object_unref(container);
    gsf_output_close(sink);
    g_object_unref(sink);
  }
};

TCompoundFile::TCompoundFile(const AnsiString& fileName) : fileName_(fileName), impl_(std::make_unique<Impl>()) {
  InitGsf();
  GError* error = nullptr;
  impl_->sink = gsf_output_stdio_new(fileName.c_str(), &error);
  if (!impl_->sink) throw EFCreateError("Cannot create file \"" + fileName + "\". " + ErrorText(error));
  impl_->container = gsf_outfile_msole_new(impl_->sink);
}

TCompoundFile::~TCompoundFile() { impl_->Discard(); }

void TCompoundFile::BeginStream(const AnsiString& name) {
  if (impl_->closed) throw EInOutError("File \"" + fileName_ + "\" is already closed");
  if (impl_->stream) throw EInOutError("Stream " + impl_->streamName + " of \"" + fileName_ + "\" is still open");
  impl_->stream = gsf_outfile_new_child(impl_->container, name.c_str(), FALSE);
  if (!impl_->stream) throw EInOutError("Cannot add stream " + name + " to \"" + fileName_ + "\"");
  impl_->streamName = name;
}

void TCompoundFile::Write(const char* data, size_t size) {
  if (!impl_->stream) throw EInOutError("No stream of \"" + fileName_ + "\" is open");
  if (gsf_output_write(impl_->stream, size, reinterpret_cast<const guint8*>(data))) return;
  AnsiString error = OutputError(impl_->stream);
  impl_->DropStream(nullptr);
  throw EInOutError("Cannot write \"" + fileName_ + "\": " + error);
}

void TCompoundFile::EndStream() {
  if (!impl_->stream) throw EInOutError("No stream of \"" + fileName_ + "\" is open");
  GsfOutput* stream = impl_->stream;
  impl_->stream = nullptr;
  bool closed = gsf_output_close(stream);
  AnsiString error = closed ? AnsiString() : OutputError(stream);
  g_object_unref(stream);
  if (!closed) throw EInOutError("Cannot write \"" + fileName_ + "\": " + error);
}

void TCompoundFile::Commit() {
  if (impl_->closed) throw EInOutError("File \"" + fileName_ + "\" is already closed");
  if (impl_->stream) throw EInOutError("Stream " + impl_->streamName + " of \"" + fileName_ + "\" is still open");
  impl_->closed = true;
  // Closing the container writes its directory and closes the file under it, which renames it.
  bool ok = gsf_output_close(GSF_OUTPUT(impl_->container));
  AnsiString error = ok ? AnsiString() : OutputError(GSF_OUTPUT(impl_->container));
  if (!gsf_output_is_closed(impl_->sink)) {
    gsf_output_set_error(impl_->sink, 0, "discarded");
    gsf_output_close(impl_->sink);
  }
  g_object_unref(impl_->container);
  g_object_unref(impl_->sink);
  if (!ok) throw EInOutError("Cannot write \"" + fileName_ + "\": " + error);
}

}  // namespace xkv
