// Drag data as a plain record.
#include "include/cef_drag_data.h"

#include "src/cef_drag_data.h"

namespace cefimpl {
namespace {

// Answers from its own copy of the DragInfo, so it does not depend on the record it was made from.
// It reports itself as read-only, and Clone copies the record into a separate object.
class DragDataImpl : public CefDragData {
 public:
  explicit DragDataImpl(const DragInfo& info) : info_(info) {}
  CefRefPtr<CefDragData> Clone() override { return new DragDataImpl(info_); }
  bool IsReadOnly() override { return true; }
  bool IsLink() override { return info_.is_link; }
  bool IsFragment() override { return info_.is_fragment; }
  bool IsFile() override { return info_.is_file; }
  CefString GetLinkURL() override { return info_.link_url; }
  CefString GetLinkTitle() override { return info_.link_title; }
  CefString GetFragmentText() override { return info_.text; }
  CefString GetFragmentHtml() override { return info_.html; }
  CefString GetFileName() override {
    return info_.files.empty() ? CefString() : CefString(info_.files[0]);
  }
  // Replaces whatever the caller's vector held. Without files the vector ends up empty and the
  // result is false.
  bool GetFileNames(std::vector<CefString>& names) override {
    names.assign(info_.files.begin(), info_.files.end());
    return !names.empty();
  }

 private:
  DragInfo info_;
  IMPLEMENT_REFCOUNTING(DragDataImpl);
};

}  // namespace

CefRefPtr<CefDragData> MakeDragData(const DragInfo& info) { return new DragDataImpl(info); }

}  // namespace cefimpl

// Starts from a default-constructed DragInfo, using the same factory as drags that carry data.
CefRefPtr<CefDragData> CefDragData::Create() { return cefimpl::MakeDragData(cefimpl::DragInfo()); }
